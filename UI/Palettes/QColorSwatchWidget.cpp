/*
 * Handles painting, clicks, edits and colour drags for the swatch widgets. A press reaching one of
 * the two swatch holders is recorded in its QColorSwatchPointerState, and the following move or
 * release turns it into a drag through runDrag or into click(). Drops go through dropColor, which
 * hides the highlight, checks the payload, finds the swatch under the pointer and only then
 * changes the model. Model changes are made first and announced through
 * PaletteContext::notifyToolsChanged afterwards, so listeners read finished values. ColorSwatch
 * objects are shared by pointer between the model and the widgets, and a widget shows a new colour
 * only once its updateUI has run.
 */
#include "UI/Palettes/QColorSwatchWidget.h"

#include "App/App/Application.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/ColorSwatch.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QEditColorDialog.h"
#include "UI/Palettes/ColorDragPayload.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/QCustomApplication.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

// A function-local static, built on first use and shared by every current-colour widget. It starts
// empty, which runColorChooser takes as a request for the platform dialog.
QCurrentColorSwatchWidget::ColorChooser& colorChooser() {
    static QCurrentColorSwatchWidget::ColorChooser chooser;
    return chooser;
}

bool runColorChooser(const QColor& initial, QColor& chosen) {
    if (colorChooser())
        return colorChooser()(initial, chosen);
    // With the dialog, chosen is written only on acceptance, so a cancelled choice leaves the
    // caller's value as it was.
    QColorDialog dialog(initial);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = dialog.currentColor();
    return true;
}

// The rectangle of a widget in global coordinates.
QRect globalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

} // namespace

// ---------------------------------------------------------------- one swatch

QColorSwatchWidget::QColorSwatchWidget(QWidget* parent, std::shared_ptr<ColorSwatch> swatch, int width, int height,
                                       int radius)
    : QWidget(parent), m_swatch(std::move(swatch)), m_radius(radius) {
    if (height == -1)
        height = width;
    setMinimumSize(width, height);
    // A plain QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    // The QWidget selector also matches child widgets, so the patch takes its border from here,
    // while its own sheet overrides the radius and the background. Without a swatch the patch
    // keeps this grey.
    setStyleSheet(
        QString("QWidget { border: 1px solid #555; border-radius: %1px; background-color: rgb(110, 110, 110);}")
            .arg(radius));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // One pixel on each side keeps the patch from covering the outer border.
    layout->setContentsMargins(1, 1, 1, 1);
    m_patch = new QWidget(this);
    layout->addWidget(m_patch);
    updateUI();
}

QColorSwatchWidget::~QColorSwatchWidget() = default;

QString QColorSwatchWidget::patchStyleSheet(const G3D::Color3& color, int radius) {
    auto channel = [](float c) { return QString::number(double(c * 255.0f), 'g', 6); };
    return QString("border-radius: %1px; background-color: rgb(%2, %3, %4);")
        .arg(radius)
        .arg(channel(color.r), channel(color.g), channel(color.b));
}

void QColorSwatchWidget::updateUI() {
    if (m_swatch)
        m_patch->setStyleSheet(patchStyleSheet(m_swatch->color(), m_radius));
}

// The result is relative to this swatch, not to its parent, so it has to be mapped before it is
// used in a parent's coordinates.
QRect QColorSwatchWidget::highlightGeometry() const { return m_patch->geometry(); }

// The dialog works on copies of the name and colour. The swatch is written only after acceptance,
// so cancelling needs no undo. Without a swatch there is nothing to edit and the result is false.
bool QColorSwatchWidget::edit() {
    if (!m_swatch)
        return false;
    // Having no parent, the dialog does not inherit the swatch's style sheet, whose QWidget rule
    // would otherwise apply to the controls inside it.
    QEditColorDialog dialog(nullptr);
    dialog.setWindowTitle((g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel")) +
                          tr(": Edit Colour Swatch"));
    dialog.setLabel(m_swatch->name());
    dialog.setColor(m_swatch->color());
    dialog.updateUI();
    // The current workspace runs the dialog when there is one, otherwise it runs modally by
    // itself. Either way a result of 0, the value of QDialog::Rejected, counts as cancelled.
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if ((workspace ? workspace->runDialog(dialog) : dialog.exec()) == 0)
        return false;
    // The list holding the swatch shares it, so it sees the change.
    m_swatch->setName(dialog.label());
    m_swatch->setColor(dialog.color());
    updateUI();
    // Sent once name and colour are both stored, so a listener never reads a half-changed swatch.
    PaletteContext::notifyToolsChanged();
    return true;
}

// Presses and releases are not handled by this class and travel up to the surrounding widget, so
// the first click of a double click has already acted there as a click. Accepting the double click
// stops it here; passed on, the default handler of the parent would treat it as another press and
// arm a second click.
void QColorSwatchWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (isVisible())
        edit();
    event->accept();
}

