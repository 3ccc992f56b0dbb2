/*
 * Exercises a single colour swatch, the row of favourites and the swatch for the current colour,
 * by clicking them or handing drag data straight to dropColor. Results are read back from the
 * application's list of favourites and from the tool settings, while the workspace's toolsChanges
 * counts the notifications sent. That list outlives a test, so the fixture refills it before each
 * one.
 */
#include "UI/Palettes/QColorSwatchWidget.h"

#include "ColourTestWorkspace.h"
#include "UI/Palettes/ColorDragPayload.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QTest>

namespace QColorSwatchWidgetTestCases {

namespace {

// The caller has to keep the returned data alive during the drop, since dropColor is given only
// the raw pointer.
std::unique_ptr<QMimeData> colourDrag(const ColorSwatch& swatch) {
    auto data = std::make_unique<QMimeData>();
    data->setData(ColorDragPayload::kMimeType, ColorDragPayload::write(swatch.uuid(), swatch.name(), swatch.color()));
    return data;
}

// The middle of a swatch in its row's coordinates.
QPoint middleOf(const QQuickColorSwatchesWidget& row, size_t k) {
    const QColorSwatchWidget* w = row.swatchWidgets()[k].get();
    return w->mapTo(&row, QPoint(w->width() / 2, w->height() / 2));
}

class ColourSwatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ColorSwatches& quick = *g_customApplication->quickColorSwatches();
        quick.clear();
        // Red rises by a tenth per entry, so Q4 is (0.4, 0.5, 0) and no two colours are equal. Ten
        // entries are two more than the row shows, which lets a test see whether the unshown ones
        // survive an edit.
        for (int i = 0; i < 10; ++i)
            quick.push_back(std::make_shared<ColorSwatch>("Q" + std::to_string(i), G3D::Color3(i / 10.0f, 0.5f, 0.0f)));
        for (const auto& s : quick)
            uuids.push_back(s->uuid());
    }
    // The chooser is set on the class, not on one widget, so one left behind would still be in
    // force in the next test.
    void TearDown() override { QCurrentColorSwatchWidget::setColorChooser(nullptr); }

    ColorSwatches& quick() { return *g_customApplication->quickColorSwatches(); }

    QWorkspaceWindow window;
    ColourTestWorkspace workspace{&window};
    std::vector<std::string> uuids;
    // Stands for a drag that began inside the application; a null source means it came from
    // elsewhere.
    QObject source;
};

} // namespace

TEST_F(ColourSwatchTest, PatchStyleKeepsFractionalChannels) {
    // Half of 255 is 127.5, and the style sheet must carry that fraction instead of rounding it to
    // 127 or 128.
    EXPECT_EQ(QColorSwatchWidget::patchStyleSheet(G3D::Color3(0.5f, 1.0f, 0.0f), 4),
              "border-radius: 4px; background-color: rgb(127.5, 255, 0);");
    auto swatch = std::make_shared<ColorSwatch>("x", G3D::Color3(0.5f, 0.5f, 0.5f));
    QColorSwatchWidget widget(nullptr, swatch, 20, -1, 3);
    EXPECT_EQ(widget.minimumSize(), QSize(20, 20));
    EXPECT_NE(widget.colorPatch()->styleSheet().indexOf("rgb(127.5, 127.5, 127.5)"), -1);
}

