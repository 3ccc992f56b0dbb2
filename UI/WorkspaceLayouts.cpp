/*
 * Holds the built-in workspace layouts as tables and turns layouts into settings keys and back.
 * Palette windows travel as PaletteWindowRecord values: built from the table or read from a group,
 * and written one subgroup per window. Numbers read from a store are clamped on the way in, and
 * separate functions then test them against the screens' available areas. The main window's
 * defaults follow one path: an available area gives a frame, the frame's size gives the splitter
 * sizes, and writeDefaultWorkspace() stores both. Nothing here touches a live window.
 */
#include "UI/WorkspaceLayouts.h"

#include "UI/SettingsExchange.h"

#include <algorithm>

namespace WorkspaceLayouts {

namespace {

// Clamps to plus or minus 1048576, so 5000000 becomes 1048576. The sum of two such values is at
// most 2097152, well inside an int.
int coordinate(int value) { return std::clamp(value, -kMaxLayoutCoordinate, kMaxLayoutCoordinate); }

// These ids are also path segments of the stored keys, as in UI/Canvas/workspace/; changing one
// cuts a layout off from what is already stored under it.
const char* const kThumbnailing = "Thumbnailing";
const char* const kCanvas = "Canvas";
const char* const kStage = "Stage";
const char* const kEdit = "Edit";

// One window of one layout. Its pages must not be empty, because builtInPaletteWindows() takes the
// first as the current page.
struct BuiltInWindow {
    const char* layout;
    const char* uuid;
    std::vector<const char*> pages;
    QPoint position;
    QSize size;
};

// Rows of one layout in the order they are written. The Thumbnailing panel
// control window's id is not a well-formed uuid (two letters too many); it is
// an opaque key like the others and must stay as it is to match stored files.
const std::vector<BuiltInWindow>& builtInWindows() {
    // A uuid may occur under more than one layout, as Thumbnailing and Canvas show. It needs to be
    // unique only within a layout, since each layout has its own group.
    static const std::vector<BuiltInWindow> rows = {
        {kThumbnailing, "{7c2d54b5-e00d-4668-b20c-50c5f56f5ce1}", {"Colour Picker", "Colour Swatches"}, {0, 356}, {237, 397}},
        {kThumbnailing, "{811943d9-1baa-47a1-b0cf-54f8f9ca3625}", {"Canvas Layers", "Panel Information"}, {0, 710}, {237, 312}},
        {kThumbnailing, "{thdcd16856-09b8-4d0e-a7f3-1dffa64b4a51}", {"Panel Control"}, {0, 0}, {1050, 28}},
        {kThumbnailing, "{fcce9e4c-042e-47c2-a44e-0c17d8ca532c}", {"Canvas Tools"}, {0, 0}, {237, 354}},
        {kCanvas, "{7c2d54b5-e00d-4668-b20c-50c5f56f5ce1}", {"Colour Picker", "Colour Swatches"}, {0, 356}, {237, 397}},
        {kCanvas, "{811943d9-1baa-47a1-b0cf-54f8f9ca3625}", {"Canvas Layers", "Panel Information"}, {0, 710}, {237, 312}},
        {kCanvas, "{dcd16856-09b8-4d0e-a7f3-1dffa64b4a51}", {"Panel Timeline"}, {0, 0}, {1050, 190}},
        {kCanvas, "{fcce9e4c-042e-47c2-a44e-0c17d8ca532c}", {"Canvas Tools"}, {0, 0}, {237, 354}},
        {kStage, "{0189cd6f-c7d9-4997-86ed-aebb3393f6aa}", {"Panel Timeline"}, {0, 0}, {1050, 190}},
        {kStage, "{1872ff12-e9e7-48d4-b932-5cf944d2223d}", {"Stage Objects", "Stage Materials"}, {0, 244}, {237, 329}},
        {kStage, "{6ae6da8f-6c4a-4863-8ab9-75eee0c6c93b}", {"Stage Object Attributes", "Stage Material Attributes"}, {0, 575}, {237, 152}},
        {kStage, "{7b50d79c-2f4e-4448-a27a-acb768aa99b0}", {"Stage Tools"}, {0, 0}, {237, 242}},
        {kEdit, "{57ed0d33-0f6a-49b8-a2e0-597034a8b342}", {"Panel Information"}, {0, 263}, {239, 362}},
        {kEdit, "{dac9571b-5d54-4bc3-8aeb-c165a0dfd560}", {"Asset Libraries"}, {0, 0}, {590, 625}},
        {kEdit, "{b99d7fe6-0ba1-4315-99ac-97dddb7c0291}", {"Clip Information"}, {0, 0}, {239, 263}},
        {kEdit, "{da970ecb-64b7-4750-baca-83d968f03df7}", {"Panel Timeline"}, {0, 0}, {1918, 500}},
    };
    return rows;
}

// For "Canvas" and "workspace" this gives "UI/Canvas/workspace/", a full path to be opened with no
// other group open.
QString uiGroup(const std::string& id, const char* area) {
    return QStringLiteral("UI/") + QString::fromStdString(id) + QLatin1Char('/') + QLatin1String(area) +
           QLatin1Char('/');
}

// Shared by the writer and the reader below. QSettings numbers array entries from 1 in the store,
// so the first page is kept as Pages/1/page.
const QString kPages = QStringLiteral("Pages");
const QString kPage = QStringLiteral("page");

} // namespace

const std::vector<std::string>& builtInIds() {
    static const std::vector<std::string> ids = {kThumbnailing, kCanvas, kStage, kEdit};
    return ids;
}

QString commonPaletteWindowsGroup() { return QStringLiteral("UI/common/PaletteWindows/"); }

QString paletteWindowsGroup(const std::string& id) { return uiGroup(id, "PaletteWindows"); }

std::vector<PaletteWindowRecord> builtInPaletteWindows(const std::string& id) {
    std::vector<PaletteWindowRecord> records;
    for (const BuiltInWindow& row : builtInWindows()) {
        // Compares the text, as id is a std::string. An id that is in no row falls through to an
        // empty result.
        if (id != row.layout)
            continue;
        PaletteWindowRecord r;
        r.uuid = QLatin1String(row.uuid);
        for (const char* page : row.pages)
            r.pages << QLatin1String(page);
        r.currentPage = r.pages.front();
        r.position = row.position;
        r.size = row.size;
        // Marks both values as present, so that they count as stored ones rather than as gaps to
        // be filled from the live window.
        r.hasPosition = r.hasSize = true;
        r.docked = true;
        r.collapsed = false;
        // Only Edit stores the key. For the other three layouts it is left out, and
        // readPaletteWindows() reads an absent key as false, the same value.
        r.writeCollapsed = id == kEdit;
        records.push_back(r);
    }
    return records;
}

// Writes relative to whatever group the caller has open, normally a layout's palette windows
// group. Nothing is removed first, so a "collapsed" key that is not written here keeps any earlier
// value.
void writePaletteWindow(QSettings& settings, const PaletteWindowRecord& record) {
    settings.beginGroup(record.uuid);
    settings.setValue(QStringLiteral("currentPage"), record.currentPage);
    // Giving the size up front stores it even for an empty list, where the loop would write no
    // entry at all.
    settings.beginWriteArray(kPages, int(record.pages.size()));
    for (int i = 0; i < record.pages.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kPage, record.pages[i]);
    }
    settings.endArray();
    settings.setValue(QStringLiteral("position"), record.position);
    settings.setValue(QStringLiteral("size"), record.size);
    if (record.writeCollapsed)
        settings.setValue(QStringLiteral("collapsed"), record.collapsed);
    settings.setValue(QStringLiteral("docked"), record.docked);
    settings.endGroup();
}