void QColorSwatchWidget::closeEvent(QCloseEvent*) {
    // Closing only hides the swatch; the event stays accepted.
}

// ---------------------------------------------------------------- highlight

QColorSwatchHighlightOverlay::QColorSwatchHighlightOverlay(QWidget* parent) : QWidget(parent) {
    // Without a system background the swatch below shows through the translucent fill.
    setAttribute(Qt::WA_NoSystemBackground, true);
    // The overlay lies on top of the swatches, so mouse input has to pass through it to reach
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void QColorSwatchHighlightOverlay::paintEvent(QPaintEvent*) {
    QColor colour = g_customApplication ? g_customApplication->highlightColor() : QColor(255, 157, 0);
    QPainter painter(this);
    // 170 of 255 is about two thirds opaque; the outline below uses the same colour at full
    // opacity.
    colour.setAlpha(170);
    painter.fillRect(rect(), colour);
    colour.setAlpha(255);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    // A pen two pixels wide covers one pixel on either side of its line, so the rectangle is inset
    // to keep the outline inside the widget. At width 20 the lines run at 1 and 19 and cover 0 to
    // 2 and 18 to 20.
    painter.drawRect(QRect(1, 1, width() - 2, height() - 2));
}

// ---------------------------------------------------------------- pointer

bool QColorSwatchPointerState::beyondDragDistance(const QPoint& press, const QPoint& now) {
    // The comparison is strict: a move of (8, 0) measures 8 and is still a click, while (6, 6)
    // measures about 8.49 and starts a drag.
    const int dx = now.x() - press.x();
    const int dy = now.y() - press.y();
    return std::sqrt(float(dx * dx + dy * dy)) > kDragDistance;
}

// Blocks until the drop or the cancel, and drop handlers, including those of the widget the drag
// came from, run meanwhile. The source must have a swatch, and the caller must keep the source
// alive until this returns, because the QDrag is its child and the swatch is held by reference.
void QColorSwatchPointerState::runDrag(QColorSwatchWidget* source, int size, QWidget* ratioOf) {
    const std::shared_ptr<ColorSwatch>& swatch = source->swatch();
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(ColorDragPayload::kMimeType),
                  ColorDragPayload::write(swatch->uuid(), swatch->name(), swatch->color()));
    auto* drag = new QDrag(source);
    // The drag takes ownership of the mime data, so it is not deleted separately.
    drag->setMimeData(mime);
    {
        // A temporary swatch without a parent or rounded corners renders the picture. The
        // constructor sets only a minimum size, so the resize fixes the size that grab() captures.
        QColorSwatchWidget picture(nullptr, swatch, size, size, 0);
        picture.resize(size, size);
        QPixmap pixmap = picture.grab();
        pixmap.setDevicePixelRatio(QCustomApplication::devicePixelRatio(ratioOf));
        drag->setPixmap(pixmap);
        // The hot spot lies two pixels past the centre, counted from the pixmap's own pixels: a
        // pixmap 16 pixels wide gives 16 / 2 + 2 = 10.
        drag->setHotSpot(QPoint(pixmap.width() / 2 + 2, pixmap.height() / 2 + 2));
    }
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    delete drag;
}

// ---------------------------------------------------------------- current colour

