/*
 * Draws the application's swatch list as a grid of cells and turns scrolling, presses, drags,
 * drops and menu choices into edits of that list or into a new tool colour. The list is fetched
 * from the application at each use, so no copy is kept here that could go stale. Moving the scroll
 * bar runs updateUI, which hands the bar's value to the grid as a pixel offset and asks for a
 * repaint; painting and hit-testing share the same row and column arithmetic. A press stores a
 * hidden widget for the cell it hits, a move past the drag distance starts a drag from that
 * widget, and a release without a drag picks the cell's colour. Adding or dropping a swatch ends
 * in the tools-changed notification, while importing, clearing or resetting the library refreshes
 * this palette directly.
 */
#include "UI/Palettes/QColorSwatchPaletteWidget.h"
#include "ui_QColorSwatchPaletteWidget.h"

#include "App/App/Application.h"
#include "App/App/FileAccessUtils.h"
#include "Base/FileSystem.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/ColorSwatch.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QEditColorDialog.h"
#include "UI/Palettes/ColorDragPayload.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QColorSwatchWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The library height when shown and when folded; the favourites add a row.
constexpr int kLibraryShownHeight = 168;
constexpr int kLibraryHiddenHeight = 68;
constexpr int kSwatchFavouritesHeight = 32;

const char* const kSwatchImportFolderKey = "UI/FileDialogPaths/importColorSwatch";
const char* const kSwatchExportFolderKey = "UI/FileDialogPaths/exportColorSwatch";

// Null when there is no application or it has no library, so callers test the result before use.
// The raw pointer does not keep the list alive; fetch it again instead of storing it.
ColorSwatches* library() {
    Application* app = Application::current();
    return app && app->colorSwatches() ? app->colorSwatches().get() : nullptr;
}

// Runs the dialog through the current workspace widget when there is one and falls back to a plain
// exec(). setAddPushButton takes a result of 0 as cancelled.
int runModal(QDialog& dialog) {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    return workspace ? workspace->runDialog(dialog) : dialog.exec();
}

// Returns the clicked button itself and not a result code, so a caller can compare it with the
// pointers it got from addButton.
QAbstractButton* runBox(QMessageBox& box) {
    if (g_customApplication)
        return g_customApplication->runMessageBox(box);
    box.exec();
    return box.clickedButton();
}

QString appName() { return g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel"); }

// Shared by the open and the save dialog. The map is built on the first call, so its translated
// text stays in the language active at that moment.
const std::map<std::string, std::string>& swatchFileTypes() {
    static const std::map<std::string, std::string> types = {
        {"aco", QObject::tr("Quarvel/acoSwatches").toStdString()}};
    return types;
}

} // namespace

// ------------------------------------------------------------------ grid

QSwatchGridWidget::QSwatchGridWidget(QWidget* parent) : QWidget(parent) {
    // A plain QWidget subclass does not paint its style sheet background without this attribute.
    // The scroll area gives the grid such a background, which shows between and below the cells.
    setAttribute(Qt::WA_StyledBackground, true);
}

// Whole cells only: a width of 205 gives 205 / 14 = 14 columns and leaves 9 pixels unused. A
// negative width counts as 0.
int QSwatchGridWidget::columnsFor(int width) { return std::max(0, width) / kPitch; }

// Rounds up so that a partly filled last row counts: 30 swatches in 14 columns give (30 + 13) / 14
// = 3 rows. A grid too narrow for one column has no rows, which also keeps the division away from
// zero.
int QSwatchGridWidget::rowsFor(size_t count, int columns) {
    if (columns <= 0)
        return 0;
    return int((count + size_t(columns) - 1) / size_t(columns));
}

// Both ends are inclusive. With offset 20, height 100 and 8 rows, first is 1 and last is min(1 +
// 8, 7) = 7. The row at first + ceil(height / pitch) is included because a scrolled-off part of
// the first row can bring one more row into view at the bottom.
void QSwatchGridWidget::visibleRows(int offset, int height, int rows, int& first, int& last) {
    first = offset >= 1 ? int(std::floor(float(offset) / float(kPitch))) : 0;
    last = std::min(first + int(std::ceil(float(height) / float(kPitch))), rows - 1);
}

void QSwatchGridWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    const ColorSwatches* swatches = library();
    if (!swatches || swatches->empty())
        return;
    const int columns = columnsFor(width());
    const int rows = rowsFor(swatches->size(), columns);
    // Start values that describe an empty range. With no columns, rows is 0 and visibleRows sets
    // last to -1, so the loop below does not run.
    int first = 0, last = -1;
    visibleRows(m_scrollOffset, height(), rows, first, last);
    QPainter painter(this);
    const QColor frame(110, 110, 110);
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The library is laid out row by row, so the index follows from row and column.
            // mousePressEvent uses the same formula; change both together or a click will pick
            // another cell than the one drawn.
            const size_t index = size_t(r) * size_t(columns) + size_t(c);
            if (index >= swatches->size())
                break;
            const G3D::Color3& colour = (*swatches)[index]->color();
            const int x = kPitch * c;
            const int y = kPitch * r - m_scrollOffset;
            // A QRect made from two points includes both corners, so the frame is 15 pixels wide
            // on a pitch of 14 and neighbouring cells share one frame line. The colour fills the
            // 13 by 13 pixels inside it.
            painter.fillRect(QRect(QPoint(x, y), QPoint(x + 14, y + 14)), frame);
            painter.fillRect(QRect(QPoint(x + 1, y + 1), QPoint(x + 13, y + 13)),
                             QColor(int(colour.r * 255.0f), int(colour.g * 255.0f), int(colour.b * 255.0f)));
        }
    }
}

// ------------------------------------------------------------------ library area