// Returns with the settings back in the group the caller had open: each begin here has its end,
// also when a window has no pages.
std::vector<PaletteWindowRecord> readPaletteWindows(QSettings& settings, const QString& group) {
    std::vector<PaletteWindowRecord> records;
    settings.beginGroup(group);
    // The list of subgroups is taken before the loop enters one, because childGroups() answers for
    // the group open at the time.
    const QStringList uuids = settings.childGroups();
    for (const QString& uuid : uuids) {
        settings.beginGroup(uuid);
        PaletteWindowRecord r;
        r.uuid = uuid;
        r.currentPage = settings.value(QStringLiteral("currentPage")).toString();
        const int count = beginBoundedReadArray(settings, kPages);
        for (int i = 0; i < count; ++i) {
            settings.setArrayIndex(i);
            r.pages << settings.value(kPage).toString();
        }
        settings.endArray();
        // Presence is noted apart from the value: an absent position reads as (0, 0), which is
        // also a real one in the built-in table.
        r.hasPosition = settings.contains(QStringLiteral("position"));
        const QPoint position = settings.value(QStringLiteral("position")).toPoint();
        r.position = QPoint(coordinate(position.x()), coordinate(position.y()));
        r.hasSize = settings.contains(QStringLiteral("size"));
        const QSize size = settings.value(QStringLiteral("size")).toSize();
        // An absent size reads as (-1, -1) and is raised to (0, 0) here, so hasSize is what tells
        // a missing size from a stored one.
        r.size = QSize(std::clamp(size.width(), 0, kMaxLayoutCoordinate), std::clamp(size.height(), 0, kMaxLayoutCoordinate));
        r.docked = settings.value(QStringLiteral("docked"), false).toBool();
        r.collapsed = settings.value(QStringLiteral("collapsed"), false).toBool();
        settings.endGroup();
        // writeCollapsed is still at its default, true, so a record read here and written back
        // stores "collapsed" even if the key was absent.
        records.push_back(r);
    }
    settings.endGroup();
    return records;
}