QCurrentColorSwatchWidget::QCurrentColorSwatchWidget(QWidget* parent, std::shared_ptr<G3D::Color3> colour, int width,
                                                     int height, int radius)
    : QWidget(parent), m_color(std::move(colour)) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString("QWidget { background-color: rgba(0,0,0,0); border: 0px solid #555; border-radius: %1px; }")
                      .arg(radius));
    setAcceptDrops(true);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container = new QWidget(this);
    m_container->setStyleSheet(" QWidget { border: 0px solid #555; background-color: rgba(0,0,0,0);}");
    layout->addWidget(m_container);
    // Without a bound colour the widget starts out black.
    const G3D::Color3 shown = m_color ? *m_color : G3D::Color3(0.0f, 0.0f, 0.0f);
    // This private swatch wraps the bare colour in a name and an identifier, which lets the
    // current colour be displayed and dragged like any other swatch. The swatch widget shares it,
    // so later changes to it are picked up by the widget's updateUI.
    m_ownSwatch = std::make_shared<ColorSwatch>(colorText(shown), shown);
    m_swatchWidget = std::make_shared<QColorSwatchWidget>(m_container, m_ownSwatch, width, height, radius);
    m_swatchWidget->move(0, 0);
    // The container has no layout that would derive a size from the swatch, so its minimum is set
    // by hand here and in the two size setters.
    m_container->setMinimumSize(m_swatchWidget->minimumSize());
}

QCurrentColorSwatchWidget::~QCurrentColorSwatchWidget() = default;

std::string QCurrentColorSwatchWidget::colorText(const G3D::Color3& color) {
    char text[128];
    // snprintf keeps the text and its terminator within the buffer, cutting off whatever does not
    // fit.
    std::snprintf(text, sizeof text, "Red: %.2f, Green: %.2f, Blue: %.2f", double(color.r), double(color.g),
                  double(color.b));
    return text;
}

// Replaces the chooser for all widgets at once; passing an empty function brings the platform
// dialog back.
void QCurrentColorSwatchWidget::setColorChooser(ColorChooser chooser) { colorChooser() = std::move(chooser); }

// Equal minimum and maximum fix the swatch at this width. The container gets only the minimum, so
// the layout may still stretch it.
void QCurrentColorSwatchWidget::setSwatchWidth(int width) {
    m_swatchWidget->setMinimumWidth(width);
    m_swatchWidget->setMaximumWidth(width);
    m_swatchWidget->resize(width, m_swatchWidget->height());
    m_container->setMinimumWidth(width);
}

void QCurrentColorSwatchWidget::setSwatchHeight(int height) {
    m_swatchWidget->setMinimumHeight(height);
    m_swatchWidget->setMaximumHeight(height);
    m_swatchWidget->resize(m_swatchWidget->width(), height);
    m_container->setMinimumHeight(height);
}

void QCurrentColorSwatchWidget::updateUI() {
    if (!m_color)
        return;
    // The name is rebuilt from the channels each time, which also replaces a name left behind by a
    // drop.
    m_ownSwatch->setName(colorText(*m_color));
    m_ownSwatch->setColor(*m_color);
    m_swatchWidget->updateUI();
    m_swatchWidget->show();
}

// The private swatch is set first, so even a widget without a bound colour remembers the choice.
// The patch is not restyled here; that happens in updateUI.
void QCurrentColorSwatchWidget::setBoundColor(const G3D::Color3& color) {
    m_ownSwatch->setColor(color);
    if (!m_color)
        return;
    // Bound to the tool colour, the change goes through the settings so the
    // HSV form they keep beside it follows.
    CanvasToolsSettings* tools = applicationToolSettings();
    // This compares pointers, not values: a separate colour that happens to equal the tool colour
    // is still written directly.
    if (tools && tools->currentToolColorRGBPtr() == m_color)
        tools->setCurrentToolColorRGB(color);
    else
        *m_color = color;
}

// The chooser starts from the private swatch, that is from the colour last shown or chosen. It
// works in whole steps: 0.5 opens as int(127.5) = 127, and accepting that stores 127 / 255, about
// 0.498.
void QCurrentColorSwatchWidget::click() {
    const G3D::Color3 c = m_ownSwatch->color();
    QColor chosen;
    if (!runColorChooser(QColor(int(c.r * 255.0f), int(c.g * 255.0f), int(c.b * 255.0f)), chosen))
        return;
    setBoundColor(
        G3D::Color3(float(chosen.red()) / 255.0f, float(chosen.green()) / 255.0f, float(chosen.blue()) / 255.0f));
    emit colorChanged();
    PaletteContext::notifyToolsChanged();
}

