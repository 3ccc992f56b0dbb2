// The object attributes palette: its size rule, when it is live, which
// sections and page show, the general fields' commands, the way a kind page
// plugs in, and the section folds kept per workspace layout.

#include "StageObjectAttributesFixture.h"

#include "Core/StageEntryPrimitive.h"

#include <QLabel>

namespace QStageObjectAttributesPaletteWidgetTestCases {

namespace {

using Palette = QStageObjectAttributesPaletteWidget;

// Checks the palette from its static rules up to the live widget. The size table and the page
// lookup run without a palette; the other tests select entries in the fixture's stage, use the
// controls and compare the entries, the undo labels and the minimum size. Folds are clicked, saved
// under a layout name and read back by a second palette. The same height rule runs through most of
// these checks, so a change to one section's height shows up in several tests.
struct SizeCase {
    const char* what;
    bool entry, general, transform, pivots, object;
    Palette::ObjectPage page;
    int height;
};

// The heights add up: 75 as a base, 75 for general, 110 for transform, 90 for pivots, and for the
// object section 280 light, 220 perspective, 110 orthographic, 125 model, 100 decal, 45 null.
// "light, pivots open" is 75 + 75 + 110 + 90 + 280 = 630. Pivots count only while transform is
// open: the null row has them set, yet is 75 + 45 = 120. Without an entry the flags are ignored.
const SizeCase kSizes[] = {
    {"nothing selected", false, true, true, true, true, Palette::ObjectPageLight, 75},
    {"light, pivots closed", true, true, true, false, true, Palette::ObjectPageLight, 540},
    {"light, object closed", true, true, true, false, false, Palette::ObjectPageLight, 260},
    {"light, pivots open", true, true, true, true, true, Palette::ObjectPageLight, 630},
    {"general folded, transform closed", true, false, false, true, true, Palette::ObjectPageNull, 120},
    {"perspective camera", true, true, false, false, true, Palette::ObjectPageCameraPerspective, 370},
    {"orthographic camera", true, true, false, false, true, Palette::ObjectPageCameraOrthographic, 260},
    {"model", true, true, false, false, true, Palette::ObjectPageGeometry, 275},
    {"decal", true, true, false, false, true, Palette::ObjectPageDecal, 250},
    {"a kind without a page", true, true, true, false, true, Palette::ObjectPageNone, 260},
};

// A kind page as the palette expects one: it records what it was shown.
class RecordingLightPage : public QWidget {
public:
    explicit RecordingLightPage(QWidget* parent) : QWidget(parent) {}
    // Records a label for each call, so a test can tell that the page was updated and also with
    // which entry.
    void updateUI(std::shared_ptr<StageEntryLight> light) { shown.push_back(light ? light->label() : "null"); }
    void initTooltips() { ++tooltips; }
    std::vector<std::string> shown;
    int tooltips = 0;
};

class QStageObjectAttributesPaletteWidgetTest : public StageObjectAttributesFixture {};

} // namespace

TEST(QStageObjectAttributesPaletteSizeTest, HeightFollowsTheSectionsAndTheKind)
{
    for (const SizeCase& c : kSizes) {
        const QSize size = Palette::minSizeFor(c.entry, c.general, c.transform, c.pivots, c.object, c.page);
        EXPECT_EQ(size, QSize(220, c.height)) << c.what;
    }
}

TEST(QStageObjectAttributesPalettePageTest, EachKindHasItsPage)
{
    auto perspective = std::make_shared<StageEntryCamera>("P");
    auto orthographic = std::make_shared<StageEntryCamera>("O");
    // Both cameras are the same class, so the page has to be chosen by the camera type and not by
    // the entry's class alone.
    orthographic->cameraType = StageEntryCameraTypeOrthographic;
    const struct {
        std::shared_ptr<StageEntry> entry;
        Palette::ObjectPage page;
    } cases[] = {
        {std::make_shared<StageEntryModel>("M"), Palette::ObjectPageGeometry},
        {std::make_shared<StageEntryNull>("N"), Palette::ObjectPageNull},
        {perspective, Palette::ObjectPageCameraPerspective},
        {orthographic, Palette::ObjectPageCameraOrthographic},
        {std::make_shared<StageEntryLight>("L"), Palette::ObjectPageLight},
        {std::make_shared<StageEntryDecal>("D"), Palette::ObjectPageDecal},
        {std::make_shared<StageEntryPrimitive>("X"), Palette::ObjectPageNone},
        {nullptr, Palette::ObjectPageNone},
    };
    // The raw pointer is null in the last case, which must give no page instead of being
    // dereferenced.
    for (const auto& c : cases)
        EXPECT_EQ(Palette::objectPageFor(c.entry.get()), c.page) << (c.entry ? c.entry->label() : "none");
}

TEST_F(QStageObjectAttributesPaletteWidgetTest, LiveOnlyInTheStageModeAndShowsTheFirstSelectedEntry)
{
    workspace.setViewportMode(ViewportModeCanvas);
    palette->updateUI();
    EXPECT_FALSE(palette->isEnabled());
    workspace.setViewportMode(ViewportModeStage);
    // The palette is refreshed by hand after each mode change, because the test reads its state
    // straight away.
    palette->updateUI();
    EXPECT_TRUE(palette->isEnabled());

    select({});
    EXPECT_TRUE(control<QWidget>("emptyWidget")->isVisible());
    EXPECT_FALSE(control<QWidget>("mainWidget")->isVisible());
    EXPECT_EQ(control<QLabel>("label_17")->text(), "Nothing Selected");
    EXPECT_EQ(palette->minSize(), QSize(220, 75));

    // C is selected before A, so C is the entry shown, and the click on the locked box below must
    // change C alone.
    select({C->uuid(), A->uuid()});
    EXPECT_FALSE(control<QWidget>("emptyWidget")->isVisible());
    EXPECT_EQ(control<QLineEdit>("labelLineEdit")->text(), "C");
    // The light page's object section counts 280.
    EXPECT_EQ(palette->minSize(), QSize(220, 540));
    control<QCheckBox>("lockedCheckBox")->click();
    EXPECT_TRUE(C->locked());
    EXPECT_FALSE(A->locked());
}

TEST_F(QStageObjectAttributesPaletteWidgetTest, GeneralFieldsRunOneCommandOnlyForAChange)
{
    QLineEdit* label = control<QLineEdit>("labelLineEdit");
    label->setFocus();
    // Return with the text untouched must not leave a step.
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_TRUE(workspace.undoQueue().empty());

    // Selects the old label so that the typed text replaces it and is not added to it.
    label->selectAll();
    QTest::keyClicks(label, "Hero");
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_EQ(A->label(), "Hero");

    QCheckBox* visibility = control<QCheckBox>("visibilityCheckBox");
    ASSERT_TRUE(visibility->isChecked());
    visibility->click();
    EXPECT_FALSE(A->visibility());
    EXPECT_FALSE(visibility->isChecked());
    EXPECT_EQ(labels(), (std::vector<std::string>{"Set Stage Entry Label", "Set Stage Entry Visibility"}));

    // Without a selection the fields do nothing.
    select({});
    // The slots are called directly, because the fields sit in a widget that is hidden while
    // nothing is selected.
    palette->setLockedCheckBox(true);
    palette->setVisibilityCheckBox(true);
    palette->setLabelLineEdit();
    // The two steps are the label and the visibility from above.
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    EXPECT_FALSE(A->locked());
}

TEST_F(QStageObjectAttributesPaletteWidgetTest, SectionButtonsFoldTheirFrames)
{
    select({C->uuid()});
    QWidget* frame = control<QWidget>("objectFrame");
    EXPECT_TRUE(frame->isVisible());
    QTest::mouseClick(control<QToolButton>("objectVisibilityToolButton"), Qt::LeftButton);
    EXPECT_FALSE(palette->showObjectSettings());
    EXPECT_FALSE(frame->isVisible());

    // With the object section folded a light has 75 + 75 + 110 = 260. Opening the pivots makes it
    // 350, and folding general takes 75 off again, which leaves the 275 checked at the end.
    const int before = palette->minSize().height();
    QTest::mouseClick(control<QToolButton>("pivotsVisibilityToolButton"), Qt::LeftButton);
    EXPECT_TRUE(control<QWidget>("pivotsFrame")->isVisible());
    EXPECT_EQ(palette->minSize().height(), before + 90);
    QTest::mouseClick(control<QToolButton>("generalVisibilityToolButton"), Qt::LeftButton);
    EXPECT_FALSE(control<QWidget>("generalFrame")->isVisible());
    EXPECT_EQ(palette->minSize().height(), 75 + 200);
}

TEST_F(QStageObjectAttributesPaletteWidgetTest, AnInstalledKindPageShowsForItsKindWithItsEntry)
{
    // The two template arguments pair the page class with the entry class that its updateUI takes.
    auto* page = palette->installObjectPage<RecordingLightPage, StageEntryLight>(Palette::ObjectPageLight);
    // The tooltips are set up once, at installation, before anything is shown.
    EXPECT_EQ(page->tooltips, 1);
    EXPECT_EQ(palette->objectPage(Palette::ObjectPageLight), page);
    EXPECT_EQ(page->parentWidget(), control<QWidget>("objectFrame"));

    select({C->uuid()});
    EXPECT_TRUE(page->isVisible());
    // Has to be fatal: back() on an empty vector is undefined.
    ASSERT_FALSE(page->shown.empty());
    EXPECT_EQ(page->shown.back(), "C");
    // The installed page is a bare widget, yet the height is still 540: it depends on the kind and
    // not on the page's contents.
    EXPECT_EQ(palette->minSize(), QSize(220, 540));

    // Cleared so that an update sent to the hidden page would be noticed.
    page->shown.clear();
    select({A->uuid()});
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(page->shown.empty());
    // A model shows the model page, which counts 125.
    EXPECT_EQ(palette->minSize(), QSize(220, 385));
}

TEST_F(QStageObjectAttributesPaletteWidgetTest, FoldsSurviveARestartAndAbsentKeysKeepTheFlag)
{
    // Flips two folds away from their defaults: general starts open, pivots start closed. The
    // other two stay open and must come back open.
    QTest::mouseClick(control<QToolButton>("generalVisibilityToolButton"), Qt::LeftButton);
    QTest::mouseClick(control<QToolButton>("pivotsVisibilityToolButton"), Qt::LeftButton);
    palette->saveUISettings("Stage");
    {
        Palette restarted(nullptr);
        restarted.loadUISettings("Stage");
        EXPECT_FALSE(restarted.showGeneralSettings());
        EXPECT_TRUE(restarted.showTransformSettings());
        EXPECT_TRUE(restarted.showObjectSettings());
        EXPECT_TRUE(restarted.transformsWidget()->showPivotsSettings());
    }

    QSettings settings;
    // QSettings::remove also drops the keys below this one, so after the next line a single key is
    // left in the group.
    settings.remove("UI/Partial/Stage Object Attributes");
    settings.setValue("UI/Partial/Stage Object Attributes/showGeneralSettings", false);
    // Keys that are absent keep the palette's own starting flags: object and transform open,
    // pivots closed.
    Palette partial(nullptr);
    partial.loadUISettings("Partial");
    EXPECT_FALSE(partial.showGeneralSettings());
    EXPECT_TRUE(partial.showObjectSettings());
    EXPECT_TRUE(partial.showTransformSettings());
    EXPECT_FALSE(partial.transformsWidget()->showPivotsSettings());
}

} // namespace QStageObjectAttributesPaletteWidgetTestCases
