#pragma once
// The base of every palette page: registered by the application object under
// its name, a page of one palette tab group, told of every model change.

#include "UI/Palettes/PaletteGeometry.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QMimeData;
class QPaletteTabWidget;
class QToolButton;

class QPaletteWidget : public QWidget {
    Q_OBJECT
public:
    explicit QPaletteWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    ~QPaletteWidget() override = default;

    // Unique among palettes: registry key, window title, settings group.
    virtual QString paletteName() const = 0;
    virtual QString paletteNameShort() const { return paletteName(); }
    virtual QString paletteNameTiny() const { return paletteNameShort(); }
    // What every palette tells the framework. The bodies here are what a
    // palette that says nothing gets: it docks on the sides at any size.
    virtual QString paletteInfo() const { return QString(); }
    virtual QSize minSize() const { return QSize(0, 0); }
    virtual QSize maxSize() const { return QSize(16777215, 16777215); }
    virtual QSize defaultSize() const { return QSize(250, 300); }
    // The heights the page may be given, from the declared sizes and what
    // its own layout needs as it shows now (a selection's sections, a
    // tool's options), by PaletteGeometry::pageHeights: every window, tab
    // group and dock takes a page's heights from here.
    PaletteGeometry::PageHeights heights() const;
    // The declared minimum, grown to what the page's own layout needs, so
    // that no window or dock squeezes its buttons and labels below their
    // text; its height is heights().minimum.
    QSize fittedMinSize() const;
    // The declared maximum, never below the fitted minimum: a page of fixed
    // height whose layout needs more stays fixed at what it needs.
    QSize fittedMaxSize() const;
    // A part of the page (a colour wheel, a preview picture) that is drawn
    // at its natural height while the page has room and gives up to
    // natural - least pixels, in the order added, while the page is given
    // less than its fitted minimum. It stays a child of its own layout.
    void addElasticPart(QWidget* part, int least, int natural);
    virtual QPoint defaultPosition() const { return QPoint(100, 100); }
    virtual bool dockable() const { return true; }
    // 0 the left and right docks, 1 the top and bottom docks, 2 all.
    virtual int orientationType() const { return 0; }
    // Called on the current page each time its tab group is rebuilt.
    virtual void selectWidget() {}

    virtual void updateUI_projectChanged() = 0;
    virtual void updateUI_assetsChanged() = 0;
    virtual void updateUI_panelChanged() = 0;
    virtual void updateUI_canvasChanged() = 0;
    virtual void updateUI_stageChanged() = 0;
    virtual void updateUI_stageSelectionChanged() = 0;
    virtual void updateUI_toolsChanged() = 0;
    // A full refresh.
    virtual void updateUI() = 0;

    // The size per workspace layout, in "UI/" + ui + "/" + paletteName() + "/",
    // and the palette's show flags (uiFlags) there too: a load reads each flag
    // with its present value as the default and refreshes the palette, a save
    // writes them all; each says so in the log under the palette's class name.
    virtual void resetUISettings(const std::string& ui);
    virtual void loadUISettings(const std::string& ui);
    virtual void saveUISettings(const std::string& ui);
    virtual void toggleVisibilityToolButton(bool expanded, QToolButton* button);
    virtual void initTooltips() {}

    // The tab group whose page this is; null while in none. Set by the group.
    QPaletteTabWidget* tabWidget() const { return m_tabWidget; }
    void setTabWidget(QPaletteTabWidget* tabs) { m_tabWidget = tabs; }

    // Asks the surrounding window or dock to fit the page again; only the
    // current page of a group in a window does so.
    void updateParentUI();

    QString settingsGroup(const std::string& ui) const;

    // Palette drags carry the palette's name in Latin-1.
    static const char* const kDragMimeType;
    static QByteArray dragData(const QString& name);
    // The registered palette a drag names. Only drags started inside this
    // application (a non-null source) count; the name is read from a payload
    // of at most kMaxDragBytes bytes.
    static constexpr int kMaxDragBytes = 256;
    static QPaletteWidget* paletteFromDrag(const QMimeData* data, const QObject* source);
    static bool isPaletteDrag(const QMimeData* data, const QObject* source);

protected:
    // A show/hide flag a palette keeps per layout: its key in the palette's
    // group and the member that holds it.
    struct UIFlag {
        const char* key;
        bool* value;
    };
    // The palette's flags, in the order they are read and written; none here.
    virtual std::vector<UIFlag> uiFlags() { return {}; }

    // A help text of the palette's controls: the widgets it is shown for,
    // its title and text (translated in Palette's context).
    struct HelpText {
        std::initializer_list<QWidget*> widgets;
        const char* title;
        const char* text;
    };
    // Sets each help text, linked to the documentation page, as the What's
    // This text of its widgets.
    template <class Palette>
    static void setHelpTexts(std::initializer_list<HelpText> texts, const QString& page) {
        for (const HelpText& help : texts)
            setHelpText(help.widgets, Palette::tr(help.title), Palette::tr(help.text), page);
    }

    // What a drop on one of the palette's add and delete buttons came to.
    enum ButtonDrop { ButtonDropIgnored, ButtonDropRefused, ButtonDropDone };
    // The drag handling of those buttons, for the palette's event filter: a
    // drag that accepts takes checks the button while it hovers; a drop of
    // such a drag unchecks it and runs drop, and a done drop counts as a
    // move. Other drags, ignored drops and other events go on to this base's
    // filter.
    bool buttonDragFilter(QToolButton* button, QObject* watched, QEvent* event,
                          const std::function<bool(const QMimeData*, const QObject*)>& accepts,
                          const std::function<ButtonDrop(const QMimeData*, const QObject*)>& drop);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static void setHelpText(std::initializer_list<QWidget*> widgets, const QString& title, const QString& text,
                            const QString& page);

    struct ElasticPart {
        QWidget* part;
        int least;
        int natural;
    };
    // Pixels the shown elastic parts are below their natural heights now,
    // and the most they can give.
    int elasticGiven() const;
    int elasticRoom() const;
    // Sets the elastic parts' heights for a page of that height.
    void fitElasticParts(int height);

    QPaletteTabWidget* m_tabWidget = nullptr;
    QSize m_fittedMinSize;  // as last measured after a layout request
    std::vector<ElasticPart> m_elasticParts;
};
