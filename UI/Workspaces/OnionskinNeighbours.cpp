/*
 * Lists the panels around a given one whose onion skins are wanted. indexes walks both sides
 * inwards from their levels, drops positions outside the panel range and asks admits about the
 * rest.
 */
#include "UI/Workspaces/OnionskinNeighbours.h"

namespace OnionskinNeighbours {

bool admits(int filter, const PanelNameNumbers& current, const PanelNameNumbers& neighbour) {
    const bool scene = current.episode == neighbour.episode && current.scene == neighbour.scene;
    switch (filter) {
    case 0:
        return true;
    case 1:
        return scene && current.shot == neighbour.shot;
    case 2:
        return scene;
    default:
        return false;
    }
}

std::vector<int> indexes(int index, int panelCount, Side previous, Side next,
                         const std::function<PanelNameNumbers(int)>& numbersOf) {
    std::vector<int> out;
    if (index < 0 || index >= panelCount)
        return out;
    PanelNameNumbers current;
    // Filter 0 on both sides leaves current at its defaults, which is fine because take then never
    // calls admits.
    if (previous.filter != 0 || next.filter != 0)
        current = numbersOf(index);
    auto take = [&](int at, int filter) {
        if (at < 0 || at >= panelCount)
            return;
        if (filter == 0 || admits(filter, current, numbersOf(at)))
            out.push_back(at);
    };
    // Both distances count down together: index 5 with level 2 on both sides gives 3, 7, 4, 6.
    for (int p = previous.level, n = next.level; p > 0 || n > 0; --p, --n) {
        if (p > 0)
            take(index - p, previous.filter);
        if (n > 0)
            take(index + n, next.filter);
    }
    return out;
}

} // namespace OnionskinNeighbours