// The pages A, B, A with current A give 2. An empty list gives 0 as well, so check that there are
// pages before using the result as an index.
int currentPageIndex(const QStringList& pages, const QString& current) {
    int index = 0;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i] == current)
            index = i;
    return index;
}

int paletteWindowScreen(const QPoint& position, int width, const std::vector<QRect>& availableAreas) {
    // The inputs are clamped before x + width is formed, so even extreme values cannot overflow
    // the sums below.
    const int x = coordinate(position.x());
    const int y = coordinate(position.y());
    width = std::clamp(width, 0, kMaxLayoutCoordinate);
    const QRect left(QPoint(x, y), QPoint(x + 25, y + 15));
    // Example: x = 1900 and width 237, with screens spanning 0 to 1919 and 1920 to 3839. The left
    // corner reaches 1925 and fits on neither, while the right one covers 2112 to 2137 and fits
    // the second, so the result is 1.
    const QRect right(QPoint(x + width - 25, y), QPoint(x + width, y + 15));
    int found = -1;
    // There is no early exit, so where areas overlap the later screen wins.
    for (std::size_t i = 0; i < availableAreas.size(); ++i)
        if (availableAreas[i].contains(left) || availableAreas[i].contains(right))
            found = int(i);
    return found;
}

// A position that passes is returned as given, without clamping. On a single 1920 x 1080 screen,
// (5000, 100) becomes (200, 200).
QPoint paletteWindowOnScreen(const QPoint& position, int width, const std::vector<QRect>& availableAreas) {
    return paletteWindowScreen(position, width, availableAreas) < 0 ? QPoint(200, 200) : position;
}

QSize paletteWindowSizeOnScreens(const QSize& size, const std::vector<QRect>& availableAreas) {
    // Starting at 1 keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With no areas the result is 1 x 1.
    int width = 1;
    int height = 1;
    for (const QRect& area : availableAreas) {
        // Each side has its own maximum: screens of 1920 x 1080 and 1080 x 1920 allow up to 1920 x
        // 1920.
        width = std::max(width, area.width());
        height = std::max(height, area.height());
    }
    return QSize(std::clamp(size.width(), 1, width), std::clamp(size.height(), 1, height));
}

QString commonWorkspaceGroup() { return QStringLiteral("UI/common/workspace/"); }

QString workspaceGroup(const std::string& id) { return uiGroup(id, "workspace"); }

