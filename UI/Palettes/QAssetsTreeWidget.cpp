/*
 * Handles drag and drop for the asset tree: entries are dragged out through the palette, and
 * panels or layers dropped on a row become files on disk. A press records a position, and a move
 * far enough from it hands copies of the selected entries to the palette, which runs the drag. For
 * an incoming drag, entering prepares the overlay, each move works out m_targetKey anew, and the
 * drop writes into the folder that targetFolder() derives from the last key, so the three steps
 * depend on that order. An empty key stands for the open project's own asset folder. A finished
 * export asks the palette to update itself from the disk's new state.
 */
#include "UI/Palettes/QAssetsTreeWidget.h"

#include "Core/AssetEntry.h"
#include "Core/Log.h"
#include "App/App/Application.h"
#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/PSD.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/Palettes/LayersDragPayload.h"
#include "UI/Palettes/PanelDragPayload.h"
#include "UI/Palettes/QAssetsPaletteWidget.h"
#include "UI/Palettes/QTreeDropOverlay.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/CanvasAssetsPayload.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace {
// Whole global pixels the pointer moves from the press before a drag starts.
constexpr double kAssetDragDistance = 8.0;
} // namespace

namespace {

// One sheet serves both bars, hence the paired vertical and horizontal selectors. The arrows and
// line buttons are given zero size, which leaves just the handle on a flat background.
const char* const kAssetsScrollBarStyle =
    "QScrollBar:vertical, QScrollBar:horizontal { border: none; background: #222222; width: 15px; "
    "height: 15px; margin: 0px; }"
    "QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: #444444; min-width: 5px; "
    "min-height: 5px; border-radius: 5px; margin: 2px; }"
    "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::up-arrow, QScrollBar::down-arrow, "
    "QScrollBar::left-arrow, QScrollBar::right-arrow { border: none; width: 0px; height: 0px; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

void critical(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, nullptr);
    g_customApplication->runMessageBox(box);
}

QString quotedText(const std::string& text) { return "\"" + QString::fromStdString(text) + "\""; }

// Looks an entry up by the full path that a tree item keeps as its key. An empty key, a missing
// application and an unknown path all give null, so callers have one case to test.
std::shared_ptr<AssetEntry> assetOf(const std::string& key)
{
    if (key.empty() || !g_customApplication)
        return nullptr;
    const auto& assets = g_customApplication->assets();
    const auto found = assets.find(key);
    return found == assets.end() ? nullptr : found->second;
}

// A name read from a panel (it may come from an imported edit) as one legal
// file name, room left for the extension.
std::string legalName(const std::string& name, const char* extension)
{
    // The limit is in bytes and the extension's length comes off it first: for ".png" the name may
    // take four bytes less than kMaxPanelFileNameBytes, so name and extension together stay within
    // it.
    return G3D::FilePath::makeLegalFilename(
        name, ProjectPanelManager::kMaxPanelFileNameBytes - std::char_traits<char>::length(extension));
}

} // namespace

QAssetsTreeWidget::QAssetsTreeWidget(QWidget* parent, QAssetsPaletteWidget* palette)
    : QTreeWidget(parent), m_palette(palette)
{
    // The view is drag enabled, yet its built-in drag gets no data because mimeData() returns
    // null. Outgoing drags come from mouseMoveEvent() instead.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    verticalScrollBar()->setStyleSheet(QLatin1String(kAssetsScrollBarStyle));
    horizontalScrollBar()->setStyleSheet(QLatin1String(kAssetsScrollBarStyle));
}

