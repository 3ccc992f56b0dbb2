// The clip palette shows the first selected clip of the upper track and turns
// each edit of its fields into one undo step.

#include "UI/Palettes/QClipInformationPaletteWidget.h"

#include "../PanelProjectFixture.h"
#include "Core/AssetsDirectory.h"
#include "Core/Clip.h"
#include "Core/Track.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace QClipInformationPaletteWidgetTestCases {

namespace {

// Gives every test a project with two tracks and one clip on each: Voice on track 0 from 1 s to 3
// s, Music on track 1 from 0 s to 2 s. Times are in microseconds. Nothing is selected at the
// start, so a test picks its clip through select(), and undo steps are counted on the inherited
// workspace.
class QClipInformationPaletteWidgetTest : public PanelProjectFixture {
protected:
    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(1);
        // A fatal assertion inside makeProject returns from that helper alone. Without this check
        // SetUp would go on to use a project that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        auto second = std::make_shared<Track>("Music");
        project()->addTrack(second, -1);
        // addClip below reaches its track with at(), which throws for a missing index, so both
        // tracks have to be there first.
        ASSERT_EQ(project()->tracks().size(), 2u);
        voice = addClip(0, "Voice", 1000000, 3000000);
        music = addClip(1, "Music", 0, 2000000);
        auto library = std::make_shared<AssetsDirectory>();
        library->uuid = "{lib-1}";
        library->label = "Studio";
        project()->externalAssetsFilePaths().push_back(library);
        // The palette has to be visible because type() relies on keyboard focus, which Qt does not
        // give to a widget in a hidden window.
        palette.show();
    }
    // Takes in and out in microseconds and derives the duration from them. The clip goes into the
    // project and its track receives just the uuid, so the palette can find a selected clip only
    // if the project knows it.
    std::shared_ptr<Clip> addClip(size_t track, const char* label, long long in, long long out)
    {
        auto clip = std::make_shared<Clip>("", "/nowhere/" + std::string(label) + ".wav");
        clip->setLabel(label);
        clip->setTimelineIn(in);
        clip->setTimelineOut(out);
        clip->setDuration(out - in);
        project()->addClip(clip);
        project()->tracks().at(track)->addClip(clip->uuid());
        return clip;
    }
    // Adds to the track's selection and leaves earlier selections on both tracks in place. A test
    // that wants a different clip alone must call clearSelection first.
    void select(size_t track, const std::shared_ptr<Clip>& clip)
    {
        project()->tracks().at(track)->addSelectedClip(clip->uuid());
        palette.updateUI();
    }
    // An ASSERT macro cannot be used in a function that returns a value, so a wrong widget name is
    // recorded here with EXPECT and the name is printed with the failure.
    template <class T>
    T* child(const char* name)
    {
        T* found = palette.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Reads one time as minutes, seconds and milliseconds, in that order. The prefix "clipIn"
    // reads clipInMinsSpinBox, clipInSecSpinBox and clipInMilliSpinBox.
    std::vector<int> row(const char* prefix)
    {
        std::vector<int> values;
        for (const char* part : {"MinsSpinBox", "SecSpinBox", "MilliSpinBox"})
            values.push_back(child<QSpinBox>((std::string(prefix) + part).c_str())->value());
        return values;
    }
    // Types into a box as a user does: select, type, Return.
    static void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        // Ctrl+A makes the typed text replace the shown value. Without it "59" would be inserted
        // next to the digits already in the box.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    std::shared_ptr<Clip> voice;
    std::shared_ptr<Clip> music;
    QClipInformationPaletteWidget palette;
};

} // namespace

