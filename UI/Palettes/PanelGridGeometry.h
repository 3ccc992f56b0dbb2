#pragma once
// The geometry rules of the panel cell views as plain functions: the grid
// layout with its episode, scene and shot groups, the cell sizes of the
// organiser, the autoscroll steps near the view's ends, the drop zones
// between and on cells, and the selection a click makes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Project;
class ProjectPanelManagerUtils;

namespace PanelGridGeometry {

inline constexpr int kMargin = 10;
inline constexpr int kGap = 10;
inline constexpr int kGroupHeader = 25;

// Per panel (indexed like the panel list) the cell's content position, -1,
// -1 for an empty entry, and the number of the group it opens or -1; per
// group its title, the y of its first row and its packed numbers.
struct GridLayout {
    std::vector<int> x;
    std::vector<int> y;
    std::vector<int> groupStart;
    std::vector<std::string> groupTitles;
    std::vector<int> groupHeaderY;
    std::vector<uint64_t> groupKeys;
    void clear();
};

// Grouping: 0 none, 1 episode, 2 scene, 3 shot. availableWidth is the width
// the cells may fill.
void layoutGrid(const Project& project, const ProjectPanelManagerUtils& utils, int availableWidth, int widgetWidth,
                int widgetHeight, int grouping, GridLayout& out);

// The organiser's cell sizes from its view width, zoom and mini map.
int organiserWidgetWidth(int viewWidth, int zoom, bool miniMap, float ratio);
int organiserThumbnailWidth(int widgetWidth, float aspect);
int organiserThumbnailHeight(int thumbnailWidth, float aspect);
int organiserWidgetHeight(int thumbnailHeight, const bool show[7]);

// Pixels per tick of the selection autoscroll for pointer coordinate b along
// a view of length L; 0 outside the 60-pixel zones at both ends.
int selectionScrollStep(int b, int length);
// The same while something is dragged over the view.
int dropScrollStep(int b, int length);

// The drop zone under the point (view coordinates) and what it means.
enum class DropZoneKind { None, Insert, Into };
struct DropZone {
    DropZoneKind kind = DropZoneKind::None;
    int index = -1;
    // The overlay's rectangle: left, top, right, bottom, inclusive.
    int left = 0, top = 0, right = 0, bottom = 0;
};
// xs, ys: the cells' view positions (-1 for an empty entry); first..last the
// visible range. insert / into choose which zones take part; into wins.
DropZone dropZoneAt(const std::vector<int>& xs, const std::vector<int>& ys, int first, int last, int widgetWidth,
                    int widgetHeight, int px, int py, bool insert, bool into);

// The selection a click on a panel makes. selected: the project's selection
// map; order: the uuids in project order; current: the current uuid.
// Returns false when the click changes nothing.
struct ClickResult {
    std::vector<std::string> uuids;
    std::string current;
    bool single = false; // the clicked panel alone, made current
};
bool clickSelection(const std::map<std::string, bool>& selected, const std::vector<std::string>& order,
                    const std::string& current, const std::string& clicked, bool shift, bool control,
                    ClickResult& out);

} // namespace PanelGridGeometry