// Gives each draggable kind its own format, so a drop target can tell from the format alone what
// is coming. Libraries and types without a case get a null string, which callers must treat as not
// draggable alone.
QString QAssetsTreeWidget::singleAssetMimeType(int type)
{
    switch (type) {
    case AssetEntryTypeGroup: return QStringLiteral("application/x-quarvel-asset-group");
    case AssetEntryTypePanel: return QStringLiteral("application/x-quarvel-asset-panel");
    case AssetEntryTypeImage: return QStringLiteral("application/x-quarvel-asset-image");
    case AssetEntryTypeLayeredImage: return QStringLiteral("application/x-quarvel-asset-layeredimage");
    case AssetEntryTypeGeometry: return QStringLiteral("application/x-quarvel-asset-geometry");
    case AssetEntryTypeAudio: return QStringLiteral("application/x-quarvel-asset-audio");
    default: return QString();
    }
}

// Takes copies rather than the shared entries, so a drag works on the state at its start even if
// the entries change while it runs. Items whose key is no longer known are left out, so the result
// can be shorter than the selection.
std::vector<std::shared_ptr<AssetEntry>> QAssetsTreeWidget::selectedEntryCopies() const
{
    std::vector<std::shared_ptr<AssetEntry>> copies;
    for (QTreeWidgetItem* item : selectedItems())
        if (const std::shared_ptr<AssetEntry> entry = m_palette ? m_palette->entryOf(item) : nullptr)
            copies.push_back(std::make_shared<AssetEntry>(*entry));
    return copies;
}

// Mirrors the split in mouseMoveEvent(): exactly one selected item gives the format of its type,
// any other number, zero included, gives the list format. The result is null when the single item
// has no entry, or when assetMimeData() has no format for it.
QMimeData* QAssetsTreeWidget::selectionMimeData() const
{
    const QList<QTreeWidgetItem*> selection = selectedItems();
    if (selection.size() == 1) {
        const std::shared_ptr<AssetEntry> entry = m_palette ? m_palette->entryOf(selection.front()) : nullptr;
        if (!entry)
            return nullptr;
        const AssetEntry copy(*entry);
        return QAssetsPaletteWidget::assetMimeData(copy, copy.filePath);
    }
    return QAssetsPaletteWidget::assetsMimeData(selectedEntryCopies());
}

void QAssetsTreeWidget::mousePressEvent(QMouseEvent* event)
{
    // The press is kept in global coordinates, as the move handler compares it with a global
    // position too; mixing in widget coordinates would make the distance meaningless.
    if (isVisible()) {
        m_pressed = true;
        m_pressPosition = event->globalPosition().toPoint();
    }
    // The row is selected before the base class sees the press, so the selection is already
    // settled when a later move asks what to drag.
    QtUtils::selectPressedRow(*this, *event);
    QTreeWidget::mousePressEvent(event);
}

// Measures the straight-line distance, and the limit itself does not count as beyond. A move of
// (5, 6) is about 7.8 and (8, 0) is exactly 8, so neither starts a drag; (6, 6) is about 8.5 and
// does.
bool QAssetsTreeWidget::beyondDragDistance(const QPoint& press, const QPoint& now)
{
    const QPoint moved = now - press;
    return std::sqrt(float(moved.x()) * float(moved.x()) + float(moved.y()) * float(moved.y())) >
           float(kAssetDragDistance);
}

void QAssetsTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Until there is a press, a current item and enough distance, the move is an ordinary one for
    // the base class.
    if (!m_pressed || !currentItem() || !m_palette ||
        !beyondDragDistance(m_pressPosition, event->globalPosition().toPoint())) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    if (selectedItems().size() == 1) {
        const std::shared_ptr<AssetEntry> entry = m_palette->entryOf(currentItem());
        if (!entry)
            return;
        // The key is read from the copy, so the entry and the key passed to the drag agree
        // whatever happens to the original meanwhile. The call returns only when the drag has
        // ended.
        auto copy = std::make_shared<AssetEntry>(*entry);
        m_palette->dragAsset(copy, copy->filePath);
        return;
    }
    std::vector<std::shared_ptr<AssetEntry>> copies = selectedEntryCopies();
    m_palette->dragAssets(copies);
    QTreeWidget::mouseMoveEvent(event);
}

void QAssetsTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QTreeWidget::mouseReleaseEvent(event);
}