QColorSwatchesScrollArea::QColorSwatchesScrollArea(QColorSwatchPaletteWidget* palette)
    : QFrame(nullptr), m_palette(palette) {
    // The area is built without a parent and gets one when the palette adds it to the layout of
    // its frame. dragEnterEvent relies on that parent for the overlay.
    setAcceptDrops(true);
    setStyleSheet(QStringLiteral("QFrame { background-color: #222222; } "
                                 "QScrollBar::handle:vertical { background: #444444; min-width: 4px; "
                                 "border-radius: 2px; margin: 1px 1px 1px 3px; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 2, 1, 2);
    m_grid = new QSwatchGridWidget(this);
    m_grid->setStyleSheet(QStringLiteral(" QWidget { background-color: rgb(80, 80, 80);}"));
    layout->addWidget(m_grid);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    layout->addWidget(m_scrollBar);
}

// Turns a wheel or touchpad movement into a change of the scroll bar's value, which is in pixels.
// The bar clamps the value and its change signal makes the palette repaint the grid. The event is
// accepted on each path, so it does not travel on to a parent that might scroll as well.
void QColorSwatchesScrollArea::wheelEvent(QWheelEvent* event) {
    int steps = 0;
    // Devices that report pixels are followed exactly; the angle is used only when there is no
    // pixel delta.
    if (!event->pixelDelta().isNull()) {
        steps = event->pixelDelta().y();
    } else {
        // Angles come in eighths of a degree. A usual notch of 120 becomes 15 degrees and then one
        // step, which lowers the bar's value by 1. The horizontal part only counts for telling
        // whether the event carries any movement.
        const long dx = std::lround(double(event->angleDelta().x()) * 0.125);
        const long dy = std::lround(double(event->angleDelta().y()) * 0.125);
        if (dx == 0 && dy == 0) {
            event->accept();
            return;
        }
        steps = int(std::lround(double(dy) / 15.0));
    }
    m_scrollBar->setValue(m_scrollBar->value() - steps);
    event->accept();
}

void QColorSwatchesScrollArea::dragEnterEvent(QDragEnterEvent* event) {
    if (!ColorDragPayload::accepts(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Created on the first accepted drag and then reused. It stays hidden until dragMoveEvent has
    // given it a geometry.
    if (!m_overlay) {
        // A child of the frame around the area, so it can lie over the grid.
        m_overlay = new QColorSwatchHighlightOverlay(parentWidget() ? parentWidget() : this);
        m_overlay->hide();
    }
}

void QColorSwatchesScrollArea::dragMoveEvent(QDragMoveEvent* event) {
    if (!ColorDragPayload::accepts(event->mimeData(), event->source()))
        return;
    if (m_overlay) {
        // The overlay's geometry is relative to its own parent: rect() fits when that is this
        // area, geometry() when it is the frame around it.
        QRect area = m_overlay->parentWidget() == this ? rect() : geometry();
        // The scroll bar's strip stays uncovered.
        area.setRight(area.right() - 10);
        m_overlay->setGeometry(area);
        m_overlay->show();
        m_overlay->raise();
    }
    // accept() keeps the move action just set, where acceptProposedAction() would put the proposed
    // one back.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QColorSwatchesScrollArea::dragLeaveEvent(QDragLeaveEvent*) {
    if (m_overlay)
        m_overlay->hide();
}

void QColorSwatchesScrollArea::dropEvent(QDropEvent* event) {
    if (m_overlay)
        m_overlay->hide();
    if (!ColorDragPayload::accepts(event->mimeData(), event->source()))
        return;
    event->accept();
    // Pending events are handled before the library changes. They may change the list themselves,
    // which is why appendDropped fetches it only afterwards.
    QCoreApplication::processEvents();
    dropColor(event->mimeData(), event->source());
}

bool QColorSwatchesScrollArea::dropColor(const QMimeData* data, const QObject* source) {
    ColorDragPayload::Swatch dropped;
    // The payload reader decides whether the data is a colour drag; when it refuses, the library
    // is left alone.
    if (!ColorDragPayload::read(data, source, dropped))
        return false;
    m_palette->appendDropped(dropped.name, dropped.color);
    return true;
}

// ------------------------------------------------------------------ more menu

QColorSwatchPaletteMoreMenu::QColorSwatchPaletteMoreMenu(QWidget* parent, QColorSwatchPaletteWidget* palette)
    : QMenu(parent), m_palette(palette) {
    connect(addAction(tr("&New Colour...")), &QAction::triggered, this, &QColorSwatchPaletteMoreMenu::setAddAction);
    addSeparator();
    connect(addAction(tr("&Reset Favourite Colours")), &QAction::triggered, this,
            &QColorSwatchPaletteMoreMenu::setResetQuickAction);
    addSeparator();
    connect(addAction(tr("&Reset Colours")), &QAction::triggered, this, &QColorSwatchPaletteMoreMenu::setResetAction);
    connect(addAction(tr("&Clear Colours")), &QAction::triggered, this, &QColorSwatchPaletteMoreMenu::setClearAction);
    addSeparator();
    connect(addAction(tr("&Import Colours...")), &QAction::triggered, this,
            &QColorSwatchPaletteMoreMenu::setImportAction);
    connect(addAction(tr("&Export Colours...")), &QAction::triggered, this,
            &QColorSwatchPaletteMoreMenu::setExportAction);
}

// Opens its dialog straight from the triggered signal, without the deferral used for import and
// export.
void QColorSwatchPaletteMoreMenu::setAddAction() { m_palette->setAddPushButton(); }

// Raises the notification instead of refreshing only this palette, because the favourites are also
// shown in the Canvas view toolbar.
void QColorSwatchPaletteMoreMenu::setResetQuickAction() {
    if (Application* app = Application::current())
        app->resetQuickColorSwatches();
    PaletteContext::notifyToolsChanged();
}

void QColorSwatchPaletteMoreMenu::setResetAction() {
    if (Application* app = Application::current())
        app->resetColorSwatches();
    m_palette->updateUI();
}

// Empties the list in place. A library that is still empty when resetUISettings runs is filled
// again from the application's reset.
void QColorSwatchPaletteMoreMenu::setClearAction() {
    if (ColorSwatches* swatches = library())
        swatches->clear();
    m_palette->updateUI();
}

void QColorSwatchPaletteMoreMenu::setImportAction() { m_importRequested = true; }
void QColorSwatchPaletteMoreMenu::setExportAction() { m_exportRequested = true; }

bool QColorSwatchPaletteMoreMenu::event(QEvent* event) {
    // The base class handles the event first, so the menu has finished its own update before a
    // file dialog opens from here.
    const bool handled = QMenu::event(event);
    if (event->type() == QEvent::UpdateRequest) {
        if (m_importRequested) {
            // Cleared before the call, because the file dialog can run an event loop of its own: a
            // further update request arriving there would otherwise open a second dialog.
            m_importRequested = false;
            m_palette->setImportPreset();
        }
        if (m_exportRequested) {
            // Cleared first for the same reason as the import request.
            m_exportRequested = false;
            m_palette->setExportPreset();
        }
    }
    return handled;
}

// ------------------------------------------------------------------ palette

QColorSwatchPaletteWidget::QColorSwatchPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_ColorSwatchPaletteWidget>()) {
    // Must come before any other use of m_ui, since the widgets behind its pointers are created
    // here.
    m_ui->setupUi(this);

    m_ui->toolBarWidget->setStyleSheet(
        QStringLiteral("QToolButton { border: 0px; background-color: rgba(255, 255, 255, 0); }"));
    PaletteIcons::setIcon(m_ui->moreToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMore"));
    PaletteIcons::setIcon(m_ui->deleteToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMinus"));
    PaletteIcons::setIcon(m_ui->addToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconAdd"));
    PaletteIcons::setIcon(m_ui->importToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconImportSmall"));
    PaletteIcons::setIcon(m_ui->exportToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconExportSmall"));
    PaletteIcons::setIcon(m_ui->webToolButton, this, QStringLiteral(":/PaletteIcons/paletteWWW"));

    auto* quickLayout = new QVBoxLayout(m_ui->quickSwatchViewWidget);
    quickLayout->setSpacing(0);
    quickLayout->setContentsMargins(0, 0, 0, 0);
    m_ui->quickSwatchViewWidget->setFixedSize(216, 27);
    m_favourites = new QQuickColorSwatchesWidget(this, 0, 27, 27);
    m_favourites->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    quickLayout->addWidget(m_favourites);

    auto* libraryLayout = new QVBoxLayout(m_ui->swatchViewFrame);
    libraryLayout->setSpacing(0);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    m_library = new QColorSwatchesScrollArea(this);
    m_library->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    libraryLayout->addWidget(m_library);
    {
        // Starts with nothing to scroll. updateUI sets the real range and page step once the
        // palette is visible and the library holds swatches.
        const QSignalBlocker blocker(m_library->scrollBar());
        m_library->scrollBar()->setRange(0, 0);
        m_library->scrollBar()->setPageStep(0);
        m_library->scrollBar()->setValue(0);
    }

    // Has no parent, and setMenu does not pass ownership to the button, so the destructor deletes
    // it.
    m_moreMenu = new QColorSwatchPaletteMoreMenu(nullptr, this);
    m_ui->moreToolButton->setMenu(m_moreMenu);
    initTooltips();

    connect(m_ui->favouritesVisibilityToolButton, &QToolButton::released, this,
            &QColorSwatchPaletteWidget::setFavouritesVisibilityToolButton);
    connect(m_ui->swatchesVisibilityToolButton, &QToolButton::released, this,
            &QColorSwatchPaletteWidget::setSwatchesVisibilityToolButton);
    // This connection drives scrolling: each new value leads to updateUI, which moves the grid's
    // offset. Code that sets the bar from within updateUI must therefore block its signals.
    connect(m_library->scrollBar(), &QScrollBar::valueChanged, this, &QColorSwatchPaletteWidget::setLayersScrollBar);
    // The delete button gets no click handler here; it acts as a drop target, through eventFilter.
    connect(m_ui->addToolButton, &QToolButton::released, this, &QColorSwatchPaletteWidget::setAddPushButton);
    connect(m_ui->importToolButton, &QToolButton::released, this, &QColorSwatchPaletteWidget::setImportPreset);
    connect(m_ui->exportToolButton, &QToolButton::released, this, &QColorSwatchPaletteWidget::setExportPreset);
    connect(m_ui->webToolButton, &QToolButton::released, this, &QColorSwatchPaletteWidget::setWebPushButton);
}

// Defined in this file because m_ui points to a class that the header only declares, and
// unique_ptr needs the full type to delete it.
QColorSwatchPaletteWidget::~QColorSwatchPaletteWidget() { delete m_moreMenu; }

QToolButton* QColorSwatchPaletteWidget::deleteToolButton() const { return m_ui->deleteToolButton; }
QToolButton* QColorSwatchPaletteWidget::addToolButton() const { return m_ui->addToolButton; }

// The height follows the two flags: 168 with only the library shown, 200 with the favourites as
// well, 68 with both folded and 100 with the favourites alone.
QSize QColorSwatchPaletteWidget::minSize() const {
    const int favourites = m_showFavourites ? kSwatchFavouritesHeight : 0;
    return QSize(220, (m_showSwatches ? kLibraryShownHeight : kLibraryHiddenHeight) + favourites);
}

// With the library folded the largest height equals the smallest, 68 or 100, so only the width can
// be changed. With it shown the palette can grow to 1500 pixels.
QSize QColorSwatchPaletteWidget::maxSize() const {
    if (m_showSwatches)
        return QSize(500, 1500);
    return QSize(500, kLibraryHiddenHeight + (m_showFavourites ? kSwatchFavouritesHeight : 0));
}

// Closes the widgets and gives up the map's share in them. The one from the latest press lives on
// through m_pressedSwatchWidget. The shared pointers own these widgets although the grid is their
// Qt parent; as members they are released before the base destructor deletes the grid.
void QColorSwatchPaletteWidget::clearPressedCells() {
    for (auto& [uuid, widget] : m_pressedCells)
        if (widget)
            widget->close();
    m_pressedCells.clear();
}

// The central refresh, reached from scrolling, the visibility buttons, notifications and
// showEvent. It does nothing while the palette is hidden; showEvent runs it again, so changes made
// in the meantime are picked up then.
void QColorSwatchPaletteWidget::updateUI() {
    if (!isVisible())
        return;
    toggleVisibilityToolButton(m_showFavourites, m_ui->favouritesVisibilityToolButton);
    toggleVisibilityToolButton(m_showSwatches, m_ui->swatchesVisibilityToolButton);
    m_ui->favouriteWidget->setVisible(m_showFavourites);
    m_ui->swatchViewFrame->setVisible(m_showSwatches);
    m_favourites->updateUI();
    clearPressedCells();

    const ColorSwatches* swatches = library();
    if (!swatches || swatches->empty())
        return;
    QScrollBar* bar = m_library->scrollBar();
    QSwatchGridWidget* grid = m_library->grid();
    // Read before the range is touched, since setRange may clamp the bar's value.
    const int value = bar->value();
    grid->setScrollOffset(value);
    grid->update();
    const int rows = QSwatchGridWidget::rowsFor(swatches->size(), QSwatchGridWidget::columnsFor(grid->width()));
    {
        // Without the blocker a changed range or value would emit valueChanged, which is connected
        // back to this method.
        const QSignalBlocker blocker(bar);
        // The range is the part of the content that does not fit. 100 swatches in a grid 196
        // pixels wide take 14 columns and 8 rows, or 112 pixels; at a height of 80 the bar runs
        // from 0 to 32. Content that fits gives 0 and not a negative maximum.
        bar->setRange(0, std::max(0, rows * QSwatchGridWidget::kPitch - grid->height()));
        bar->setPageStep(grid->height());
        bar->setValue(value);
    }
    updateParentUI();
}

// The argument is not used. Only a library that exists but is empty is reset, so swatches the user
// already has are kept.
void QColorSwatchPaletteWidget::resetUISettings(const std::string&) {
    const ColorSwatches* swatches = library();
    if (swatches && swatches->empty())
        if (Application* app = Application::current())
            app->resetColorSwatches();
    updateUI();
}

// Hands out the addresses of the two members, not their values, so the entries are valid only
// while this palette lives. The strings are the names the flags go by.
std::vector<QPaletteWidget::UIFlag> QColorSwatchPaletteWidget::uiFlags() {
    return {{"showFavourites", &m_showFavourites}, {"showSwatches", &m_showSwatches}};
}

// Needs the widgets made by setupUi, so the constructor calls it after that. A button and the view
// it folds share one text.
void QColorSwatchPaletteWidget::initTooltips() {
    logStream() << "QColorSwatchPaletteWidget::initTooltips" << std::endl;
    setHelpTexts<QColorSwatchPaletteWidget>(
        {
            {{m_ui->favouritesVisibilityToolButton, m_ui->quickSwatchViewWidget},
             "Favourite Colour Swatches",
             "Also shown in the Canvas view toolbar."},
            {{m_ui->swatchesVisibilityToolButton, m_ui->swatchViewFrame},
             "Colour Swatches",
             "Selectable and editable Colour Swatches."},
            {{m_ui->moreToolButton},
             "More Tools Button",
             "Popup Menu. Additional Colour Swatches related functionality."},
            {{m_ui->deleteToolButton}, "Delete Button", "Drag Colour Swatch onto button to remove."},
            {{m_ui->addToolButton}, "Add Button", "Create New Colour Swatch from Current Colour."},
        },
        QStringLiteral("Colour_Swatches"));
}

void QColorSwatchPaletteWidget::setFavouritesVisibilityToolButton() {
    m_showFavourites = !m_showFavourites;
    updateUI();
}

void QColorSwatchPaletteWidget::setSwatchesVisibilityToolButton() {
    m_showSwatches = !m_showSwatches;
    updateUI();
}

// Offers the current tool colour in the edit dialog and appends whatever label and colour the
// dialog holds when it is confirmed. Cancelling leaves the library unchanged.
void QColorSwatchPaletteWidget::setAddPushButton() {
    const CanvasToolsSettings* tools = applicationToolSettings();
    ColorSwatches* swatches = library();
    if (!tools || !swatches)
        return;
    const G3D::Color3 colour = tools->currentToolColorRGB();
    char name[128];
    // The suggested label spells out the components with two decimals: (0.5, 0.25, 1) gives "Red:
    // 0.50, Green: 0.25, Blue: 1.00". snprintf cuts the text off if it would not fit the buffer.
    std::snprintf(name, sizeof(name), "Red: %.2f, Green: %.2f, Blue: %.2f", double(colour.r), double(colour.g),
                  double(colour.b));
    QEditColorDialog dialog(nullptr);
    dialog.setWindowTitle(appName() + tr(": Add Colour Swatch"));
    dialog.setLabel(name);
    dialog.setColor(colour);
    dialog.updateUI();
    if (runModal(dialog) == 0)
        return;
    swatches->push_back(std::make_shared<ColorSwatch>(dialog.label(), dialog.color()));
    PaletteContext::notifyToolsChanged();
}

void QColorSwatchPaletteWidget::appendDropped(const std::string& name, const G3D::Color3& color) {
    ColorSwatches* swatches = library();
    if (!swatches)
        return;
    // Makes a swatch object of its own, so the library does not share one with the drag's source.
    swatches->push_back(std::make_shared<ColorSwatch>(name, color));
    PaletteContext::notifyToolsChanged();
}

void QColorSwatchPaletteWidget::setImportPreset() {
    ColorSwatches* swatches = library();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    std::string path;
    // Evaluated left to right: the file dialog opens only when there is a library to fill and a
    // file service to ask. An empty path counts as cancelled.
    if (swatches && access &&
        access->openFile(PaletteContext::startFolder(kSwatchImportFolderKey).toStdString(), path, swatchFileTypes(),
                         tr("Open Color Swatches File:").toStdString()) &&
        !path.empty()) {
        // The folder is remembered as soon as a file is chosen, even if the question below is
        // cancelled or the file yields no swatch.
        QSettings().setValue(QLatin1String(kSwatchImportFolderKey),
                             QString::fromStdString(G3D::FilePath::parent(path)));
        // These values stand when the library is empty: there is nothing to keep, so the file is
        // loaded without a question.
        bool load = true;
        bool append = false;
        if (!swatches->empty()) {
            QMessageBox question(QMessageBox::Question, QString(), tr("Append or replace current colour swatches?"),
                                 QMessageBox::Cancel, nullptr);
            QPushButton* appendButton = question.addButton(tr("Append"), QMessageBox::AcceptRole);
            QPushButton* replaceButton = question.addButton(tr("Replace"), QMessageBox::YesRole);
            question.setDefaultButton(replaceButton);
            QAbstractButton* answer = runBox(question);
            // Cancel matches neither button, so load becomes false and the library stays as it
            // was.
            load = answer == appendButton || answer == replaceButton;
            append = answer == appendButton;
        }
        if (load) {
            // Read into a list of its own first, so that a file without one
            // readable swatch changes nothing, even when replacing.
            ColorSwatches read;
            std::string errors;
            read.load(path, false, errors);
            if (read.empty()) {
                QMessageBox box(QMessageBox::Warning, appName() + tr(": Import Colour Swatches"),
                                tr("No colour swatch could be read from \"%1\".")
                                    .arg(QString::fromStdString(path)),
                                QMessageBox::Ok, nullptr);
                if (!errors.empty())
                    box.setInformativeText(QString::fromStdString(errors));
                runBox(box);
            } else {
                if (!append)
                    swatches->clear();
                // Copies the shared pointers, so the swatches outlive the temporary list. An
                // append puts them after the existing ones in file order.
                swatches->insert(swatches->end(), read.begin(), read.end());
            }
        }
    }
    updateUI();
}

// Writes the whole library to the chosen file. The library is not changed, so no refresh follows;
// a failed save is reported in a box.
void QColorSwatchPaletteWidget::setExportPreset() {
    ColorSwatches* swatches = library();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    std::string path;
    if (!swatches || !access ||
        !access->saveFile(PaletteContext::startFolder(kSwatchExportFolderKey).toStdString(), path, swatchFileTypes(),
                          tr("Save Color Swatches File:").toStdString()) ||
        path.empty())
        return;
    // Stored before saving, so the next dialog starts in this folder even when the write fails.
    QSettings().setValue(QLatin1String(kSwatchExportFolderKey), QString::fromStdString(G3D::FilePath::parent(path)));
    if (!swatches->save(path)) {
        QMessageBox box(QMessageBox::Warning, appName() + tr(": Export Colour Swatches"),
                        tr("The colour swatches could not be written to \"%1\".").arg(QString::fromStdString(path)),
                        QMessageBox::Ok, nullptr);
        runBox(box);
    }
}

void QColorSwatchPaletteWidget::setWebPushButton() {
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Colour_Swatches_Downloads")));
}

void QColorSwatchPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    // Makes up for refreshes that updateUI skipped while the palette was hidden; by the time of
    // this event isVisible() is already true.
    updateUI();
}

// Searches from the front and skips null entries. The result is a shared pointer, so the swatch
// stays alive for the caller even if the library drops it.
std::shared_ptr<ColorSwatch> QColorSwatchPaletteWidget::findInLibrary(const std::string& uuid) const {
    if (const ColorSwatches* swatches = library())
        for (const auto& swatch : *swatches)
            if (swatch && swatch->uuid() == uuid)
                return swatch;
    return nullptr;
}

// Call before the drag starts and pair it with endLibraryDrag. The flag is what lets dropOnButton
// accept anything, and the filter routes the buttons' drag events to this palette.
void QColorSwatchPaletteWidget::beginLibraryDrag() {
    m_libraryDrag = true;
    for (QToolButton* button : {m_ui->deleteToolButton, m_ui->addToolButton}) {
        button->setAcceptDrops(true);
        button->installEventFilter(this);
    }
    m_ui->deleteToolButton->setEnabled(true);
}

// Undoes beginLibraryDrag step by step and leaves the delete button disabled, so that it is active
// only during a library drag.
void QColorSwatchPaletteWidget::endLibraryDrag() {
    m_libraryDrag = false;
    for (QToolButton* button : {m_ui->deleteToolButton, m_ui->addToolButton}) {
        button->setAcceptDrops(false);
        button->removeEventFilter(this);
    }
    m_ui->deleteToolButton->setEnabled(false);
}

bool QColorSwatchPaletteWidget::dropOnButton(QToolButton* button, const QMimeData* data, const QObject* source) {
    ColorDragPayload::Swatch dropped;
    // The conditions below are tested before the payload is read, so a drop outside a library drag
    // or on another button is refused without looking at its data.
    ColorSwatches* swatches = library();
    if (!m_libraryDrag || !swatches || (button != m_ui->deleteToolButton && button != m_ui->addToolButton) ||
        !ColorDragPayload::read(data, source, dropped))
        return false;
    // The dropped swatch is looked up by uuid. A colour whose uuid is not in the library finds no
    // match and is refused, even while a library drag runs.
    auto found = std::find_if(swatches->begin(), swatches->end(), [&](const std::shared_ptr<ColorSwatch>& s) {
        return s && s->uuid() == dropped.uuid;
    });
    if (found == swatches->end())
        return false;
    // Erasing removes one entry even if copies with the same uuid exist. When adding, the copy is
    // built before push_back can reallocate the list, so the iterator is still valid when it is
    // read.
    if (button == m_ui->deleteToolButton)
        swatches->erase(found);
    else
        swatches->push_back(std::make_shared<ColorSwatch>(**found));
    PaletteContext::notifyToolsChanged();
    return true;
}

// Handles only the add and the delete button and passes other objects on to the base class. The
// shared drag filter does the event handling; the callback turns dropOnButton's answer into its
// result codes.
bool QColorSwatchPaletteWidget::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button || (button != m_ui->addToolButton && button != m_ui->deleteToolButton))
        return QPaletteWidget::eventFilter(watched, event);
    return buttonDragFilter(button, watched, event, ColorDragPayload::accepts,
                            [this, button](const QMimeData* data, const QObject* source) {
                                return dropOnButton(button, data, source) ? ButtonDropDone : ButtonDropRefused;
                            });
}

// Finds the cell under the pointer and prepares it for either outcome: mouseMoveEvent may turn it
// into a drag, mouseReleaseEvent into a colour choice.
void QColorSwatchPaletteWidget::mousePressEvent(QMouseEvent* event) {
    if (!isVisible())
        return;
    setFocus(Qt::OtherFocusReason);
    // Forgets the previous press. If no cell is hit the pointer stays null, and both the move and
    // the release handler test it before acting.
    m_pressedSwatchWidget.reset();
    QSwatchGridWidget* grid = m_library->grid();
    const int offset = m_library->scrollBar()->value();
    // Brings the grid in line with the bar before hit-testing, so that the cells tested are the
    // cells drawn.
    grid->setScrollOffset(offset);
    grid->update();
    const ColorSwatches* swatches = library();
    if (!swatches || swatches->empty())
        return;
    // The event's own position is relative to this palette and the cells are relative to the grid,
    // so both are compared in screen coordinates.
    const QPoint at = event->globalPosition().toPoint();
    const int columns = QSwatchGridWidget::columnsFor(grid->width());
    const int rows = QSwatchGridWidget::rowsFor(swatches->size(), columns);
    int first = 0, last = -1;
    QSwatchGridWidget::visibleRows(offset, grid->height(), rows, first, last);
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t index = size_t(r) * size_t(columns) + size_t(c);
            if (index >= swatches->size())
                break;
            // Starting 1 pixel in and spanning 14, the hit areas meet without a gap or an overlap:
            // column 1 covers x 15 to 28 and column 2 covers 29 to 42. A point therefore matches
            // one cell at most.
            const QPoint corner = grid->mapToGlobal(QPoint(QSwatchGridWidget::kPitch * c + 1,
                                                           QSwatchGridWidget::kPitch * r + 1 - offset));
            if (!QRect(corner, QSize(QSwatchGridWidget::kPitch, QSwatchGridWidget::kPitch)).contains(at))
                continue;
            const std::shared_ptr<ColorSwatch>& swatch = (*swatches)[index];
            // The painted cells are not widgets, so a hidden one is made to carry the swatch and
            // serve as the source if a drag follows.
            auto widget = std::make_shared<QColorSwatchWidget>(grid, swatch, 14, 14, 0);
            widget->hide();
            m_pressedCells[swatch->uuid()] = widget;
            m_pressed = true;
            m_pressPosition = at;
            m_pressedSwatchWidget = widget;
        }
    }
    QWidget::mousePressEvent(event);
}

void QColorSwatchPaletteWidget::mouseMoveEvent(QMouseEvent* event) {
    // The distance test keeps a slight movement during a click from starting a drag.
    if (m_pressed && m_pressedSwatchWidget &&
        QColorSwatchPointerState::beyondDragDistance(m_pressPosition, event->globalPosition().toPoint()) &&
        m_pressedSwatchWidget->swatch()) {
        // Set before the drag runs, so that a release arriving later is not taken for a click.
        m_dragging = true;
        // Held for the drag: a drop may refresh the palette, which empties
        // the pressed-cell map.
        const std::shared_ptr<QColorSwatchWidget> source = m_pressedSwatchWidget;
        // The buttons accept drops only between these two calls, so the drag has to run inside
        // them.
        beginLibraryDrag();
        QColorSwatchPointerState::runDrag(source.get(), 14, this);
        endLibraryDrag();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

// A press and release on a cell without a drag makes its colour the tool colour; otherwise only
// the press state is reset and the base class gets the event.
void QColorSwatchPaletteWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed && !m_dragging && m_pressedSwatchWidget) {
        logStream() << "Click Color " << std::endl;
        // Looked up again by uuid because the library may have changed since the press. A swatch
        // that is gone selects nothing and falls through to the reset below.
        if (std::shared_ptr<ColorSwatch> found = findInLibrary(m_pressedSwatchWidget->swatch()->uuid())) {
            if (CanvasToolsSettings* tools = applicationToolSettings())
                tools->setCurrentToolColorRGB(found->color());
            // This may refresh the palette and empty the pressed-cell map; the colour has been
            // applied by then.
            PaletteContext::notifyToolsChanged();
            m_pressed = false;
            m_dragging = false;
            return;
        }
    }
    m_pressed = false;
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
