/*
 * Checks how the workspace toolbar strip chooses labels and sizing from the available width, hands
 * that choice to its toolbars, and stores the label mode per layout. The decision is first tested
 * as a plain function with tables of widths, then through real widgets whose parent is resized
 * before updateUI(). The windows toolbar tests cover button sizes and switching layouts through
 * the combo box and the quick switch. Label modes go through QSettings, and the layout test works
 * on the process-wide application object, whose layouts it saves first and puts back at the end.
 */
#include "UI/Workspaces/QWorkspaceToolbarWidget.h"

#include "UI/Workspaces/QWindowsToolbarWidget.h"

#include "../TestWorkspaceWidget.h"
#include "UI/QApplicationPreferences.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QToolButton>

#include <gtest/gtest.h>

namespace QWorkspaceToolbarWidgetTestCases {

namespace {

using P = QWorkspaceToolbarPresentation;
constexpr auto Hide = QWorkspaceToolbarWidgetShowLabelsHide;
constexpr auto Show = QWorkspaceToolbarWidgetShowLabelsShow;
constexpr auto Auto = QWorkspaceToolbarWidgetShowLabelsAuto;
constexpr auto Full = QToolbarBaseWidgetSizingFull;
constexpr auto Compact = QToolbarBaseWidgetSizingCompact;
constexpr auto Minimal = QToolbarBaseWidgetSizingMinimal;

// A toolbar that counts its refreshes.
class CountingToolbar : public QToolbarBaseWidget {
public:
    using QToolbarBaseWidget::QToolbarBaseWidget;
    // Counts without calling the base version, so the number is exactly how often the strip asked
    // for a refresh.
    void updateUI() override { ++refreshes; }
    int refreshes = 0;
};

} // namespace

// The three flags passed to presentation() are, in order: has a parent, canvas toolbar visible,
// stage toolbar visible.
TEST(QWorkspaceToolbarWidgetTest, LabelsAndSizingFollowTheWidthWithTheCanvasToolbar)
{
    struct Row {
        QWorkspaceToolbarWidgetShowLabels mode;
        int width;
        P expected;
    };
    // Widths come in pairs on either side of a limit, and each limit belongs to the larger form.
    // At 1629 Auto gives up the labels and stays Full, while Show keeps the labels and drops to
    // Compact. Labels take room, so Show turns Minimal below 1470, where Auto and Hide do so only
    // below 1190.
    const Row rows[] = {
        {Auto, 1630, {true, Full}},     {Auto, 1629, {false, Full}},   {Auto, 1370, {false, Full}},
        {Auto, 1369, {false, Compact}}, {Auto, 1190, {false, Compact}}, {Auto, 1189, {false, Minimal}},
        {Show, 1630, {true, Full}},     {Show, 1629, {true, Compact}},  {Show, 1470, {true, Compact}},
        {Show, 1469, {true, Minimal}},  {Show, 800, {true, Minimal}},   {Hide, 1800, {false, Full}},
        {Hide, 1369, {false, Compact}}, {Hide, 1189, {false, Minimal}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QWorkspaceToolbarWidget::presentation(r.mode, true, true, false, r.width), r.expected)
            << "mode " << r.mode << " width " << r.width;
}

TEST(QWorkspaceToolbarWidgetTest, StageToolbarOnlyDecidesLabelsAndNeverShrinks)
{
    // With only the stage toolbar visible there is a single limit: 1250 still has labels, 1249
    // does not, and the size stays Full even at 800.
    EXPECT_EQ(QWorkspaceToolbarWidget::presentation(Auto, true, false, true, 1250), (P{true, Full}));
    EXPECT_EQ(QWorkspaceToolbarWidget::presentation(Auto, true, false, true, 1249), (P{false, Full}));
    EXPECT_EQ(QWorkspaceToolbarWidget::presentation(Auto, true, false, true, 800), (P{false, Full}));
    EXPECT_EQ(QWorkspaceToolbarWidget::presentation(Show, true, false, true, 800), (P{true, Full}));
    // Neither toolbar visible, or no parent: the mode alone decides.
    EXPECT_EQ(QWorkspaceToolbarWidget::presentation(Auto, true, false, false, 100), (P{true, Full}));
    EXPECT_EQ(QWorkspaceToolbarWidget::presentation(Auto, false, true, false, 100), (P{true, Full}));
    EXPECT_EQ(QWorkspaceToolbarWidget::presentation(Hide, false, true, false, 100), (P{false, Full}));
}

TEST(QWorkspaceToolbarWidgetTest, TitleImageByDevicePixelRatio)
{
    struct Row {
        double ratio;
        const char* name;
        double imageRatio;
    };
    // Ratios above 1.5 use the @2x image, and 3.0 gets it too because that is the largest one
    // expected. imageRatio describes the chosen image, not the screen: 1.75 reports 2.0.
    const Row rows[] = {{1.0, "", 1.0},       {1.25, "@1_25x", 1.25}, {1.5, "@1_5x", 1.5},
                        {1.75, "@2x", 2.0},   {2.0, "@2x", 2.0},      {3.0, "@2x", 2.0}};
    for (const Row& r : rows) {
        // Reset for each row so that a value left from the row before cannot pass for a fresh
        // result.
        double imageRatio = 0;
        const QString name = QWorkspaceToolbarWidget::titleImageName(r.ratio, &imageRatio);
        EXPECT_EQ(name, QString(":/Media/workspaceTitle") + r.name) << r.ratio;
        EXPECT_EQ(imageRatio, r.imageRatio) << r.ratio;
        // A pixmap loaded from a missing resource is null, so this ties the computed name to an
        // image that is really built in.
        EXPECT_FALSE(QPixmap(name).isNull()) << "resource " << name.toStdString();
    }
}

TEST(QWorkspaceToolbarWidgetTest, UpdateUIHandsTheRuleToTheToolbarsAndRefreshesTheVisibleOnes)
{
    QWidget workspace;
    workspace.resize(1300, 600);
    auto* strip = new QWorkspaceToolbarWidget(&workspace);
    auto* canvas = new CountingToolbar(nullptr);
    auto* stage = new CountingToolbar(nullptr);
    strip->setCanvasToolbarWidget(canvas);
    strip->setStageToolbarWidget(stage);
    EXPECT_TRUE(canvas->showLabels());
    EXPECT_EQ(canvas->sizing(), Full) << "a new toolbar starts with labels at full size";

    workspace.show();
    // Leaves the canvas toolbar as the visible one, so the canvas limits apply: 1300 lies between
    // 1190 and 1369, which in Auto mode means no labels and Compact.
    stage->hide();
    strip->updateUI();
    // The hidden stage toolbar is in this list on purpose: it receives labels and sizing like the
    // others and only misses the refresh. The casts give the list one element type.
    for (QToolbarBaseWidget* t : {static_cast<QToolbarBaseWidget*>(canvas), static_cast<QToolbarBaseWidget*>(stage),
                                  static_cast<QToolbarBaseWidget*>(strip->windowsToolbarWidget())}) {
        EXPECT_FALSE(t->showLabels());
        EXPECT_EQ(t->sizing(), Compact);
    }
    EXPECT_EQ(canvas->refreshes, 1);
    EXPECT_EQ(stage->refreshes, 0) << "hidden toolbars are not refreshed";

    // 1700 is past the 1630 limit, so labels and full size must come back; the rule is worked out
    // anew on each update and does not only shrink.
    workspace.resize(1700, 600);
    strip->updateUI();
    EXPECT_TRUE(canvas->showLabels());
    EXPECT_EQ(canvas->sizing(), Full);
}

TEST(QWorkspaceToolbarWidgetTest, LabelModePersistsPerLayoutAndIgnoresUnknownTexts)
{
    QWorkspaceToolbarWidget strip(nullptr);
    strip.setShowLabels(Hide);
    strip.saveUISettings("Canvas");
    // Read through a separate QSettings object, which pins both the key, with the layout name in
    // the middle, and the stored text.
    EXPECT_EQ(QSettings().value("UI/Canvas/Toolbar/showLabels").toString(), "Hide");

    QWorkspaceToolbarWidget other(nullptr);
    other.loadUISettings("Canvas");
    EXPECT_EQ(other.showLabels(), Hide);

    for (const char* stored : {"show", "", "Shown"}) {
        QSettings().setValue("UI/Stage/Toolbar/showLabels", stored);
        QWorkspaceToolbarWidget fresh(nullptr);
        // Show differs from the starting mode Auto, so a load that fell back to the default on an
        // unknown text would be noticed.
        fresh.setShowLabels(Show);
        fresh.loadUISettings("Stage");
        EXPECT_EQ(fresh.showLabels(), Show) << "'" << stored << "' leaves the mode";
    }

    // Reset changes both the widget and the stored value, without a separate save.
    other.resetUISettings("Canvas");
    EXPECT_EQ(other.showLabels(), Auto);
    EXPECT_EQ(QSettings().value("UI/Canvas/Toolbar/showLabels").toString(), "Auto");
}

TEST(QWindowsToolbarWidgetTest, SizingModesSetTheButtonSizesAndMinimalHidesThePaletteButtons)
{
    QWindowsToolbarWidget toolbar(nullptr);
    auto* menu = toolbar.findChild<QToolButton*>("moreToolButton_2");
    auto* docks = toolbar.findChild<QToolButton*>("hidePalettesToolButton");
    auto* assets = toolbar.findChild<QToolButton*>("showAssetPalettetoolButton");
    auto* thumbnails = toolbar.findChild<QToolButton*>("showThumbnailPalettetoolButton");
    auto* quick = toolbar.findChild<QToolButton*>("switchWorkspaceToolButton");
    auto* combo = toolbar.findChild<QComboBox*>("workspaceComboBox");
    auto* palettesLabel = toolbar.findChild<QLabel*>("palettesLabel");
    auto* workspaceLabel = toolbar.findChild<QLabel*>("workspaceLabel");
    // The children are looked up by object name, so renaming one in the toolbar ends the test here
    // instead of at a null pointer below.
    ASSERT_TRUE(menu && docks && assets && thumbnails && quick && combo && palettesLabel && workspaceLabel);

    struct Row {
        QToolbarBaseWidgetSizing sizing;
        int menu, button, height, combo, quick;
    };
    // Columns follow the struct: menu width, button width, button height, combo width, quick
    // switch width. Minimal has wider buttons than Compact, 38 against 30, but shows fewer of
    // them.
    const Row rows[] = {{Full, 34, 34, 30, 200, 60}, {Compact, 30, 30, 26, 180, 40}, {Minimal, 38, 38, 26, 180, 40}};
    // isVisible() is false for children of a window that is not shown, so the visibility checks
    // below need this.
    toolbar.show();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sizing);
        toolbar.setSizing(r.sizing);
        // Labels are a setting of their own, not a result of the sizing; the row sets them for
        // Full only, and the label checks follow that. Both setters run before updateUI(), after
        // which the results are read.
        toolbar.setShowLabels(r.sizing == Full);
        toolbar.updateUI();
        EXPECT_EQ(menu->maximumWidth(), r.menu);
        EXPECT_EQ(docks->maximumSize(), QSize(r.button, r.height));
        EXPECT_EQ(assets->maximumSize(), QSize(r.button, r.height));
        EXPECT_EQ(combo->maximumWidth(), r.combo);
        EXPECT_EQ(quick->maximumWidth(), r.quick);
        EXPECT_EQ(thumbnails->isVisible(), r.sizing != Minimal);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(docks->isVisible());
        EXPECT_EQ(palettesLabel->isVisible(), r.sizing == Full);
        EXPECT_EQ(workspaceLabel->isVisible(), r.sizing == Full);
    }
}