TEST_F(QClipInformationPaletteWidgetTest, ShowsTheSelectedClipsFields)
{
    // 205500000 microseconds split into 3 minutes, 25 seconds and 500 milliseconds.
    voice->setTimelineIn(3 * 60000000LL + 25500000LL);
    voice->setTimelineOut(100 * 60000000LL);
    // One microsecond short of a second. The milliseconds are cut off, not rounded, so the boxes
    // show 0, 0 and 999 instead of carrying into the seconds.
    voice->setClipIn(999999);
    voice->setVolume(1.5f);
    voice->setEnabled(false);
    select(0, voice);
    EXPECT_TRUE(palette.isEnabled());
    EXPECT_EQ(palette.currentClip(), voice);
    EXPECT_EQ(row("timelineIn"), (std::vector<int>{3, 25, 500}));
    // Past the minutes box's range it shows the bound.
    EXPECT_EQ(row("timelineOut"), (std::vector<int>{99, 0, 0}));
    EXPECT_EQ(row("clipIn"), (std::vector<int>{0, 0, 999}));
    auto* volume = child<QDoubleSpinBox>("volumeDoubleSpinBox");
    EXPECT_DOUBLE_EQ(volume->value(), 150.0);
    EXPECT_EQ(volume->text(), "150.0 %");
    // The volume is a factor shown as a percentage. At 1.5 the box shows 150 while the slider
    // stays at 100, so the slider alone cannot tell the clip's volume.
    EXPECT_EQ(child<QSlider>("volumeHorizontalSlider")->value(), 100);
    EXPECT_EQ(child<QLineEdit>("labelLineEdit")->text(), "Voice");
    EXPECT_EQ(child<QLineEdit>("referencePathLineEdit")->text(), "/nowhere/Voice.wav");
    EXPECT_FALSE(child<QCheckBox>("enableCheckBox")->isChecked());
    // Leaving boxes that show a clamped time unchanged keeps the time.
    type(child<QSpinBox>("timelineOutSecSpinBox"), "0");
    // The boxes show 99:00.000, which is 5940000000, but the clip ends at 6000000000. Writing the
    // boxes back would cut a minute off the clip, so an edit has to be compared with what was
    // shown, not with the stored time.
    EXPECT_EQ(voice->timelineOut(), 100 * 60000000LL);
    EXPECT_TRUE(workspace.undoQueue().empty());
}

TEST_F(QClipInformationPaletteWidgetTest, LibraryComboListsTheSourcesAndShowsTheClipsOwn)
{
    const struct {
        const char* library;
        int index;
    } rows[] = {{"", 0}, {"primitive", 2}, {"local", 4}, {"{lib-1}", 5}, {"{gone}", 0}};
    // The rows after this pass expected positions: the project's own library follows five fixed
    // entries and lands at 5, while {gone}, which matches no source, falls back to 0.
    select(0, voice);
    auto* combo = child<QComboBox>("referenceSourceOrderComboBox");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.library);
        voice->setReferenceLibraryUuid(r.library);
        palette.updateUI();
        // The list is rebuilt on each updateUI. A count that stays at 6 through all rows shows
        // that the old entries are removed before new ones are added.
        ASSERT_EQ(combo->count(), 6);
        EXPECT_EQ(combo->itemText(0), "Absolute Path");
        EXPECT_EQ(combo->itemText(2), "Primitive");
        EXPECT_EQ(combo->itemText(4), "Local");
        EXPECT_EQ(combo->itemText(5), "Studio");
        EXPECT_EQ(combo->itemData(5).toString(), "{lib-1}");
        EXPECT_EQ(combo->currentIndex(), r.index);
    }
    // Refilling the combo box and moving its index from code must not count as a choice by the
    // user, or each refresh would add an undo step.
    EXPECT_TRUE(workspace.undoQueue().empty());

    // Choosing a source runs the reference change at once, with the path shown.
    combo->setCurrentIndex(4);
    // The last row left the combo box at 0, so moving it to 4 is a real change. Qt emits no index
    // change when the index is already the current one.
    EXPECT_EQ(voice->referenceLibraryUuid(), "local");
    EXPECT_EQ(voice->referenceFilename(), "/nowhere/Voice.wav");
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    workspace.undoCommand();
    // Undo restores the stored id {gone}, although the combo box could show it merely as entry 0.
    EXPECT_EQ(voice->referenceLibraryUuid(), "{gone}");
}

