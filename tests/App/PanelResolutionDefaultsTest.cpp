/*
 * Checks the preset resolutions both ways, from index to label and size and from size back to
 * index, with -1 for a size that matches no preset.
 */
#include "App/App/PanelResolutionDefaults.h"

#include <gtest/gtest.h>

namespace PanelResolutionDefaultsTestCases {

TEST(PanelResolutionDefaultsTest, PresetsInOrder)
{
    struct Row {
        const char* label;
        int width;
        int height;
    };
    const Row rows[] = {
        {"4k Film", 4096, 3112},          {"2k Film", 2048, 1556},
        {"Ultra HD TV", 3840, 2160},      {"Full HD TV", 1920, 1080},
        {"HD Ready TV", 1280, 720},       {"PAL Square Pixel", 788, 576},
        {"NTSC Square Pixel", 720, 534},
    };
    const PanelResolutionDefaults defaults;
    // Stops the test on a wrong count, as the loop reads indices 0 to 6.
    ASSERT_EQ(defaults.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(defaults[i].label, rows[i].label) << i;
        EXPECT_EQ(defaults[i].width, rows[i].width) << i;
        EXPECT_EQ(defaults[i].height, rows[i].height) << i;
        EXPECT_EQ(defaults.defaultIdx(rows[i].width, rows[i].height), i) << rows[i].label;
    }
}

TEST(PanelResolutionDefaultsTest, DefaultIdxNeedsBothSidesToMatch)
{
    struct Row {
        int width;
        int height;
        int index;
    };
    // 1080 by 1920 swaps the sides of preset 3, and 4096 by 1556 takes its width from preset 0 and
    // its height from preset 1, so matching one side alone would show.
    const Row rows[] = {
        {1920, 1080, 3}, {1920, 1081, -1}, {1080, 1920, -1}, {4096, 1556, -1}, {0, 0, -1}, {-1920, -1080, -1},
    };
    const PanelResolutionDefaults defaults;
    for (const Row& r : rows)
        EXPECT_EQ(defaults.defaultIdx(r.width, r.height), r.index) << r.width << "x" << r.height;
}

} // namespace PanelResolutionDefaultsTestCases