// Walks through one session in which each step starts from the layout the previous step left, so
// the order of the blocks matters.
TEST(QWindowsToolbarWidgetTest, ChoosingALayoutSwitchesAndTheQuickSwitchReturns)
{
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    workspace.setViewportMode(ViewportModeCanvas);
    QCustomApplication& app = *g_customApplication;
    const std::string startCurrent = app.currentWorkspaceUI();
    const std::string startPrevious = app.previousWorkspaceUI();
    const std::deque<std::string> startIds = app.workspaceUIs();
    const std::map<std::string, std::string> startLabels = app.workspaceUILabels();
    app.setWorkspaceUIs({"Thumbnailing", "Canvas", "Stage", "Edit"});
    app.setWorkspaceUILabels({{"Thumbnailing", "Canvas Thumbnailing"},
                              {"Canvas", "Canvas Drawing"},
                              {"Stage", "Stage 3D Layout"},
                              {"Edit", "Editing Timeline"}});
    // Two calls are needed: the second makes Canvas current and leaves Thumbnailing as the
    // previous layout.
    app.setCurrentWorkspaceUI("Thumbnailing");
    app.setCurrentWorkspaceUI("Canvas");
    QApplicationPreferences* preferences = QWorkspaceWidget::interfacePreferences();
    ASSERT_NE(preferences, nullptr);
    const bool docks = preferences->paletteDocksVisible();

    QWindowsToolbarWidget toolbar(nullptr);
    toolbar.updateUI();
    auto* combo = toolbar.findChild<QComboBox*>("workspaceComboBox");
    const int count = combo->count();
    // The box ends with a separator and the manager entry, so more than two entries means at least
    // one layout is listed.
    ASSERT_GT(count, 2);
    EXPECT_EQ(combo->itemText(count - 1), "Edit Workspaces...");
    EXPECT_EQ(combo->currentData().toString(), "Canvas") << "refilling selects the current layout";
    EXPECT_EQ(app.currentWorkspaceUI(), "Canvas") << "and switches nothing";

    combo->setCurrentIndex(count - 2);
    EXPECT_EQ(app.currentWorkspaceUI(), "Canvas") << "the separator does nothing";

    // Turned off first so that finding it on afterwards proves the switch did it. The same is done
    // before the quick switch below.
    preferences->setPaletteDocksVisible(false);
    // Entries are found by layout id in the item data, since the visible text is the label, here
    // "Canvas Thumbnailing".
    combo->setCurrentIndex(combo->findData("Thumbnailing"));
    EXPECT_EQ(app.currentWorkspaceUI(), "Thumbnailing");
    EXPECT_EQ(app.previousWorkspaceUI(), "Canvas");
    EXPECT_TRUE(preferences->paletteDocksVisible()) << "a chosen layout shows its docks";

    // With no panel the loaded layout falls back to the welcome page, where
    // the box is left alone; back in a viewport it is refilled.
    workspace.setViewportMode(ViewportModeCanvas);
    QString ran;
    // Stands in for running the dialog, which would otherwise wait for a user. It is called while
    // setCurrentIndex(count - 1) is still running, so ran is filled by the time that call returns.
    workspace.setDialogRunner([&](QDialog& dialog) {
        ran = dialog.objectName();
        // The user renames the Stage layout and presses OK.
        auto* list = dialog.findChild<QListWidget*>("listWidget");
        // Only the item text changes; the id under Qt::UserRole stays "Stage". If the list is not
        // found the loop is skipped, and the search for "Staging" fails later.
        for (int row = 0; list && row < list->count(); ++row) {
            if (list->item(row)->data(Qt::UserRole).toString() == "Stage")
                list->item(row)->setText("Staging");
        }
        dialog.accept();
        return int(QDialog::Accepted);
    });
    combo->setCurrentIndex(count - 1);
    // The runner holds a reference to the local ran, so it is removed as soon as it has served.
    workspace.setDialogRunner({});
    EXPECT_EQ(ran, "WorkspaceManagerDialog") << "the last entry runs the workspace manager";
    EXPECT_EQ(app.currentWorkspaceUI(), "Thumbnailing") << "the manager entry switches nothing";
    EXPECT_EQ(combo->currentData().toString(), "Thumbnailing");
    EXPECT_NE(combo->findText("Staging"), -1) << "the box is refilled from the edited list";

    preferences->setPaletteDocksVisible(false);
    // Swaps current and previous: from Thumbnailing with Canvas before it to Canvas, and the
    // second call goes back again.
    toolbar.setSwitchWorkspaceToolButton();
    EXPECT_EQ(app.currentWorkspaceUI(), "Canvas");
    EXPECT_TRUE(preferences->paletteDocksVisible());
    toolbar.setSwitchWorkspaceToolButton();
    EXPECT_EQ(app.currentWorkspaceUI(), "Thumbnailing") << "twice: back where it started";

    preferences->setPaletteDocksVisible(docks);
    app.setWorkspaceUIs(startIds);
    app.setWorkspaceUILabels(startLabels);
    // Previous goes first: making startCurrent current afterwards pushes startPrevious into the
    // previous place. The reverse order would leave the two exchanged.
    app.setCurrentWorkspaceUI(startPrevious);
    app.setCurrentWorkspaceUI(startCurrent);
}

} // namespace QWorkspaceToolbarWidgetTestCases