TEST_F(ColourSwatchTest, DragStartsBeyondEightPixels) {
    // The straight-line distance must exceed 8. (5, 6) is about 7.8 away and does not drag, though
    // its offsets add up to 11; (6, 6) is about 8.5 away and drags, though neither offset reaches
    // 8.
    const struct {
        QPoint to;
        bool drags;
    } cases[] = {{{8, 0}, false}, {{9, 0}, true}, {{0, -8}, false}, {{5, 6}, false}, {{6, 6}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(QColorSwatchPointerState::beyondDragDistance(QPoint(100, 100), QPoint(100, 100) + c.to), c.drags)
            << c.to.x() << "," << c.to.y();
}

TEST_F(ColourSwatchTest, QuickRowShowsTheFirstEightSharingBorders) {
    QQuickColorSwatchesWidget row(nullptr, 0, 29, 29);
    row.updateUI();
    ASSERT_EQ(row.swatchWidgets().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(row.swatchWidgets()[i]->swatch()->uuid(), uuids[i]);
        // Swatches 29 wide stand 28 apart, so neighbours overlap by the one pixel of the shared
        // border; the last starts at 196.
        EXPECT_EQ(row.swatchWidgets()[i]->pos(), QPoint(28 * int(i), 0));
    }
}

TEST_F(ColourSwatchTest, ClickOnAFavouriteMakesItTheToolColour) {
    QQuickColorSwatchesWidget row(nullptr, 0, 29, 29);
    row.updateUI();
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton, {}, middleOf(row, 3));
    EXPECT_EQ(ColourTestWorkspace::tools().currentToolColorRGB(), quick()[3]->color());
    EXPECT_EQ(ColourTestWorkspace::tools().currentToolColorHSV(), G3D::Color3::toHSV(quick()[3]->color()));
    EXPECT_EQ(workspace.toolsChanges, 1);
}

TEST_F(ColourSwatchTest, DropsOnTheRowReplaceOrSwapFavourites) {
    QQuickColorSwatchesWidget row(nullptr, 0, 29, 29);
    row.updateUI();
    row.show();

    // A colour from elsewhere replaces the target entry with a new swatch.
    const ColorSwatch library("Library Teal", G3D::Color3(0.0f, 0.5f, 0.5f));
    auto data = colourDrag(library);
    ASSERT_TRUE(row.dropColor(data.get(), &source, middleOf(row, 2)));
    ASSERT_EQ(quick().size(), 10u);
    EXPECT_EQ(quick()[2]->name(), "Library Teal");
    EXPECT_EQ(quick()[2]->color(), library.color());
    EXPECT_NE(quick()[2]->uuid(), library.uuid());
    // Entries 8 and 9 are not shown by the row, so an edit that wrote back only the visible
    // swatches would lose them.
    EXPECT_EQ(quick()[8]->uuid(), uuids[8]);
    EXPECT_EQ(quick()[9]->uuid(), uuids[9]);
    EXPECT_EQ(workspace.toolsChanges, 1);

    // A favourite dropped on another exchanges the two.
    row.updateUI();
    // This payload carries a uuid that is already in the list, unlike the library swatch before
    // it.
    data = colourDrag(*quick()[0]);
    ASSERT_TRUE(row.dropColor(data.get(), &source, middleOf(row, 3)));
    EXPECT_EQ(quick()[0]->uuid(), uuids[3]);
    EXPECT_EQ(quick()[3]->uuid(), uuids[0]);

    // Onto itself: nothing moves, the notification still goes out.
    row.updateUI();
    data = colourDrag(*quick()[5]);
    ASSERT_TRUE(row.dropColor(data.get(), &source, middleOf(row, 5)));
    EXPECT_EQ(quick()[5]->uuid(), uuids[5]);
    EXPECT_EQ(workspace.toolsChanges, 3);

    // Drops from outside the application, and outside every swatch, change nothing.
    data = colourDrag(library);
    EXPECT_FALSE(row.dropColor(data.get(), nullptr, middleOf(row, 1)));
    EXPECT_FALSE(row.dropColor(data.get(), &source, QPoint(1, 1)));
    EXPECT_EQ(quick()[1]->uuid(), uuids[1]);
    EXPECT_EQ(workspace.toolsChanges, 3);
}

TEST_F(ColourSwatchTest, CurrentSwatchTakesDroppedAndChosenColoursIntoTheToolColour) {
    // Bound to the tool's own shared colour, so a write through the widget is a write to the tool
    // settings.
    QCurrentColorSwatchWidget current(nullptr, ColourTestWorkspace::tools().currentToolColorRGBPtr(), 41, 37, 8);
    current.show();
    int changed = 0;
    QObject::connect(&current, &QCurrentColorSwatchWidget::colorChanged, [&changed] { ++changed; });

    auto data = colourDrag(*quick()[4]);
    ASSERT_TRUE(current.dropColor(data.get(), &source, QPoint(10, 10)));
    EXPECT_EQ(ColourTestWorkspace::tools().currentToolColorRGB(), quick()[4]->color());
    // The HSV form the settings keep follows.
    EXPECT_EQ(ColourTestWorkspace::tools().currentToolColorHSV(), G3D::Color3::toHSV(quick()[4]->color()));
    EXPECT_EQ(current.ownSwatch()->name(), "Q4");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(workspace.toolsChanges, 1);
    EXPECT_FALSE(current.dropColor(data.get(), nullptr, QPoint(10, 10)));

    QColor offered;
    QCurrentColorSwatchWidget::setColorChooser([&offered](const QColor& initial, QColor& chosen) {
        offered = initial;
        chosen = QColor(51, 102, 204);
        return true;
    });
    QTest::mouseClick(&current, Qt::LeftButton, {}, QPoint(20, 18));
    // The colour dropped before, (0.4, 0.5, 0), reaches the chooser in whole numbers: 0.4 gives
    // 102, and 127.5 is cut to 127 rather than rounded up.
    EXPECT_EQ(offered, QColor(102, 127, 0));
    EXPECT_EQ(ColourTestWorkspace::tools().currentToolColorRGB(), G3D::Color3(0.2f, 0.4f, 0.8f));
    EXPECT_EQ(changed, 2);

    current.updateUI();
    // A chosen colour has no swatch name to carry over, so after the refresh the name is made of
    // the channels with two decimals.
    EXPECT_EQ(current.ownSwatch()->name(), "Red: 0.20, Green: 0.40, Blue: 0.80");

    QCurrentColorSwatchWidget::setColorChooser([](const QColor&, QColor&) { return false; });
    QTest::mouseClick(&current, Qt::LeftButton, {}, QPoint(20, 18));
    EXPECT_EQ(ColourTestWorkspace::tools().currentToolColorRGB(), G3D::Color3(0.2f, 0.4f, 0.8f));
    EXPECT_EQ(changed, 2);
}

TEST_F(ColourSwatchTest, CurrentColourDroppedOnTheRowBecomesANewNamedFavourite) {
    auto colour = std::make_shared<G3D::Color3>(0.19f, 0.33f, 0.73f);
    QCurrentColorSwatchWidget current(nullptr, colour, 41, 37, 8);
    QQuickColorSwatchesWidget row(nullptr, 0, 29, 29);
    row.updateUI();
    row.show();
    auto data = colourDrag(*current.ownSwatch());
    ASSERT_TRUE(row.dropColor(data.get(), &current, middleOf(row, 6)));
    EXPECT_EQ(quick()[6]->name(), "Red: 0.19, Green: 0.33, Blue: 0.73");
    EXPECT_NE(quick()[6]->uuid(), current.ownSwatch()->uuid());
    // A swatch bound to another colour leaves the tool colour alone.
    const G3D::Color3 tool = ColourTestWorkspace::tools().currentToolColorRGB();
    data = colourDrag(*quick()[1]);
    ASSERT_TRUE(current.dropColor(data.get(), &source, QPoint(10, 10)));
    EXPECT_EQ(*colour, quick()[1]->color());
    EXPECT_EQ(ColourTestWorkspace::tools().currentToolColorRGB(), tool);
}

} // namespace QColorSwatchWidgetTestCases
