#pragma once
// The "Stage Object Attributes" palette: the label, visibility and lock of
// the first selected stage entry of the current panel, its transform fields,
// and one page of attributes for the entry's kind. Each part is a section
// that the user can fold; the folds are kept per workspace layout.
//
// The kind pages change the entry themselves; the palette only chooses which
// one shows and refreshes it. A page plugs in through installObjectPage (see
// QStageObjectAttributesPaletteWidgetPages.cpp): a kind without a page shows
// nothing in the object section and adds nothing to the palette's height.

#include "UI/Palettes/QPaletteWidget.h"

#include <array>
#include <functional>
#include <memory>

class QStageObjectTransformsWidget;
class StageEntry;
class Ui_StageObjectAttributesPaletteWidget;

class QStageObjectAttributesPaletteWidget : public QPaletteWidget {
    Q_OBJECT
public:
    // The pages of the object section, in the order of its layout.
    enum ObjectPage : int {
        ObjectPageGeometry = 0,
        ObjectPageCameraPerspective,
        ObjectPageCameraOrthographic,
        ObjectPageLight,
        ObjectPageDecal,
        ObjectPageNull,
        ObjectPageCount,
        // An entry kind that has no page.
        ObjectPageNone = -1,
    };

    explicit QStageObjectAttributesPaletteWidget(QWidget* parent);
    ~QStageObjectAttributesPaletteWidget() override;

    // The page an entry is shown with: by its type, and for a camera by its
    // camera type; ObjectPageNone without an entry or for other kinds.
    static ObjectPage objectPageFor(const StageEntry* entry);
    // The height the object section asks for a page; 0 for ObjectPageNone.
    static int objectPageHeight(ObjectPage page);
    // The size rule: width 220; height 75 when no entry is shown, else the
    // general part (150 open, 75 folded), the transform section (200 with
    // the pivots open, 110 without) and the object section's page height,
    // each only while its section is open.
    static QSize minSizeFor(bool entryShown, bool showGeneral, bool showTransform, bool showPivots, bool showObject,
                            ObjectPage page);

    QString paletteName() const override { return QStringLiteral("Stage Object Attributes"); }
    QString paletteNameShort() const override { return QStringLiteral("Stage Object Attr"); }
    QString paletteNameTiny() const override { return QStringLiteral("St Obj Attr"); }
    QString paletteInfo() const override {
        return QStringLiteral("Adjust the attribute properties of the currently selected Stage Object.");
    }
    QSize minSize() const override;
    QSize maxSize() const override { return QSize(500, minSize().height()); }
    QSize defaultSize() const override { return QSize(220, minSize().height()); }
    QPoint defaultPosition() const override { return QPoint(200, 300); }
    bool dockable() const override { return true; }
    int orientationType() const override { return 0; }
    void selectWidget() override { updateUI(); }
    void updateUI_projectChanged() override { updateUI_panelChanged(); }
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override { updateUI(); }
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override { updateUI(); }
    void updateUI_stageSelectionChanged() override { updateUI(); }
    void updateUI_toolsChanged() override {}
    void updateUI() override;
    void resetUISettings(const std::string&) override {}
    void loadUISettings(const std::string& ui) override;
    void saveUISettings(const std::string& ui) override;
    void initTooltips() override;

    bool showGeneralSettings() const { return m_showGeneralSettings; }
    bool showTransformSettings() const { return m_showTransformSettings; }
    bool showObjectSettings() const { return m_showObjectSettings; }
    QStageObjectTransformsWidget* transformsWidget() const { return m_transforms; }
    // The installed page of a kind; null when none is installed.
    QWidget* objectPage(ObjectPage page) const;

    // Creates the page of a kind with this palette as parent, puts it into
    // the object section in kind order, hidden, and calls its initTooltips.
    // Page needs a constructor from QWidget*, updateUI(std::shared_ptr<Entry>)
    // and initTooltips(); the palette refreshes it with the shown entry cast
    // to Entry. A second page for a kind replaces the first.
    template <class Page, class Entry>
    Page* installObjectPage(ObjectPage kind)
    {
        auto* page = new Page(this);
        Page* typed = page;
        placeObjectPage(kind, page, [typed](const std::shared_ptr<StageEntry>& entry) {
            typed->updateUI(std::dynamic_pointer_cast<Entry>(entry));
        });
        page->initTooltips();
        return page;
    }

public slots:
    void setGeneralVisibilityToolButton();
    void setTransformVisibilityToolButton();
    void setObjectVisibilityToolButton();
    void setLabelLineEdit();
    void setVisibilityCheckBox(bool visible);
    void setLockedCheckBox(bool locked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct ObjectPageSlot {
        QWidget* page = nullptr;
        std::function<void(const std::shared_ptr<StageEntry>&)> refresh;
    };
    // Installs the kind pages that exist (QStageObjectAttributesPaletteWidgetPages.cpp).
    void installObjectPages();
    void placeObjectPage(ObjectPage kind, QWidget* page, std::function<void(const std::shared_ptr<StageEntry>&)> refresh);
    // The entry the palette shows, or null when the palette is not live or
    // nothing is selected.
    std::shared_ptr<StageEntry> shownEntry() const;

    std::unique_ptr<Ui_StageObjectAttributesPaletteWidget> m_ui;
    QStageObjectTransformsWidget* m_transforms = nullptr;
    std::array<ObjectPageSlot, ObjectPageCount> m_pages{};
    bool m_showGeneralSettings = true;
    bool m_showTransformSettings = true;
    bool m_showObjectSettings = true;
};