// QRect's right() and bottom() are the last pixel inside, hence the + 1 in the widths below. An
// area of 1920 x 1080 at the origin gives left 8, top 8, right 1911 and bottom 1046, a frame of
// 1904 x 1039.
QRect defaultWindowRect(const QRect& availableArea) {
    int left = availableArea.left() + 8;
    int top = availableArea.top() + 8;
    int right = availableArea.right() - 8;
    int bottom = availableArea.bottom() - 33;
    if (right - left + 1 > 1920) {
        const int c = (left + right) / 2;
        // From c - 960 to c + 959 is exactly 1920 pixels. For an area 2560 wide at the origin, c
        // is 1279 and the frame runs from 319 to 2238.
        left = c - 960;
        right = c + 959;
    }
    if (bottom - top + 1 > 1200) {
        const int c = (top + bottom) / 2;
        top = c - 600;
        bottom = c + 599;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool workspaceDefaults(const std::string& id, const QSize& windowSize, WorkspaceDefaults& out) {
    const int w = windowSize.width();
    const int h = windowSize.height();
    struct Row {
        const char* id;
        const char* viewportMode;
        bool prominent;
        bool left, right, top, bottom;
        int horizontal[3];
        int vertical[3];
    };
    // Built on each call because the sizes depend on the window. Each triple adds up to the full
    // width or height: at 1904 x 1039 Edit gets 625, 1059, 220 across and 0, 589, 450 down. Keep
    // that sum when changing a pane.
    const Row rows[] = {
        {kThumbnailing, "Canvas", false, true, false, true, true, {0, w - 220, 220}, {0, h - 30, 30}},
        {kCanvas, "Canvas", false, true, false, true, false, {0, w - 220, 220}, {0, h - 200, 200}},
        {kStage, "Stage", false, true, false, true, false, {0, w - 220, 220}, {0, h - 200, 200}},
        {kEdit, "Canvas", true, false, false, true, false, {625, w - 845, 220}, {0, h - 450, 450}},
    };
    for (const Row& row : rows) {
        if (id != row.id)
            continue;
        out.viewportMode = QLatin1String(row.viewportMode);
        out.paletteDocksHorizontalProminent = row.prominent;
        out.leftWidgetIsCollapsed = row.left;
        out.rightWidgetIsCollapsed = row.right;
        out.topWidgetIsCollapsed = row.top;
        out.bottomWidgetIsCollapsed = row.bottom;
        std::copy(std::begin(row.horizontal), std::end(row.horizontal), out.horizontalSplitterSizes);
        std::copy(std::begin(row.vertical), std::end(row.vertical), out.verticalSplitterSizes);
        return true;
    }
    return false;
}

// The shared geometry is overwritten for any id, so resetting one layout also resets the frame
// that all layouts use while it is shared.
void writeDefaultWorkspace(QSettings& settings, const std::string& id, const QRect& availableArea) {
    const QRect frame = defaultWindowRect(availableArea);

    settings.beginGroup(commonWorkspaceGroup());
    settings.setValue(QStringLiteral("fullScreen"), false);
    settings.setValue(QStringLiteral("position"), frame.topLeft());
    settings.setValue(QStringLiteral("size"), frame.size());
    settings.endGroup();

    // Clears keys left from earlier saves. For a layout the user made the group then stays empty,
    // and loading it falls back to live values for the arrangement and splitters.
    settings.remove(workspaceGroup(id));
    settings.sync();

    WorkspaceDefaults d;
    // The splitter sizes are worked out from the frame just stored, not from the whole screen, so
    // they match the window they will be applied to.
    if (workspaceDefaults(id, frame.size(), d)) {
        settings.beginGroup(workspaceGroup(id));
        settings.setValue(QStringLiteral("viewportMode"), d.viewportMode);
        settings.setValue(QStringLiteral("fullScreen"), false);
        // The layout's own geometry is stored beside the shared one, so a default is there
        // whichever of the two a load reads.
        settings.setValue(QStringLiteral("position"), frame.topLeft());
        settings.setValue(QStringLiteral("size"), frame.size());
        settings.setValue(QStringLiteral("paletteDocksHorizontalProminent"), d.paletteDocksHorizontalProminent);
        settings.setValue(QStringLiteral("leftWidgetIsCollapsed"), d.leftWidgetIsCollapsed);
        settings.setValue(QStringLiteral("rightWidgetIsCollapsed"), d.rightWidgetIsCollapsed);
        settings.setValue(QStringLiteral("topWidgetIsCollapsed"), d.topWidgetIsCollapsed);
        settings.setValue(QStringLiteral("bottomWidgetIsCollapsed"), d.bottomWidgetIsCollapsed);
        for (int i = 0; i < 3; ++i) {
            // These names must equal the prefix plus index that the loading side builds, such as
            // verticalSplitterSize2.
            settings.setValue(QStringLiteral("horizontalSplitterSize%1").arg(i), d.horizontalSplitterSizes[i]);
            settings.setValue(QStringLiteral("verticalSplitterSize%1").arg(i), d.verticalSplitterSizes[i]);
        }
        settings.endGroup();
    }
    settings.sync();
}

} // namespace WorkspaceLayouts
