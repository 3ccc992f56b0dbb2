#pragma once
// Which neighbour panels the onion skins of the current panel show, and so
// whose canvases the workspace loads with it: up to a level of panels on
// each side, admitted by the side's filter (0 any neighbour, 1 only those
// of the same shot, 2 only those of the same scene, anything else none).

#include "App/App/ProjectPanelManagerUtils.h"

#include <functional>
#include <vector>

namespace OnionskinNeighbours {

struct Side {
    int level = 0;
    int filter = 0;
};

// Whether a neighbour with these name numbers passes the filter.
bool admits(int filter, const PanelNameNumbers& current, const PanelNameNumbers& neighbour);

// The indexes to load, farthest pair first, a previous panel before the
// next one at the same distance. numbersOf is asked only when a filter
// needs the name numbers.
std::vector<int> indexes(int index, int panelCount, Side previous, Side next,
                         const std::function<PanelNameNumbers(int)>& numbersOf);

} // namespace OnionskinNeighbours
