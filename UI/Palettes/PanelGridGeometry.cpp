/*
 * Computes positions, sizes, scroll steps, drop zones and selections for panel cells from plain
 * values, keeping no state between calls. The grid layout walks the panels once and writes arrays
 * indexed like the panel list, with -1 marking empty entries. The drop zone search takes cell
 * positions with that same marker, so an index found there is a panel index. The organiser sizes
 * build on one another: cell width, then thumbnail width, then thumbnail height, then cell height.
 */
#include "UI/Palettes/PanelGridGeometry.h"

#include "App/App/ProjectPanelManagerUtils.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PanelGridGeometry {

void GridLayout::clear()
{
    x.clear();
    y.clear();
    groupStart.clear();
    groupTitles.clear();
    groupHeaderY.clear();
    groupKeys.clear();
}

namespace {

// Pads with leading zeros: 7 with padding 3 gives "007". The clamp keeps the text well inside the
// buffer whatever padding the project holds.
std::string formatNumber(int number, int padding)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*d", std::clamp(padding, 0, 16), number);
    return buffer;
}

std::string groupTitle(int grouping, int episode, int scene, int shot, int padding)
{
    const std::string ep = "Episode: '" + formatNumber(episode, padding) + "'";
    const std::string sc = "Scene: '" + formatNumber(scene, padding) + "'";
    const std::string sh = "Shot: '" + formatNumber(shot, padding) + "'";
    switch (grouping) {
    case 1:
        return ep;
    case 2:
        return sc + " " + ep;
    case 3:
        return sh + " " + sc + " " + ep;
    default:
        return std::string();
    }
}

} // namespace

void layoutGrid(const Project& project, const ProjectPanelManagerUtils& utils, int availableWidth, int widgetWidth,
                int widgetHeight, int grouping, GridLayout& out)
{
    const auto& panels = project.panels();
    if (panels.empty())
        return;
    const int pitchX = widgetWidth + kGap;
    const int pitchY = widgetHeight + kGap;
    out.clear();
    out.x.reserve(panels.size());
    out.y.reserve(panels.size());
    out.groupStart.reserve(panels.size());
    // Index of the last column. With 500 available and cells 100 wide the pitch is 110, so 4
    // columns fit and this is 3. Below one pitch it is -1, and the wrap test further down then
    // still places one cell per row.
    const int lastColumn = int(std::floor(float(availableWidth) / float(pitchX))) - 1;
    int column = 0, row = 0, headers = 0, groups = 0;
    bool first = true;
    int prevEpisode = -1, prevScene = -1, prevShot = -1;
    for (const std::shared_ptr<Panel>& panel : panels) {
        // An empty entry takes no cell and leaves the previous numbers alone, so it neither leaves
        // a hole in the grid nor splits a group.
        if (!panel) {
            out.x.push_back(-1);
            out.y.push_back(-1);
            out.groupStart.push_back(-1);
            continue;
        }
        int episode, scene, shot, number;
        utils.getNameNumbering(panel->name(), episode, scene, shot, number);
        bool opens = false;
        // A group opens where the numbers differ from those of the panel before, outer levels
        // included: scene 1 of episode 2 is a new group after scene 1 of episode 1. An episode
        // that comes back later in the list opens a second group.
        switch (grouping) {
        case 1:
            opens = first || episode != prevEpisode;
            break;
        case 2:
            opens = first || episode != prevEpisode || scene != prevScene;
            break;
        case 3:
            opens = first || episode != prevEpisode || scene != prevScene || shot != prevShot;
            break;
        default:
            break;
        }
        if (opens) {
            out.groupTitles.push_back(groupTitle(grouping, episode, scene, shot, project.numSchemePadding()));
            // A partly filled row is closed before the group starts. At column 0 the wrap has
            // already moved to a fresh row, and another step would leave a blank one.
            if (column != 0)
                ++row;
            column = 0;
            out.groupStart.push_back(groups);
            ++groups;
            headers += kGroupHeader;
            first = false;
        } else {
            out.groupStart.push_back(-1);
        }
        const int cellX = column * pitchX + kMargin;
        // The header heights add up over the groups: with cells 100 high, row 1 under the second
        // header lies at 110 + 50 + 10 = 170.
        const int cellY = row * pitchY + headers + kMargin;
        out.x.push_back(cellX);
        out.y.push_back(cellY);
        if (opens) {
            out.groupHeaderY.push_back(cellY);
            out.groupKeys.push_back(ProjectPanelManagerUtils::packNumbers(episode, scene, shot, 0));
        }
        prevEpisode = episode;
        prevScene = scene;
        prevShot = shot;
        if (column >= lastColumn) {
            column = 0;
            ++row;
        } else {
            ++column;
        }
    }
}

// Fits as many columns of at least zoom pixels as it can, then widens them to share the rest. A
// view of 1020 with zoom 150 and no mini map leaves 1000, which holds 6 columns, and each cell
// becomes 166 - 10 = 156 wide. When not even one column fits, the zoom itself is the width.
int organiserWidgetWidth(int viewWidth, int zoom, bool miniMap, float ratio)
{
    float a = float(viewWidth - 20);
    if (miniMap)
        a = std::floor(a - ratio * a);
    const int columns = int(std::floor(a / float(zoom + 10)));
    if (columns <= 0)
        return zoom;
    return int(std::floor(a / float(columns))) - 10;
}

// The aspect is height over width. At width 156 and aspect 0.5 the image is 140 wide and 70 high,
// against 78 at full width.
int organiserThumbnailWidth(int widgetWidth, float aspect)
{
    // The image is 8 pixels less high than a full-width one would be.
    return aspect > 0.0f ? int(float(widgetWidth) - 8.0f / aspect) : widgetWidth;
}

