/*
 * Draws the drag preview of a panel that has no preview of its own at two device pixel ratios,
 * checking the pixmap's size and sampled pixels.
 */
#include "UI/QPanelUtils.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"

#include <gtest/gtest.h>

#include <QImage>

namespace QPanelUtilsTestCases {

TEST(QPanelUtilsTest, DragPreviewOfAPanelWithoutPreviewShowsTheCanvasColour)
{
    Project project(64, 32);
    project.settings()->setCanvasBackgroundColor(G3D::Color3(1.0f, 0.0f, 0.0f));
    auto panel = std::make_shared<Panel>("P1", 64, 32, project.defaults());
    for (float dpr : {1.0f, 2.0f}) {
        SCOPED_TRACE(dpr);
        const QPixmap pixmap = QPanelUtils::generateDragPreview(&project, panel, 100, 50, 120, dpr, nullptr);
        const QImage image = pixmap.toImage();
        EXPECT_EQ(image.width(), int(120 * dpr));
        EXPECT_EQ(image.height(), int(74 * dpr));
        // The card, and the thumbnail area at (10, 4) in the canvas colour.
        EXPECT_EQ(image.pixelColor(1, 1), QColor(70, 70, 70));
        // Samples are in device pixels, hence the scaling: at ratio 2 this reads (60, 40), inside
        // an area starting at (20, 8), while the next reads x = 10, left of it.
        EXPECT_EQ(image.pixelColor(int(30 * dpr), int(20 * dpr)), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(int(5 * dpr), int(20 * dpr)), QColor(70, 70, 70));
    }
}

} // namespace QPanelUtilsTestCases