TEST_F(QClipInformationPaletteWidgetTest, EachEditIsOneUndoStepAndUnchangedFieldsRunNothing)
{
    select(0, voice);
    // The clip starts at 0 : 1 : 0; each box left is one step.
    type(child<QSpinBox>("timelineInMinsSpinBox"), "59");
    // 59 minutes and the remaining 1 second make 3541 s. The value is stored as typed even though
    // the clip was set up to end at 3 s.
    EXPECT_EQ(voice->timelineIn(), 3541000000LL);
    type(child<QSpinBox>("timelineInSecSpinBox"), "0");
    EXPECT_EQ(voice->timelineIn(), 3540000000LL);
    EXPECT_EQ(row("timelineIn"), (std::vector<int>{59, 0, 0}));
    type(child<QSpinBox>("clipInMilliSpinBox"), "250");
    EXPECT_EQ(voice->clipIn(), 250000);
    type(child<QLineEdit>("labelLineEdit"), "Line 1");
    EXPECT_EQ(voice->label(), "Line 1");
    QTest::mouseClick(child<QCheckBox>("enableCheckBox"), Qt::LeftButton);
    EXPECT_FALSE(voice->enabled());
    type(child<QDoubleSpinBox>("volumeDoubleSpinBox"), "50");
    EXPECT_FLOAT_EQ(voice->volume(), 0.5f);
    EXPECT_EQ(child<QSlider>("volumeHorizontalSlider")->value(), 50);
    // Six edits have run: start minutes, start seconds, clip-in milliseconds, label, enabled and
    // volume. The slider moving to 50 along with the volume box added no step of its own.
    ASSERT_EQ(workspace.undoQueue().size(), 6u);

    // Return in fields whose values match the clip adds nothing.
    for (const char* name : {"timelineInSecSpinBox", "timelineOutMinsSpinBox", "clipInMinsSpinBox"}) {
        // One box from each of the three times is enough, since each time is compared as a whole
        // with the clip's value.
        child<QSpinBox>(name)->setFocus();
        QTest::keyClick(child<QSpinBox>(name), Qt::Key_Return);
    }
    child<QLineEdit>("labelLineEdit")->setFocus();
    QTest::keyClick(child<QLineEdit>("labelLineEdit"), Qt::Key_Return);
    EXPECT_EQ(workspace.undoQueue().size(), 6u);

    // The slider moves the box while dragged and sets the volume on release.
    auto* slider = child<QSlider>("volumeHorizontalSlider");
    // setValue emits the value change but not sliderReleased, which is the state in the middle of
    // a drag: the box follows to 30 and the clip keeps 0.5.
    slider->setValue(30);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("volumeDoubleSpinBox")->value(), 30.0);
    EXPECT_FLOAT_EQ(voice->volume(), 0.5f);
    // The release is emitted by hand because no mouse is involved. It turns the whole drag into
    // one undo step.
    emit slider->sliderReleased();
    EXPECT_FLOAT_EQ(voice->volume(), 0.3f);
    EXPECT_EQ(workspace.undoQueue().size(), 7u);

    // Six earlier edits and the slider release make seven steps. Undoing exactly that many must
    // bring back the values from SetUp.
    for (int i = 0; i < 7; ++i)
        workspace.undoCommand();
    EXPECT_EQ(voice->timelineIn(), 1000000);
    EXPECT_EQ(voice->clipIn(), 0);
    EXPECT_EQ(voice->label(), "Voice");
    EXPECT_TRUE(voice->enabled());
    EXPECT_FLOAT_EQ(voice->volume(), 1.0f);
}