int organiserThumbnailHeight(int thumbnailWidth, float aspect)
{
    return int(float(thumbnailWidth) * aspect);
}

// Must add up the same parts as are shown: with all seven on and a thumbnail 70 high the cell is 8
// + 70 + 16 + 12 + 4 * 70 = 386.
int organiserWidgetHeight(int thumbnailHeight, const bool show[7])
{
    int h = 8;
    if (show[0])
        h += thumbnailHeight;
    if (show[1])
        h += 16;
    if (show[2])
        h += 12;
    for (int i = 3; i < 7; ++i) {
        if (show[i])
            h += 70;
    }
    return h;
}

// The step grows with the depth into the end zone, up to 15. In a view of 400, b = 380 is 40 deep
// and gives 10, and b = 20 gives -10. In a view too short for two separate zones the far end is
// tested first and wins.
int selectionScrollStep(int b, int length)
{
    if (b == 0 || length == 0)
        return 0;
    if (b > length - 60)
        return std::min(b - (length - 60), 60) / 4;
    if (b <= 59)
        return -(std::min(60 - b, 60) / 4);
    return 0;
}

int dropScrollStep(int b, int length)
{
    if (b == 0 || length == 0)
        return 0;
    if (b > length - 60) {
        const int depth = b - (length - 60);
        return depth > 60 ? 15 : depth / 4;
    }
    if (b <= 59)
        return -(std::min(60 - b, 60) / 4);
    return 0;
}

DropZone dropZoneAt(const std::vector<int>& xs, const std::vector<int>& ys, int first, int last, int widgetWidth,
                    int widgetHeight, int px, int py, bool insert, bool into)
{
    DropZone zone;
    const int n = int(std::min(xs.size(), ys.size()));
    auto inside = [&](int l, int t, int r, int b) { return px >= l && px <= r && py >= t && py <= b; };
    auto set = [&](DropZoneKind kind, int index, int l, int t, int r, int b) {
        zone = DropZone{kind, index, l, t, r, b};
    };
    if (first < 0 || last < first)
        return zone;
    if (insert) {
        for (int i = first; i <= last && i < n; ++i) {
            if (xs[size_t(i)] == -1 && ys[size_t(i)] == -1)
                continue;
            const int x = xs[size_t(i)], y = ys[size_t(i)];
            if (inside(x - 32, y - 3, x + 17, y + widgetHeight + 2)) {
                set(DropZoneKind::Insert, i, x - 32, y - 3, x + 17, y + widgetHeight + 2);
                break;
            }
            // The right-hand zone exists unless the next entry has the same x, as in a single
            // column. With the grid's 10-pixel gap it equals the left-hand zone of a neighbour in
            // the same row, and both mean index i + 1. After the last entry that index is n, one
            // past the end.
            const bool after = i == n - 1 || xs[size_t(i + 1)] != x;
            if (after && inside(x + widgetWidth - 22, y - 3, x + widgetWidth + 27, y + widgetHeight + 2)) {
                set(DropZoneKind::Insert, i + 1, x + widgetWidth - 22, y - 3, x + widgetWidth + 27,
                    y + widgetHeight + 2);
                break;
            }
        }
    }
    // Runs after the insert search and overwrites its hit, so a point on a cell's edge means the
    // cell itself when both kinds are allowed.
    if (into) {
        for (int i = first; i <= last && i < n; ++i) {
            if (xs[size_t(i)] == -1 && ys[size_t(i)] == -1)
                continue;
            const int x = xs[size_t(i)], y = ys[size_t(i)];
            if (inside(x, y, x + widgetWidth - 1, y + widgetHeight - 1)) {
                set(DropZoneKind::Into, i, x, y, x + widgetWidth - 1, y + widgetHeight - 1);
                break;
            }
        }
    }
    return zone;
}

bool clickSelection(const std::map<std::string, bool>& selected, const std::vector<std::string>& order,
                    const std::string& current, const std::string& clicked, bool shift, bool control,
                    ClickResult& out)
{
    out = ClickResult();
    auto indexOf = [&order](const std::string& uuid) {
        auto it = std::find(order.begin(), order.end(), uuid);
        return it == order.end() ? -1 : int(it - order.begin());
    };
    // Adds the range between the current and the clicked panel, both ends included, to what is
    // already selected. A panel in both parts is listed twice. The current panel stays, so a
    // further shift click measures from the same one.
    if (shift) {
        const int a = indexOf(current);
        const int b = indexOf(clicked);
        if (a == -1 || b == -1)
            return false;
        for (const auto& [uuid, on] : selected) {
            if (on)
                out.uuids.push_back(uuid);
        }
        for (int i = std::min(a, b); i <= std::max(a, b); ++i)
            out.uuids.push_back(order[size_t(i)]);
        out.current = current;
        return true;
    }
    // Toggles the clicked panel and keeps the current one, which cannot itself be toggled off this
    // way.
    if (control) {
        if (clicked == current)
            return false;
        const auto it = selected.find(clicked);
        const bool wasSelected = it != selected.end() && it->second;
        for (const auto& [uuid, on] : selected) {
            if (on && uuid != clicked)
                out.uuids.push_back(uuid);
        }
        if (!wasSelected)
            out.uuids.push_back(clicked);
        out.current = current;
        return true;
    }
    if (selected.empty() && clicked == current)
        return false;
    out.uuids = {clicked};
    out.current = clicked;
    out.single = true;
    return true;
}

} // namespace PanelGridGeometry