bool QCurrentColorSwatchWidget::dropColor(const QMimeData* data, const QObject* source, const QPoint& pos) {
    // Hidden before any check, so the highlight goes away for refused drops as well.
    if (m_overlay)
        m_overlay->hide();
    if (!ColorDragPayload::accepts(data, source))
        return false;
    QCoreApplication::processEvents();
    // The accepted area is the swatch's rectangle shifted by two pixels: a 20 x 20 swatch at (0,
    // 0) takes x and y from 2 to 21.
    if (!QRect(m_swatchWidget->pos() + QPoint(2, 2), m_swatchWidget->size()).contains(pos))
        return false;
    ColorDragPayload::Swatch dropped;
    if (!ColorDragPayload::read(data, source, dropped))
        return false;
    setBoundColor(dropped.color);
    // The dropped name lasts until the next updateUI, which puts the channel text in its place.
    m_ownSwatch->setName(dropped.name);
    emit colorChanged();
    PaletteContext::notifyToolsChanged();
    return true;
}

void QCurrentColorSwatchWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::OtherFocusReason);
    // Forgets the swatch of an earlier press, so a press beside the swatch can start neither a
    // drag nor a click.
    m_pointer.pressedSwatchWidget.reset();
    const QPoint at = event->globalPosition().toPoint();
    // Global coordinates make the test independent of how the swatch is nested inside the
    // container.
    if (globalRect(m_swatchWidget.get()).contains(at)) {
        m_pointer.pressed = true;
        m_pointer.pressPosition = at;
        m_pointer.pressedSwatchWidget = m_swatchWidget;
    }
    QWidget::mousePressEvent(event);
}

void QCurrentColorSwatchWidget::mouseMoveEvent(QMouseEvent* event) {
    // The swatch is checked as well, since runDrag dereferences it without a test of its own.
    if (m_pointer.pressed && m_pointer.pressedSwatchWidget &&
        QColorSwatchPointerState::beyondDragDistance(m_pointer.pressPosition, event->globalPosition().toPoint()) &&
        m_pointer.pressedSwatchWidget->swatch()) {
        m_pointer.dragging = true;
        // A local owner keeps the source alive for the whole drag, even if the pointer state is
        // reset while it runs.
        const std::shared_ptr<QColorSwatchWidget> source = m_pointer.pressedSwatchWidget;
        QColorSwatchPointerState::runDrag(source.get(), 14, this);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void QCurrentColorSwatchWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool isClick = m_pointer.pressed && !m_pointer.dragging && m_pointer.pressedSwatchWidget;
    // The flags are cleared before click(), whose dialog runs its own event loop; events arriving
    // during it must not find the old press still armed. isClick was computed above for the same
    // reason.
    m_pointer.pressed = false;
    m_pointer.dragging = false;
    if (isClick)
        click();
    QWidget::mouseReleaseEvent(event);
}

void QCurrentColorSwatchWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!ColorDragPayload::accepts(event->mimeData(), event->source()))
        return;
    event->acceptProposedAction();
    // Created on the first accepted drag and reused afterwards. It stays hidden until
    // dragMoveEvent places it and shows it.
    if (!m_overlay)
        m_overlay = new QColorSwatchHighlightOverlay(this);
}

void QCurrentColorSwatchWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!ColorDragPayload::accepts(event->mimeData(), event->source()))
        return;
    if (m_overlay) {
        // The layout has no margins, so the container sits at (0, 0) and the swatch's geometry is
        // valid in this widget's coordinates too. The inset of one pixel leaves the border
        // uncovered.
        m_overlay->setGeometry(m_swatchWidget->geometry().adjusted(1, 1, -1, -1));
        m_overlay->show();
        m_overlay->raise();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QCurrentColorSwatchWidget::dragLeaveEvent(QDragLeaveEvent*) {
    if (m_overlay)
        m_overlay->hide();
}

void QCurrentColorSwatchWidget::dropEvent(QDropEvent* event) {
    if (ColorDragPayload::accepts(event->mimeData(), event->source())) {
        event->acceptProposedAction();
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    // Called even for a payload that was not accepted, because dropColor also hides the overlay.
    // The event is answered before this, so its acceptance says nothing about whether the drop hit
    // the swatch.
    dropColor(event->mimeData(), event->source(), event->position().toPoint());
}

// ---------------------------------------------------------------- favourites row

QQuickColorSwatchesWidget::QQuickColorSwatchesWidget(QWidget* parent, int margin, int swatchWidth, int swatchHeight)
    : QWidget(parent), m_swatchWidth(swatchWidth), m_swatchHeight(swatchHeight) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet("QWidget { background-color: rgba(0,0,0,0); }");
    setAcceptDrops(true);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(margin, margin, margin, margin);
    // The container stays empty until the first updateUI; the constructor creates no swatches.
    m_container = new QWidget(this);
    m_container->setStyleSheet(" QWidget { background-color: rgba(0,0,0,0);}");
    layout->addWidget(m_container);
}

QQuickColorSwatchesWidget::~QQuickColorSwatchesWidget() = default;

void QQuickColorSwatchesWidget::setSwatchWidth(int width) {
    // An unchanged width skips the rebuild, which would replace every swatch widget.
    if (width == m_swatchWidth)
        return;
    m_swatchWidth = width;
    updateUI();
}

void QQuickColorSwatchesWidget::setSwatchHeight(int height) {
    if (height == m_swatchHeight)
        return;
    m_swatchHeight = height;
    updateUI();
}

// Closing hides each widget at once, even when the pointer state or a running drag still owns it.
// Dropping both collections then destroys those that nobody else holds.
void QQuickColorSwatchesWidget::clearSwatchWidgets() {
    for (const auto& widget : m_swatchWidgets)
        widget->close();
    m_swatchWidgets.clear();
    m_swatchWidgetsByUuid.clear();
}

void QQuickColorSwatchesWidget::updateUI() {
    // Clearing comes first, so without an application or a list the row ends up empty and shows no
    // outdated swatches.
    clearSwatchWidgets();
    Application* app = Application::current();
    if (!app || !app->quickColorSwatches())
        return;
    const ColorSwatches& list = *app->quickColorSwatches();
    const size_t shown = std::min(list.size(), kMaxShown);
    for (size_t i = 0; i < shown; ++i) {
        // A null entry gets no widget, but its place stays free because positions are computed
        // from i.
        if (!list[i])
            continue;
        auto widget = std::make_shared<QColorSwatchWidget>(m_container, list[i], m_swatchWidth, m_swatchHeight, 4);
        // If two entries carry the same identifier, both get a widget and the map keeps the later
        // one.
        m_swatchWidgetsByUuid[list[i]->uuid()] = widget;
        m_swatchWidgets.push_back(widget);
        // At width 20 the swatches start at 0, 19 and 38, and three of them span 19 * 3 + 1 = 58
        // pixels.
        widget->move((m_swatchWidth - 1) * int(i), 0);
        widget->resize(m_swatchWidth, m_swatchHeight);
        // A child created under a parent that is already visible stays hidden until it is shown
        // explicitly.
        widget->show();
    }
    // Neighbours share their one-pixel border column.
    m_container->setMinimumSize(shown ? (m_swatchWidth - 1) * int(shown) + 1 : 0, m_swatchHeight);
}

void QQuickColorSwatchesWidget::click(const std::shared_ptr<ColorSwatch>& swatch) {
    logStream() << "Click Color " << std::endl;
    Application* app = Application::current();
    CanvasToolsSettings* tools = applicationToolSettings();
    if (!swatch || !app || !app->quickColorSwatches() || !tools)
        return;
    // The colour is read from the list entry, not from the swatch passed in, so a swatch that has
    // left the list does nothing.
    for (const auto& entry : *app->quickColorSwatches()) {
        if (entry && entry->uuid() == swatch->uuid()) {
            tools->setCurrentToolColorRGB(entry->color());
            PaletteContext::notifyToolsChanged();
            return;
        }
    }
}

// A swatch already in the list trades places with the target, while an unknown one replaces the
// target. With A B C D, dropping D on A gives D B C A; dropping a foreign X on B gives A X C D. A
// swatch dropped on itself changes nothing but still notifies and returns true.
bool QQuickColorSwatchesWidget::dropColor(const QMimeData* data, const QObject* source, const QPoint& pos) {
    if (m_overlay)
        m_overlay->hide();
    if (!ColorDragPayload::accepts(data, source))
        return false;
    QCoreApplication::processEvents();
    // Read only after processEvents, since events handled there may rebuild the row.
    size_t target = m_swatchWidgets.size();
    for (size_t k = 0; k < m_swatchWidgets.size(); ++k) {
        const QColorSwatchWidget* widget = m_swatchWidgets[k].get();
        // The first match wins. At width 20 the areas of the first two swatches are 2 to 21 and 21
        // to 40, so x = 21 goes to the left one.
        if (QRect(widget->pos() + QPoint(2, 2), widget->size()).contains(pos)) {
            target = k;
            break;
        }
    }
    if (target == m_swatchWidgets.size())
        return false;
    ColorDragPayload::Swatch dropped;
    Application* app = Application::current();
    if (!ColorDragPayload::read(data, source, dropped) || !app || !app->quickColorSwatches())
        return false;
    ColorSwatches& list = *app->quickColorSwatches();
    // The list may have become shorter since the row was built.
    if (target >= list.size())
        return false;
    size_t found = list.size();
    // The search covers the whole list, so an entry beyond the shown ones can be swapped into the
    // row.
    for (size_t j = 0; j < list.size(); ++j) {
        if (list[j] && list[j]->uuid() == dropped.uuid) {
            found = j;
            break;
        }
    }
    // The new swatch is built from name and colour alone; the identifier in the payload is not
    // handed on.
    if (found == list.size())
        list[target] = std::make_shared<ColorSwatch>(dropped.name, dropped.color);
    else
        std::swap(list[target], list[found]);
    // The widgets still show the previous order until updateUI rebuilds them.
    PaletteContext::notifyToolsChanged();
    return true;
}

void QQuickColorSwatchesWidget::mousePressEvent(QMouseEvent* event) {
    if (!isVisible())
        return;
    setFocus(Qt::OtherFocusReason);
    m_pointer.pressedSwatchWidget.reset();
    const QPoint at = event->globalPosition().toPoint();
    // A later swatch wins, so a press on a shared border picks the right one.
    for (const auto& widget : m_swatchWidgets) {
        if (widget->isVisible() && globalRect(widget.get()).contains(at)) {
            m_pointer.pressed = true;
            m_pointer.pressPosition = at;
            m_pointer.pressedSwatchWidget = widget;
        }
    }
    QWidget::mousePressEvent(event);
}

void QQuickColorSwatchesWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_pointer.pressed && m_pointer.pressedSwatchWidget &&
        QColorSwatchPointerState::beyondDragDistance(m_pointer.pressPosition, event->globalPosition().toPoint()) &&
        m_pointer.pressedSwatchWidget->swatch()) {
        m_pointer.dragging = true;
        // Held here so a drop on this row, which rebuilds it, cannot delete
        // the drag's source while the drag runs.
        const std::shared_ptr<QColorSwatchWidget> source = m_pointer.pressedSwatchWidget;
        QColorSwatchPointerState::runDrag(source.get(), 16, this);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void QQuickColorSwatchesWidget::mouseReleaseEvent(QMouseEvent* event) {
    // This copy keeps the widget, and with it the swatch passed by reference to click(), alive if
    // the notification sent there rebuilds the row.
    const std::shared_ptr<QColorSwatchWidget> pressed = m_pointer.pressedSwatchWidget;
    const bool isClick = m_pointer.pressed && !m_pointer.dragging && pressed;
    m_pointer.pressed = false;
    m_pointer.dragging = false;
    if (isClick)
        click(pressed->swatch());
    QWidget::mouseReleaseEvent(event);
}

void QQuickColorSwatchesWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!ColorDragPayload::accepts(event->mimeData(), event->source()))
        return;
    event->acceptProposedAction();
    if (!m_overlay)
        m_overlay = new QColorSwatchHighlightOverlay(this);
}

void QQuickColorSwatchesWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!ColorDragPayload::accepts(event->mimeData(), event->source()))
        return;
    // Swatch geometry is relative to the container, which the layout margin shifts inside the row;
    // the offset converts it to row coordinates.
    const QPoint offset = m_container->mapTo(this, QPoint(0, 0));
    const QPoint at = event->position().toPoint();
    for (const auto& widget : m_swatchWidgets) {
        const QRect area = widget->geometry().translated(offset);
        if (widget->isVisible() && area.contains(at)) {
            if (m_overlay) {
                m_overlay->setGeometry(area.adjusted(2, 2, -2, -2));
                m_overlay->show();
                m_overlay->raise();
            }
            event->setDropAction(Qt::MoveAction);
            event->accept();
            return;
        }
    }
}

void QQuickColorSwatchesWidget::dragLeaveEvent(QDragLeaveEvent*) {
    if (m_overlay)
        m_overlay->hide();
}

void QQuickColorSwatchesWidget::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    event->setDropAction(Qt::MoveAction);
    if (ColorDragPayload::accepts(event->mimeData(), event->source()))
        event->accept();
    // Runs for refused payloads too, so that the overlay is hidden.
    dropColor(event->mimeData(), event->source(), event->position().toPoint());
}