TEST_F(QClipInformationPaletteWidgetTest, UpperTrackWinsAndWithoutAClipThePaletteIsDisabled)
{
    select(1, music);
    EXPECT_EQ(palette.currentClip(), music);
    // Music stays selected on track 1, so this checks precedence between two selections: the lower
    // track index wins.
    select(0, voice);
    EXPECT_EQ(palette.currentClip(), voice);

    // A selection naming no clip is skipped.
    project()->tracks().at(0)->clearSelection();
    // Track 0 now has a selection that leads to no clip. The search must go on to track 1 instead
    // of stopping at the first track with a selection.
    project()->tracks().at(0)->addSelectedClip("{no-such-clip}");
    palette.updateUI();
    EXPECT_EQ(palette.currentClip(), music);

    project()->tracks().at(1)->clearSelection();
    palette.updateUI();
    EXPECT_EQ(palette.currentClip(), nullptr);
    EXPECT_FALSE(palette.isEnabled());
    // Losing the clip clears the fields to neutral values: empty text, an empty source list, 100
    // percent and zero times.
    EXPECT_TRUE(child<QLineEdit>("labelLineEdit")->text().isEmpty());
    EXPECT_EQ(child<QComboBox>("referenceSourceOrderComboBox")->count(), 0);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("volumeDoubleSpinBox")->value(), 100.0);
    EXPECT_EQ(row("timelineOut"), (std::vector<int>{0, 0, 0}));
    // With nothing to edit the slots run no command.
    child<QSpinBox>("timelineInMinsSpinBox")->setValue(5);
    child<QLineEdit>("labelLineEdit")->setText("Other");
    // A disabled palette keeps the user out but does not stop direct calls. The slots themselves
    // must therefore check for a current clip before they build a command.
    palette.setTimelineInSpinBox();
    palette.setLabelLineEdit();
    palette.setVolume();
    palette.setEnableCheckBox(true);
    EXPECT_TRUE(workspace.undoQueue().empty());

    // Without a project the palette is only disabled: its fields keep what
    // they showed.
    project()->tracks().at(0)->clearSelection();
    // The unknown uuid was removed from track 0 just before, which leaves Voice as the only
    // selection. The label is filled again so that the check after closing has something to keep.
    select(0, voice);
    ASSERT_EQ(child<QLineEdit>("labelLineEdit")->text(), "Voice");
    workspace.closeProject(false, false);
    palette.updateUI();
    EXPECT_FALSE(palette.isEnabled());
    EXPECT_EQ(child<QLineEdit>("labelLineEdit")->text(), "Voice");
}

// The timeline's info button shows the registered palette and hides it again.
TEST_F(QClipInformationPaletteWidgetTest, TimelineInfoButtonTogglesThePalette)
{
    auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
    // The test registers a palette that it deletes itself. The saved map is put back at the end so
    // that the application holds no pointer to it.
    const std::map<QString, QPaletteWidget*> saved = registry;
    auto* registered = new QClipInformationPaletteWidget(nullptr);
    g_customApplication->addPaletteWidget(registered);
    // Refreshes the fixture's own palette, not the registered one, which has to find Voice itself
    // once the button shows it.
    select(0, voice);
    {
        // The inner scope destroys the timeline, and its info button with it, before the
        // registered palette is taken down.
        QPanelTimelinePaletteWidget timeline(nullptr);
        timeline.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
        // This click puts the panel into the timeline view, whose toolbar holds the info button
        // looked up below.
        QTest::mouseClick(timeline.findChild<QToolButton*>("timelineToolButton"), Qt::LeftButton);
        ASSERT_EQ(timeline.viewMode(), PanelTimelinePaletteViewModeTimeline);
        // Wide enough that the toolbar keeps its palette buttons.
        timeline.resize(1600, 200);
        QCoreApplication::processEvents();
        auto* info = timeline.findChild<QToolButton*>("audioInfoToolButton");
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->isVisible());
        QTest::mouseClick(info, Qt::LeftButton);
        EXPECT_TRUE(g_customApplication->paletteWidgetVisible(registered));
        EXPECT_TRUE(info->isChecked());
        EXPECT_EQ(registered->currentClip(), voice);
        QTest::mouseClick(info, Qt::LeftButton);
        EXPECT_FALSE(g_customApplication->paletteWidgetVisible(registered));
        EXPECT_FALSE(info->isChecked());
    }
    // Showing the palette may have placed it in a tab widget. It is taken out of there before the
    // windows are closed, because the test deletes it by hand afterwards.
    if (registered->tabWidget())
        registered->tabWidget()->removePage(registered);
    g_customApplication->closeAllPaletteWindows();
    delete registered;
    registry = saved;
}

} // namespace QClipInformationPaletteWidgetTestCases
