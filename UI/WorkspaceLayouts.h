#pragma once
// The stored form of a workspace layout, as plain records and functions over
// a settings object: the palette windows of a layout ("UI/" + id +
// "/PaletteWindows/", one subgroup per window uuid), the screen check that
// brings a window lost off every screen back, and the main-window geometry
// and splitter defaults of the built-in layouts ("UI/common/workspace/" and
// "UI/" + id + "/workspace/"). The application object and the workspace
// widget apply them to the live windows.

#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace WorkspaceLayouts {

// The built-in layout ids, in list order.
const std::vector<std::string>& builtInIds();

// ---------------------------------------------------------------- palette windows

QString commonPaletteWindowsGroup();
QString paletteWindowsGroup(const std::string& id);

// One palette window as a layout stores it.
struct PaletteWindowRecord {
    QString uuid;
    QString currentPage;
    // Tab order.
    QStringList pages;
    QPoint position;
    QSize size;
    bool docked = false;
    bool collapsed = false;
    // Whether the stored subgroup held the key; a load keeps the live value
    // of the window otherwise.
    bool hasPosition = false;
    bool hasSize = false;
    // "collapsed" is stored only where the layout says so.
    bool writeCollapsed = true;
};

// The built-in arrangement of a layout, current page first in each window;
// empty for a layout the user made.
std::vector<PaletteWindowRecord> builtInPaletteWindows(const std::string& id);

// Writes the record as the subgroup named by its uuid of the current group.
void writePaletteWindow(QSettings& settings, const PaletteWindowRecord& record);
// Every subgroup of the group, in the order the settings store lists them.
std::vector<PaletteWindowRecord> readPaletteWindows(QSettings& settings, const QString& group);

// The index of the page named current among the pages (the last match), 0
// when none matches.
int currentPageIndex(const QStringList& pages, const QString& current);

// The last screen, in the order given, whose available area wholly holds the
// 25 x 15 square at the window's top-left corner, or else the one at its
// top-right corner (corners included); -1 when none does.
int paletteWindowScreen(const QPoint& position, int width, const std::vector<QRect>& availableAreas);
// The position itself on a matching screen, (200, 200) otherwise. Only the
// tests and the fuzzer call it, to check the screen rule's outcome.
QPoint paletteWindowOnScreen(const QPoint& position, int width, const std::vector<QRect>& availableAreas);
// A stored window size cut to the largest available area, each side at
// least 1: a layout file may hold any size.
QSize paletteWindowSizeOnScreens(const QSize& size, const std::vector<QRect>& availableAreas);

// Window coordinates and sizes read from a layout are cut to this, far
// beyond any screen, so that the sums made from them stay exact.
constexpr int kMaxLayoutCoordinate = 1 << 20;

// ---------------------------------------------------------------- main window and splitters

QString commonWorkspaceGroup();
QString workspaceGroup(const std::string& id);

// The main window's default frame on a screen with this available area:
// 8 pixels in from each side and 33 from the bottom, at most 1920 x 1200
// about its centre.
QRect defaultWindowRect(const QRect& availableArea);

struct WorkspaceDefaults {
    QString viewportMode;
    bool paletteDocksHorizontalProminent = false;
    bool leftWidgetIsCollapsed = true;
    bool rightWidgetIsCollapsed = true;
    bool topWidgetIsCollapsed = true;
    bool bottomWidgetIsCollapsed = true;
    int horizontalSplitterSizes[3] = {0, 0, 0};
    int verticalSplitterSizes[3] = {0, 0, 0};
};

// The defaults of a built-in layout for a window of this size; false (and
// nothing set) for any other id.
bool workspaceDefaults(const std::string& id, const QSize& windowSize, WorkspaceDefaults& out);

// Writes the default window geometry into "UI/common/workspace/", empties
// "UI/" + id + "/workspace/" and, for a built-in id, writes its defaults
// there; the file is written out after each step.
void writeDefaultWorkspace(QSettings& settings, const std::string& id, const QRect& availableArea);

} // namespace WorkspaceLayouts
