#include "UI/Workspaces/OnionskinNeighbours.h"

#include <gtest/gtest.h>

namespace OnionskinNeighboursTestCases {

namespace {

// Panels 0..7: shot 1 holds 0-2, shot 2 holds 3-5 (same scene), panels 6
// and 7 are another scene.
PanelNameNumbers numbersOf(int i) {
    PanelNameNumbers n;
    n.episode = 1;
    n.scene = i < 6 ? 1 : 2;
    n.shot = i < 3 ? 1 : (i < 6 ? 2 : 1);
    n.panel = i + 1;
    return n;
}

} // namespace

TEST(OnionskinNeighbours, LevelsAndFiltersChooseTheNeighbours) {
    using OnionskinNeighbours::Side;
    struct Row {
        int index;
        Side previous, next;
        std::vector<int> expected;
    };
    const std::vector<Row> rows = {
        // The first panel of its shot: no previous neighbour by shot, three by "any".
        {3, {3, 1}, {0, 0}, {}},
        {3, {3, 0}, {0, 0}, {0, 1, 2}},
        // By scene the previous shot counts, the next scene does not.
        {4, {2, 2}, {3, 2}, {2, 3, 5}},
        // Farthest pair first, previous before next.
        {4, {2, 0}, {2, 0}, {2, 6, 3, 5}},
        // Outside the project there is nothing; unknown filters admit none.
        {0, {2, 0}, {1, 7}, {}},
        {7, {1, 1}, {3, 0}, {6}},
    };
    int asked = 0;
    for (const Row& r : rows) {
        EXPECT_EQ(OnionskinNeighbours::indexes(r.index, 8, r.previous, r.next,
                                               [&](int i) {
                                                   ++asked;
                                                   return numbersOf(i);
                                               }),
                  r.expected)
            << r.index;
    }
    // Without filters the names are never read.
    asked = 0;
    OnionskinNeighbours::indexes(4, 8, {3, 0}, {3, 0}, [&](int i) {
        ++asked;
        return numbersOf(i);
    });
    EXPECT_EQ(asked, 0);
}

} // namespace OnionskinNeighboursTestCases