// The empty body keeps the base class from acting on keys, so arrow navigation and type-to-find do
// not work in this tree. The event stays accepted, so it does not travel on to the parent widget.
void QAssetsTreeWidget::keyPressEvent(QKeyEvent*) {}

// Qt's item view asks this for data when it wants to start a drag of its own, and gives up on
// null. Returning real data here would let a second kind of drag compete with the one the palette
// runs.
QMimeData* QAssetsTreeWidget::mimeData(const QList<QTreeWidgetItem*>&) const
{
    logStream() << "AmimeData\n";
    return nullptr;
}

// ---------------------------------------------------------------- drops

bool QAssetsTreeWidget::acceptsDrop(const QMimeData* data, const QObject* source)
{
    // Panel and layer uuids mean something only inside this application.
    return data && source &&
           (data->hasFormat(QLatin1String(LayersDragPayload::kMimeType)) ||
            data->hasFormat(QLatin1String(PanelDragPayload::kPanelsMimeType)));
}

// Turns the target key of the last drag move into a folder path. A known entry gives its own path
// without the trailing slash, so "/lib/Trees/" becomes "/lib/Trees" and callers can append "/" and
// a name. Without a known entry it falls back to the asset folder beside the project file, and
// without a project to an empty string, which both exports refuse.
std::string QAssetsTreeWidget::targetFolder() const
{
    if (const std::shared_ptr<AssetEntry> entry = assetOf(m_targetKey)) {
        // The entry's path is read under its mutex, as the entry is shared with the application;
        // the lock ends with the return.
        std::lock_guard<std::mutex> lock(entry->mutex);
        return G3D::FilePath::removeTrailingSlash(entry->filePath);
    }
    const Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!project)
        return std::string();
    return G3D::FilePath::parent(project->currentFilePath()) + project->localAssetsFilePath();
}

// Takes the rectangle in viewport coordinates, as visualItemRect() gives them. The frame flag is
// set for the whole view and cleared for a single row.
void QAssetsTreeWidget::placeOverlay(const QRect& rect, bool frame)
{
    if (!m_overlay)
        return;
    m_overlay->setGeometry(rect);
    m_overlay->frameMode = frame;
}

void QAssetsTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (dragEnterWith(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool QAssetsTreeWidget::dragEnterWith(const QMimeData* data, const QObject* source)
{
    logStream() << "AdragEnterEvent\n";
    if (!acceptsDrop(data, source))
        return false;
    // Made on the first accepted enter and reused by later drags. dragMoveAt() refuses to work
    // without it, so an accepted enter has to come first.
    if (!m_overlay)
        m_overlay = new Overlay(viewport());
    // Forgetting the last hovered row makes the first move of this drag count as a change of row.
    m_hoveredKey.clear();
    return true;
}

void QAssetsTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (dragMoveAt(event->mimeData(), event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Decides from the row under the pointer where a drop would land, and shows it with the overlay. A
// library or folder is its own target; another entry stands for the folder that holds it, so
// hovering a file inside "Trees" outlines the "Trees" row. Empty space, or an entry directly under
// the root, marks the whole view and leaves the key empty.
bool QAssetsTreeWidget::dragMoveAt(const QMimeData* data, const QObject* source, const QPoint& position)
{
    logStream() << "AdragMoveEvent\n";
    // Cleared before anything can return, so a move that finds no folder cannot leave the previous
    // row's folder as the target of the drop.
    m_targetKey.clear();
    if (!acceptsDrop(data, source) || !m_overlay)
        return false;
    QTreeWidgetItem* item = itemAt(position);
    if (!item) {
        placeOverlay(viewport()->rect(), true);
        if (!m_hoveredKey.empty()) {
            m_overlay->hide();
            m_hoveredKey.clear();
        }
    } else {
        const std::string key = item->data(0, Qt::UserRole).toString().toStdString();
        if (const std::shared_ptr<AssetEntry> entry = assetOf(key)) {
            AssetEntryType type;
            std::shared_ptr<AssetEntry> parent;
            {
                // Type and parent are copied out under the lock and used after it is released, so
                // the mutex is not held during the geometry and overlay calls. The parent is a
                // weak reference and may come back null.
                std::lock_guard<std::mutex> lock(entry->mutex);
                type = entry->type;
                parent = entry->parent.lock();
            }
            const QRect row = visualItemRect(item);
            // A folder takes the drop only while the pointer is inside its item rectangle.
            // Elsewhere on the same line, such as the indent to its left, the next branch picks
            // its parent folder.
            if ((type == AssetEntryTypeLibrary || type == AssetEntryTypeGroup) && row.contains(position)) {
                placeOverlay(row.adjusted(2, 2, -2, -2), false);
                m_targetKey = key;
            } else if (parent && parent != g_customApplication->assetRoot() && item->parent()) {
                placeOverlay(visualItemRect(item->parent()).adjusted(2, 2, -2, 0), false);
                m_targetKey = item->parent()->data(0, Qt::UserRole).toString().toStdString();
            } else {
                logStream() << "Root\n";
                placeOverlay(viewport()->rect(), true);
            }
            // A change of row hides the overlay first, and the show() at the end brings it back at
            // its new place. Moves within one row leave it visible throughout.
            if (key != m_hoveredKey) {
                m_overlay->hide();
                m_hoveredKey = key;
            }
        }
    }
    m_overlay->show();
    return true;
}

void QAssetsTreeWidget::dragLeaveEvent(QDragLeaveEvent*)
{
    logStream() << "AdragLeaveEvent\n";
    if (m_overlay)
        m_overlay->hide();
}

void QAssetsTreeWidget::dropEvent(QDropEvent* event)
{
    // The dragging view must never take the drop for a completed move.
    event->setDropAction(Qt::IgnoreAction);
    // Plain accept() is needed here: acceptProposedAction() would put the proposed action back in
    // place of the IgnoreAction just set.
    event->accept();
    dropWith(event->mimeData(), event->source());
}

// Uses the target left by the last dragMoveAt(); the position of the drop itself is not looked at
// again.
void QAssetsTreeWidget::dropWith(const QMimeData* data, const QObject* source)
{
    logStream() << "AdropEvent " << m_targetKey << "\n";
    // The overlay is reset before the format check and before any export dialog opens, so it
    // vanishes for refused drops as well.
    if (m_overlay) {
        m_overlay->setGeometry(QRect());
        m_overlay->frameMode = false;
        m_overlay->hide();
    }
    if (!acceptsDrop(data, source))
        return;
    // Panels are tried first. When the payload flags no panel, control falls through to the layers
    // format, which the same data may also carry.
    if (data->hasFormat(QLatin1String(PanelDragPayload::kPanelsMimeType))) {
        const std::vector<std::string> uuids =
            PanelDragPayload::flaggedUuids(data->data(QLatin1String(PanelDragPayload::kPanelsMimeType)));
        if (!uuids.empty()) {
            exportPanels(uuids);
            return;
        }
    }
    if (data->hasFormat(QLatin1String(LayersDragPayload::kMimeType)))
        exportLayers(data->data(QLatin1String(LayersDragPayload::kMimeType)));
}

// Saves each panel as a file in the target folder. A single panel asks for a file name, and an
// existing file ends the export; several panels use their own names, and one whose file exists is
// noted and passed over while the rest go on. Nothing is overwritten in either case.
void QAssetsTreeWidget::exportPanels(const std::vector<std::string>& uuids)
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    const std::string folder = targetFolder();
    if (!project || !manager || folder.empty() || !QFileInfo(QString::fromStdString(folder)).isDir()) {
        critical(tr("Error"), "Destination Asset Directory not found " + quotedText(folder) + ".\n");
        return;
    }
    const ApplicationPreferences* prefs = g_customApplication->preferences();
    const bool validate = prefs && prefs->validateSavedFiles();
    std::string errors;
    for (const std::string& uuid : uuids) {
        std::shared_ptr<::Panel> panel = project->panel(uuid);
        QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
        if (!panel || !workspace)
            continue;
        // The name may come from an imported edit: the file stays inside the
        // library whatever it holds.
        const std::string name = legalName(panel->name(), ProjectPanelManager::kPanelFileExtension);
        std::string path = folder + "/";
        if (uuids.size() == 1) {
            QString typed;
            if (!m_palette || !m_palette->askName(QStringLiteral("New Panel file name: "), QString::fromStdString(name),
                                                  typed) ||
                typed.isEmpty())
                return;
            // Typed text does not pass through legalName(), so it is checked here before it is
            // joined to the folder. A name that is not a single path component is refused rather
            // than altered.
            if (!G3D::FilePath::isSingleName(typed.toStdString())) {
                m_palette->refuseName(tr("Export Panel"), tr("\"%1\" is not a file name.").arg(typed));
                return;
            }
            path += typed.toStdString() + ProjectPanelManager::kPanelFileExtension;
            if (QFileInfo::exists(QString::fromStdString(path))) {
                critical(tr("Error"), "Filename already exists " + quotedText(path) + ".");
                return;
            }
        } else {
            path += name + ProjectPanelManager::kPanelFileExtension;
            if (QFileInfo::exists(QString::fromStdString(path))) {
                errors += "File already exists: \"" + panel->name() + "\"\n";
                continue;
            }
        }
        std::string loadErrors;
        // Loading happens while the panel still carries its project path; the path is swapped only
        // afterwards. Load errors are collected and do not stop the save.
        manager->loadPanel(uuid, true, true, loadErrors);
        errors += loadErrors;
        // savePanel() is given no path of its own, so the panel's current path is pointed at the
        // library file for the duration of the save. Both path and changed flag are remembered
        // here, because each way out below must put them back; otherwise the project's panel would
        // go on living in the library.
        const std::string oldPath = panel->currentFilePath();
        const bool wasChanged = panel->changedSinceSave();
        panel->setCurrentFilePath(path);
        panel->setChangedSinceSave(true);
        FileAccessUtils* access = g_customApplication->fileAccess();
        if (access && !access->allowFolder(G3D::FilePath::removeTrailingSlash(
                                               G3D::FilePath::parent(project->currentFilePath())),
                                           "", false)) {
            panel->setCurrentFilePath(oldPath);
            panel->setChangedSinceSave(wasChanged);
            return;
        }
        std::string saveErrors;
        manager->savePanel(panel, validate, true, saveErrors);
        if (!saveErrors.empty())
            errors += saveErrors + "\n";
        // The panel stays where it was in the project, as saved or unsaved
        // as it was.
        panel->setCurrentFilePath(oldPath);
        panel->setChangedSinceSave(wasChanged);
    }
    if (m_palette)
        m_palette->updateUI();
    // Messages from all panels are gathered in one string and shown once after the update, instead
    // of one box per panel.
    if (!errors.empty())
        if (QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget())
            workspace->showMsgBox(WorkspaceMsgBoxWarning,
                                  (g_customApplication->appName() + ": Exporting Panels").toStdString(),
                                  "Export Panels:", errors, "Errors occurred during exporting Panels to Library:");
}

// Writes the dropped layers as one image: a single layer as a PNG, several as a PSD that keeps
// them separate. The file name is asked for, and an existing file is never replaced.
void QAssetsTreeWidget::exportLayers(const QByteArray& payload)
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    std::vector<LayersDragPayload::Entry> entries;
    std::deque<std::shared_ptr<Layer>> layers;
    if (project && LayersDragPayload::read(payload, entries)) {
        for (const LayersDragPayload::Entry& entry : entries) {
            if (!entry.selected)
                continue;
            const std::shared_ptr<::Panel> panel = project->panel(entry.panelUuid);
            Canvas* canvas = panel ? panel->canvas(true) : nullptr;
            // Adding at the front reverses the payload's order: selected entries A, B, C end up as
            // C, B, A, and the PSD's root receives them in that sequence. Layers that can no
            // longer be found are dropped.
            if (const std::shared_ptr<Layer> layer = canvas ? canvas->getLayer(entry.layerUuid) : nullptr)
                layers.push_front(layer);
        }
    }
    // One message covers a missing project, an unreadable payload, and a payload with no selected
    // layer that still exists.
    if (layers.empty()) {
        critical(tr("Error"), QStringLiteral("No Valid Layers to Export."));
        return;
    }
    const bool single = layers.size() == 1;
    const char* extension = single ? ".png" : ".psd";
    const std::string defaultName = single ? legalName(layers.front()->label(), extension) : "Exported Layers";
    const std::string folder = targetFolder();
    if (folder.empty() || !QFileInfo(QString::fromStdString(folder)).isDir()) {
        critical(g_customApplication->appName() + ": Error", "Asset Directory not found " + quotedText(folder) + ".");
        return;
    }
    QString typed;
    if (!m_palette ||
        !m_palette->askName(QStringLiteral("New Image file name:  "), QString::fromStdString(defaultName), typed) ||
        typed.isEmpty())
        return;
    if (!G3D::FilePath::isSingleName(typed.toStdString())) {
        m_palette->refuseName(tr("Export Layers"), tr("\"%1\" is not a file name.").arg(typed));
        return;
    }
    const std::string path = folder + "/" + typed.toStdString() + extension;
    if (QFileInfo::exists(QString::fromStdString(path))) {
        critical(tr("Error"), "Filename alread exists " + quotedText(path) + ".");
        return;
    }
    if (single) {
        // A safe save: a failed write leaves no file.
        if (!layers.front()->saveImage(path, true))
            critical(tr("Error"), "PNG file save error: " + quotedText(path) + ".");
    } else {
        // The canvas is as large as the union of the layers' boxes. Boxes from (10, 20) to (110,
        // 70) and from (50, 0) to (90, 40) merge to (10, 0) to (110, 70), giving a 100 by 70
        // canvas.
        G3D::Rect2D box = G3D::Rect2D::empty();
        for (const std::shared_ptr<Layer>& layer : layers)
            box.merge(layer->boundingBox());
        Canvas canvas(int(box.width()), int(box.height()));
        const std::shared_ptr<Layer> root = canvas.getRootLayerGroup();
        // Removes whatever children the new canvas has under its root, so the file holds just the
        // exported layers.
        root->children().clear();
        // Shifts the union's corner to the canvas origin. With the boxes above the offset is (-10,
        // 0), which brings the leftmost layer to x = 0 and keeps the layers' positions relative to
        // each other.
        const G3D::Vector2 offset(-box.x0(), -box.y0());
        for (const std::shared_ptr<Layer>& layer : layers) {
            // The move and the new parent are applied to a copy, since the original still belongs
            // to its panel in the project and must keep its place there.
            auto copy = std::make_shared<Layer>(*layer, false, false);
            if (offset.x != 0.0f || offset.y != 0.0f)
                copy->translate(offset, false);
            copy->setParent(root);
            root->children().push_back(copy);
        }
        // Has to follow the loop, as the order is derived from the finished hierarchy.
        canvas.updateLayersOrderFromHierarchy();
        PSD::Settings settings;
        settings.backgroundLayer = false;
        const G3D::Color3& background = project->settings()->canvasBackgroundColor();
        // Scales a component from the 0 to 1 range to a byte, and the cast drops the fraction: 0.5
        // gives 127.5 and is stored as 127.
        settings.backgroundRed = G3D::uint8(background.r * 255.0f);
        settings.backgroundGreen = G3D::uint8(background.g * 255.0f);
        settings.backgroundBlue = G3D::uint8(background.b * 255.0f);
        settings.cropLayers = false;
        std::string errors;
        if (!PSD().save(path, errors, &canvas, settings))
            critical(tr("Error"), "PSD file save error: " + quotedText(errors) + ".");
    }
    if (m_palette)
        m_palette->updateUI();
}
