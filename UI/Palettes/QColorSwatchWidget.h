#pragma once
// Colour swatches that show, pick and move colours: one named swatch, the
// current-colour swatch bound to a shared colour (the tool colour on the
// canvas toolbar, gradient colours on the gradient page), and the row of up
// to eight favourite swatches. Colours travel between them as colour drags
// (ColorDragPayload). After a change of the model each widget raises the
// application's tools-changed notification. GUI thread only.

#include "Base/Color3.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ColorSwatch;
class QMimeData;

class QColorSwatchWidget : public QWidget {
    Q_OBJECT
public:
    // A height of -1 means the width.
    QColorSwatchWidget(QWidget* parent, std::shared_ptr<ColorSwatch> swatch, int width, int height, int radius);
    ~QColorSwatchWidget() override;

    const std::shared_ptr<ColorSwatch>& swatch() const { return m_swatch; }
    // Restyles the colour patch from the swatch's colour.
    void updateUI();
    QRect highlightGeometry() const;
    QWidget* colorPatch() const { return m_patch; }

    // Each channel times 255 in single precision, printed with up to six
    // significant digits: 0.5 is "127.5".
    static QString patchStyleSheet(const G3D::Color3& color, int radius);

    // Edits the swatch's name and colour in place in the edit colour
    // dialog; true when the dialog was accepted.
    bool edit();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<ColorSwatch> m_swatch;
    int m_radius = 0;
    QWidget* m_patch = nullptr;
};

// The translucent highlight shown over a drop target during a colour drag.
class QColorSwatchHighlightOverlay : public QWidget {
    Q_OBJECT
public:
    explicit QColorSwatchHighlightOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Press, drag and click shared by the swatch rows: a press on a swatch arms
// it, a move beyond kDragDistance starts its drag, a release without a drag
// is a click.
class QColorSwatchPointerState {
public:
    static constexpr float kDragDistance = 8.0f;
    // Strictly further than kDragDistance, measured in whole pixels.
    static bool beyondDragDistance(const QPoint& press, const QPoint& now);
    // Runs the colour drag of the swatch with a picture of size x size.
    static void runDrag(QColorSwatchWidget* source, int size, QWidget* ratioOf);

    bool pressed = false;
    bool dragging = false;
    QPoint pressPosition;
    std::shared_ptr<QColorSwatchWidget> pressedSwatchWidget;
};

class QCurrentColorSwatchWidget : public QWidget {
    Q_OBJECT
public:
    QCurrentColorSwatchWidget(QWidget* parent, std::shared_ptr<G3D::Color3> colour, int width, int height, int radius);
    ~QCurrentColorSwatchWidget() override;

    void setSwatchWidth(int width);
    void setSwatchHeight(int height);
    // Shows the bound colour again; the owner calls it whenever that colour
    // may have changed.
    void updateUI();

    const std::shared_ptr<G3D::Color3>& color() const { return m_color; }
    const std::shared_ptr<ColorSwatch>& ownSwatch() const { return m_ownSwatch; }
    QColorSwatchWidget* swatchWidget() const { return m_swatchWidget.get(); }

    // "Red: 0.19, Green: 0.33, Blue: 0.73".
    static std::string colorText(const G3D::Color3& color);

    // Chooses a colour from a start colour; true when one was chosen. The
    // default runs the platform colour dialog; tests put in their own.
    using ColorChooser = std::function<bool(const QColor& initial, QColor& chosen)>;
    static void setColorChooser(ColorChooser chooser);

    // What a click and a drop do, for the event handlers and for tests.
    void click();
    // A drop of data from source at pos (widget coordinates); true when it
    // changed the colour.
    bool dropColor(const QMimeData* data, const QObject* source, const QPoint& pos);

signals:
    void colorChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Stores a colour the widget itself chose into the bound colour.
    void setBoundColor(const G3D::Color3& color);

    QWidget* m_container = nullptr;
    std::shared_ptr<G3D::Color3> m_color;
    std::shared_ptr<ColorSwatch> m_ownSwatch;
    QColorSwatchHighlightOverlay* m_overlay = nullptr;
    QColorSwatchPointerState m_pointer;
    // A child of the container; released with the members, before Qt
    // deletes the container.
    std::shared_ptr<QColorSwatchWidget> m_swatchWidget;
};

class QQuickColorSwatchesWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr size_t kMaxShown = 8;

    QQuickColorSwatchesWidget(QWidget* parent, int margin, int swatchWidth, int swatchHeight);
    ~QQuickColorSwatchesWidget() override;

    void setSwatchWidth(int width);
    void setSwatchHeight(int height);
    // Rebuilds the row from the application's quick swatch list.
    void updateUI();

    const std::vector<std::shared_ptr<QColorSwatchWidget>>& swatchWidgets() const { return m_swatchWidgets; }
    QWidget* container() const { return m_container; }

    // The quick swatch with this identifier becomes the tool colour.
    void click(const std::shared_ptr<ColorSwatch>& swatch);
    // A drop of data from source at pos (row coordinates); true when it
    // changed the quick list.
    bool dropColor(const QMimeData* data, const QObject* source, const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void clearSwatchWidgets();

    int m_swatchWidth = 0;
    int m_swatchHeight = 0;
    QWidget* m_container = nullptr;
    QColorSwatchHighlightOverlay* m_overlay = nullptr;
    QColorSwatchPointerState m_pointer;
    // Children of the container; released with the members, before Qt
    // deletes the container.
    std::vector<std::shared_ptr<QColorSwatchWidget>> m_swatchWidgets;
    std::map<std::string, std::shared_ptr<QColorSwatchWidget>> m_swatchWidgetsByUuid;
};
