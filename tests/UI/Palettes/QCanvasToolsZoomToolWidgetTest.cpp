// The two pages without options (offscreen): zoom and rectangle selection.

#include "CanvasToolPageFixture.h"

#include "UI/Palettes/QCanvasToolsShapeSelectionToolWidget.h"
#include "UI/Palettes/QCanvasToolsZoomToolWidget.h"

#include <QLabel>

namespace QCanvasToolsZoomToolWidgetTestCases {

TEST_F(CanvasToolPageFixture, ZoomAndRectangleSelectionSayTheyHaveNoSettings) {
    // One fixture instance shows both pages in turn, so the zoom pointer has to outlive the switch
    // to the rectangle page.
    auto* zoom = showPage<QCanvasToolsZoomToolWidget>(CanvasToolZoom);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(child<QLabel>(zoom, "label")->text(), "No Settings.");
    auto* rectangle = showPage<QCanvasToolsShapeSelectionToolWidget>(CanvasToolSelectRectangle);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(child<QLabel>(rectangle, "label_3")->text(), "No Settings.");
    // Showing the rectangle page must have hidden the zoom page. The pointer is still used here,
    // so switching tools may not delete the earlier page.
    EXPECT_FALSE(zoom->isVisible());
}

} // namespace QCanvasToolsZoomToolWidgetTestCases
