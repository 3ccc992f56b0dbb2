// The stage object dialogs over the selected panels of a small saved
// project whose stages are built here: the common object list, the boxes
// that follow the chosen object, and the track and tween jobs checked on the
// panel files read back from disk.

#include "UI/Dialogs/QStageObjectPasteAttributesDialog.h"
#include "UI/Dialogs/QStageObjectTrackDialog.h"
#include "UI/Dialogs/QStageObjectTweenDialog.h"

#include "../PanelProjectFixture.h"
#include "../TestFileAccessUtils.h"
#include "Base/BinaryOutput.h"
#include "Base/CoordinateFrame.h"
#include "Commands-Qt/Stage/StageAttributesRecord.h"
#include "Commands/Command.h"
#include "Base/Matrix4.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryNull.h"
#include "UI/Dialogs/StageObjectPanels.h"
#include "UI/Workspaces/QWorkspaceEditMenu.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <cmath>
#include <memory>
#include <string>

namespace QStageObjectDialogsTestCases {

namespace {

// Finds a widget by its object name. A missing one is reported by name but not fatally, and null
// is returned, so a caller that uses the result directly will crash just after the message.
template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

constexpr float kTolerance = 1e-5f;
// Turns degrees into radians, the unit the entries' rotations take: 90 * kDegree is about 1.5708.
constexpr float kDegree = 3.14159265358979f / 180.0f;

// Compares each axis on its own, so a failure names the axis that is off. Some callers widen the
// tolerance to 1e-4 where the result has gone through more float steps.
void expectNear(const G3D::Vector3& actual, const G3D::Vector3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The entry of that label; a test that asks for one that is not there fails
// here rather than crash.
const StageEntry& named(Stage* stage, const std::string& label) {
    static const StageEntryNull missing("missing");
    // This share ends when the function returns, so the reference handed out lasts only while the
    // stage itself keeps the entry. The fallback is static and so outlives the call.
    std::shared_ptr<StageEntry> found = stage ? stage->stageEntryFromlabel(label, true) : nullptr;
    EXPECT_TRUE(found) << label;
    if (found)
        return *found;
    return missing;
}

// The fourth column of the world matrix is the position after the transforms of all parents,
// unlike translation(), which is relative to the parent.
G3D::Vector3 worldPosition(const StageEntry& entry) { return entry.worldMatrix().column(3).xyz(); }
// Takes the rotation of a rigid frame, without scale, so that direction checks also work on scaled
// objects.
G3D::Matrix3 worldRotation(const StageEntry& entry) { return entry.worldMatrix().approxCoordinateFrame().rotation; }
// A frame looks along its -z axis.
G3D::Vector3 lookVector(const StageEntry& entry) { return -worldRotation(entry).column(2); }

// Tests here follow one order: build stages in memory, save and select them, construct the dialog,
// run the job, then read the result. The selection has to be set before the dialog is constructed,
// because the dialog gathers its panels and fills its object lists then. Message boxes are
// recorded in boxes and folder requests in access, and both are emptied just before the part under
// test.
class StageObjectDialogsTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
    }
    void TearDown() override {
        // The base closes down while the file access object is still installed; it is removed from
        // the application afterwards.
        PanelProjectFixture::TearDown();
        g_customApplication->setFileAccess(nullptr);
    }
    // Gives the panel's stage as it stands in memory, with unsaved changes. Don't keep the
    // reference across a reread() of the same panel, which unloads it.
    Stage& stage(size_t panel) {
        std::string errors;
        std::shared_ptr<Panel> loaded = manager()->loadPanel(uuid(panel), true, true, errors);
        EXPECT_TRUE(loaded && loaded->stage(true)) << errors;
        return *loaded->stage(true);
    }
    // The position is relative to the parent when one is given. A ball at (1, 0, 0) under a rig at
    // (5, 0, 0) turned 90 degrees about y stands at (5, 0, -1) in the world. The entry is returned
    // so that a test can turn, scale or later remove it.
    std::shared_ptr<StageEntry> add(size_t panel, const std::string& label, const G3D::Vector3& at,
                                    const std::shared_ptr<StageEntry>& parent = nullptr) {
        auto entry = std::make_shared<StageEntryNull>(label);
        entry->setTranslation(at);
        if (parent)
            stage(panel).addEntryToParent(parent, entry);
        else
            stage(panel).addEntryToRoot(entry);
        return entry;
    }
    // Every panel saved as built, then the given ones selected.
    void saveAndSelect(std::initializer_list<size_t> selected) {
        for (size_t i = 0; i < project()->panelCount(); ++i) {
            std::string errors;
            // Marked by hand so that the save does not depend on whether building the stage marked
            // the panel.
            project()->panel(i)->setChangedSinceSave(true);
            ASSERT_TRUE(manager()->savePanel(uuid(i), false, errors)) << errors;
        }
        project()->currentSelectedPanelsUuids().clear();
        for (size_t i : selected)
            project()->currentSelectedPanelsUuids()[uuid(i)] = true;
        // Drops what building and saving recorded, so that the counts in a test belong to the job
        // alone.
        boxes.clear();
        access->requests.clear();
    }
    // The panel's stage as its file holds it now.
    Stage* reread(size_t panel) {
        // Unloading first throws away the copy in memory, so the load has to read the file.
        // Unsaved changes are lost, so check them before calling this.
        manager()->unloadPanel(uuid(panel));
        std::string errors;
        std::shared_ptr<Panel> loaded = manager()->loadPanel(uuid(panel), false, true, errors);
        EXPECT_TRUE(loaded) << errors;
        return loaded ? loaded->stage(true) : nullptr;
    }
    static void choose(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        // findText gives -1 for an absent item, and setting that index would quietly clear the
        // box; the assertion reports the text instead.
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }
    // A record of one translation on the clipboard, marked as ours unless
    // foreign.
    static void putTranslation(const G3D::Vector3& v, bool foreign) {
        G3D::BinaryOutput output;
        // The record starts with the number of values that follow, here one. The value type
        // written with the name tells that v3 is the field in use.
        output.writeUInt32(1);
        StageAttributesRecord::Value value;
        value.v3 = v;
        StageAttributesRecord::writeValue(output, "translation", StageAttributesRecord::ValueType::Vector3, value);
        auto* data = new QMimeData;
        data->setData(StageAttributesRecord::kMime,
                      QByteArray(reinterpret_cast<const char*>(output.getCArray()), qsizetype(output.size())));
        if (!foreign)
            EditMenuClipboard::markOwnData(*data);
        // The clipboard takes ownership of the mime data, so it must not be deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Three panels, each with "ball" at (i, 0, 0), saved and selected, the
    // workspace showing the stage.
    void threeBalls() {
        makeProject(3);
        // An assertion in a helper ends only that helper. Tests that call this one therefore check
        // HasFatalFailure() themselves before going on.
        ASSERT_FALSE(HasFatalFailure());
        for (size_t i = 0; i < 3; ++i)
            add(i, "ball", G3D::Vector3(float(i), 0, 0));
        saveAndSelect({0, 1, 2});
        // The marks are cleared once the files are written, so that a mark seen later shows that
        // the paste touched that panel.
        for (size_t i = 0; i < 3; ++i)
            project()->panel(i)->setChangedSinceSave(false);
        workspace.setViewportMode(ViewportModeStage);
    }
    G3D::Vector3 ball(size_t panel) { return named(&stage(panel), "ball").translation(); }
    std::shared_ptr<TestFileAccessUtils> access;
};

TEST_F(StageObjectDialogsTest, OnlyObjectsWithTheSameAncestorsInEveryPanelAreOffered) {
    makeProject(3);
    // A fatal failure inside makeProject returns from makeProject alone; without this check the
    // test would go on with panels that may not exist.
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < 3; ++i) {
        add(i, "ball", G3D::Vector3::zero());
        // "box" hangs under "rig" except in the middle panel, where it hangs
        // under "other".
        std::shared_ptr<StageEntry> rig = add(i, i == 1 ? "other" : "rig", G3D::Vector3::zero());
        add(i, "box", G3D::Vector3::zero(), rig);
    }
    // This label exists in the last selected panel but not in the other two, so it must stay out
    // of the list.
    add(2, "extra", G3D::Vector3::zero());
    // The fourth panel is not selected and does not narrow the list.
    ASSERT_TRUE(manager()->newPanel(project()->panel(2), PanelIncrementPanel, false, false, true));
    saveAndSelect({0, 1, 2});

    QStageObjectTrackDialog track(nullptr);
    EXPECT_EQ(track.selectedPanels().size(), 3u);
    QStringList items;
    for (int i = 0; i < child<QComboBox>(track, "objectComboBox")->count(); ++i)
        items << child<QComboBox>(track, "objectComboBox")->itemText(i);
    // "rig" is missing because the middle panel has "other" in its place, and "box" because its
    // parent differs there, although all three panels have a "box". The cameras come with every
    // stage.
    EXPECT_EQ(items, QStringList({"ball", "editCamera", "frontCamera", "leftCamera", "panelCamera", "topCamera"}));
    EXPECT_EQ(child<QComboBox>(track, "targetObjectComboBox")->count(), items.size());
    // The two lists hold the same items but start differently: the object on "panelCamera", the
    // target on the first item, "ball".
    EXPECT_EQ(child<QComboBox>(track, "objectComboBox")->currentText(), "panelCamera");
    EXPECT_EQ(child<QComboBox>(track, "targetObjectComboBox")->currentIndex(), 0);
    EXPECT_TRUE(child<QRadioButton>(track, "rotateRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(track, "removeRollCheckBox")->isChecked());
    // The Remove Roll tick follows the chosen object: on for the cameras tried here, off for a
    // plain object.
    choose(child<QComboBox>(track, "objectComboBox"), "ball");
    EXPECT_FALSE(child<QCheckBox>(track, "removeRollCheckBox")->isChecked());
    choose(child<QComboBox>(track, "objectComboBox"), "topCamera");
    EXPECT_TRUE(child<QCheckBox>(track, "removeRollCheckBox")->isChecked());
    // A pure translation has no turn to straighten, so the box is disabled, but it keeps its tick
    // for when a rotating mode is chosen again.
    child<QRadioButton>(track, "translateRadioButton")->setChecked(true);
    EXPECT_FALSE(child<QCheckBox>(track, "removeRollCheckBox")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(track, "removeRollCheckBox")->isChecked());
    child<QRadioButton>(track, "rotateTranslateRadioButton")->setChecked(true);
    EXPECT_TRUE(child<QCheckBox>(track, "removeRollCheckBox")->isEnabled());

    QStageObjectTweenDialog tween(nullptr);
    EXPECT_EQ(child<QComboBox>(tween, "objectComboBox")->count(), items.size());
    EXPECT_EQ(child<QComboBox>(tween, "objectComboBox")->currentText(), "panelCamera");
    EXPECT_TRUE(child<QCheckBox>(tween, "removeRollCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(tween, "cameraAttributesCheckBox")->isEnabled());
    EXPECT_EQ(child<QComboBox>(tween, "rotationModeComboBox")->count(), 2);
    choose(child<QComboBox>(tween, "objectComboBox"), "ball");
    EXPECT_FALSE(child<QCheckBox>(tween, "removeRollCheckBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(tween, "cameraAttributesCheckBox")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(tween, "cameraRetainLookAtOffsetCheckBox")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(tween, "translateCheckBox")->isChecked() && child<QCheckBox>(tween, "scaleCheckBox")->isChecked());
    // Index 1 is the legacy rotation mode, which offers no roll removal; index 0 brings it back.
    child<QComboBox>(tween, "rotationModeComboBox")->setCurrentIndex(1);
    EXPECT_FALSE(child<QCheckBox>(tween, "removeRollCheckBox")->isEnabled());
    child<QComboBox>(tween, "rotationModeComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(child<QCheckBox>(tween, "removeRollCheckBox")->isEnabled());
    // Without rotation, the mode list, its label and Remove Roll are all disabled together.
    child<QCheckBox>(tween, "rotateCheckBox")->setChecked(false);
    EXPECT_FALSE(child<QComboBox>(tween, "rotationModeComboBox")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(tween, "removeRollCheckBox")->isEnabled());
    EXPECT_FALSE(child<QLabel>(tween, "label_3")->isEnabled());
}

TEST_F(StageObjectDialogsTest, OnlyPanelsSelectedTrueAreGatheredAndNoneGiveEmptyLists) {
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    saveAndSelect({1});
    // A selected uuid that names no panel of the project is not gathered.
    project()->currentSelectedPanelsUuids()["{not-a-panel}"] = true;
    // The selection maps a uuid to a bool, so a panel can be present in it and still not be
    // selected. Of the three keys now in the map, only panel 1 counts.
    project()->currentSelectedPanelsUuids()[uuid(0)] = false;
    QStageObjectTrackDialog track(nullptr);
    EXPECT_EQ(track.selectedPanels().size(), 1u);
    // Selected panels are gathered in the constructor, so a new dialog is made to see the emptied
    // selection.
    project()->currentSelectedPanelsUuids().clear();
    QStageObjectTrackDialog none(nullptr);
    EXPECT_TRUE(none.selectedPanels().empty());
    EXPECT_EQ(child<QComboBox>(none, "objectComboBox")->count(), 0);
    EXPECT_EQ(child<QComboBox>(none, "targetObjectComboBox")->count(), 0);
}

// Mode 2 carries a child of a moved group by the target's displacement; the
// box asks about one panel; the second panel's file holds the new place and
// the first panel is marked changed but left as it was.
TEST_F(StageObjectDialogsTest, TrackTranslateMovesTheObjectByTheTargetsDisplacement) {
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < 2; ++i) {
        // The parent is turned so that world and local axes differ. The ball starts at world (5,
        // 0, -1); moving it by world (1, 4, 6) gives (6, 4, 5), which is (-5, 4, 1) in the rig's
        // own axes. Adding the displacement to the local translation would fail the check.
        std::shared_ptr<StageEntry> rig = add(i, "rig", G3D::Vector3(5, 0, 0));
        rig->setRotation(G3D::Vector3(0, 90 * kDegree, 0));
        add(i, "ball", G3D::Vector3(1, 0, 0), rig);
        // The target moves from (1, 0, 0) to (2, 4, 6), a displacement of (1, 4, 6). The non-zero
        // start tells a displacement from a plain copy of the target's position.
        add(i, "car", i == 0 ? G3D::Vector3(1, 0, 0) : G3D::Vector3(2, 4, 6));
    }
    saveAndSelect({0, 1});
    QStageObjectTrackDialog dialog(nullptr);
    choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
    choose(child<QComboBox>(dialog, "targetObjectComboBox"), "car");
    child<QRadioButton>(dialog, "translateRadioButton")->setChecked(true);
    // Read before the job runs, since the job changes this same stage.
    const G3D::Vector3 before = worldPosition(named(&stage(1), "ball"));
    dialog.trackObject(&workspace, true);

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().title, g_customApplication->appName() + ": Track Objects:");
    // Two panels are selected but the first serves as the reference, so the count is one.
    EXPECT_EQ(boxes.front().text, "Track will modify 1 Panels permanently.\nDo you wish to continue.");
    EXPECT_EQ(boxes.front().informativeText, "These actions are not undoable.\n");
    EXPECT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
    EXPECT_FALSE(access->requests.empty());
    EXPECT_TRUE(project()->panel(0)->changedSinceSave());
    EXPECT_FALSE(project()->panel(1)->changedSinceSave());
    Stage* saved = reread(1);
    ASSERT_TRUE(saved);
    expectNear(worldPosition(named(saved, "ball")), before + G3D::Vector3(1, 4, 6));
    // Turned by nothing.
    expectNear(lookVector(named(saved, "ball")), G3D::Vector3(-1, 0, 0));
    Stage* first = reread(0);
    ASSERT_TRUE(first);
    expectNear(worldPosition(named(first, "ball")), G3D::Vector3(5, 0, -1));
}

// Mode 1: the direction the object had towards the target's first place
// now points at the target's place in this panel; the object stays put.
TEST_F(StageObjectDialogsTest, TrackRotateTurnsTheObjectTowardsTheTarget) {
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < 2; ++i) {
        add(i, "ball", G3D::Vector3(0, 0, 0));
        // From the origin the target is first seen along -z, where an unturned object looks, and
        // then along +x. The ball should therefore end up looking along +x. The rotate mode is the
        // dialog's starting choice, so no radio button is set.
        add(i, "car", i == 0 ? G3D::Vector3(0, 0, -10) : G3D::Vector3(10, 0, 0));
    }
    saveAndSelect({0, 1});
    QStageObjectTrackDialog dialog(nullptr);
    choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
    choose(child<QComboBox>(dialog, "targetObjectComboBox"), "car");
    dialog.trackObject(&workspace, false);
    // The message is evaluated only when the check fails, that is when there is a box, so front()
    // is not called on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    Stage* saved = reread(1);
    ASSERT_TRUE(saved);
    const StageEntry& ball = named(saved, "ball");
    expectNear(lookVector(ball), G3D::Vector3(1, 0, 0));
    expectNear(worldPosition(ball), G3D::Vector3::zero());
    expectNear(ball.scale(), G3D::Vector3(1, 1, 1));
}

// Mode 3 with a camera pitched down at the target: the camera is carried to
// the target's new place and turn, and its look-at point goes with it (the
// target again), without the camera being aimed anew.
TEST_F(StageObjectDialogsTest, TrackRotateAndTranslateCarriesACameraAndItsLookAtPoint) {
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < 2; ++i) {
        // The camera's offset from the target is (0, 10, 10). Turned 90 degrees about y it becomes
        // (10, 10, 0), and added to the target's new place (10, 0, 0) it gives the expected (20,
        // 10, 0). The view direction turns likewise from (0, -s, -s) to (-s, -s, 0).
        std::shared_ptr<StageEntry> car = add(i, "car", i == 0 ? G3D::Vector3::zero() : G3D::Vector3(10, 0, 0));
        if (i == 1)
            car->setRotation(G3D::Vector3(0, 90 * kDegree, 0));
        StageEntryCamera& camera = *stage(i).panelCamera();
        camera.setTranslation(G3D::Vector3(0, 10, 10), false);
        camera.setCameraLookAtPos(G3D::Vector3::zero(), true, false, G3D::Vector3::unitY());
    }
    saveAndSelect({0, 1});
    QStageObjectTrackDialog dialog(nullptr);
    EXPECT_EQ(child<QComboBox>(dialog, "objectComboBox")->currentText(), "panelCamera");
    choose(child<QComboBox>(dialog, "targetObjectComboBox"), "car");
    child<QRadioButton>(dialog, "rotateTranslateRadioButton")->setChecked(true);
    EXPECT_TRUE(child<QCheckBox>(dialog, "removeRollCheckBox")->isChecked());
    dialog.trackObject(&workspace, true);
    EXPECT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
    Stage* saved = reread(1);
    ASSERT_TRUE(saved);
    const StageEntryCamera& camera = *saved->panelCamera();
    expectNear(worldPosition(camera), G3D::Vector3(20, 10, 0));
    const float s = std::sqrt(0.5f);
    expectNear(lookVector(camera), G3D::Vector3(-s, -s, 0));
    expectNear(camera.cameraLookAtPos(), G3D::Vector3(10, 0, 0), 1e-4f);
}

// An object that one panel lacks skips that panel with a line in the error
// box; the others are tracked and saved.
TEST_F(StageObjectDialogsTest, APanelWithoutTheObjectIsSkippedWithItsErrorLine) {
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    // Keeps the middle panel's ball so that it can be taken out after the dialog has been built.
    std::shared_ptr<StageEntry> gone;
    for (size_t i = 0; i < 3; ++i) {
        std::shared_ptr<StageEntry> ball = add(i, "ball", G3D::Vector3::zero());
        add(i, "car", G3D::Vector3(0, 0, i == 0 ? 0 : 3));
        if (i == 1)
            gone = ball;
    }
    saveAndSelect({0, 1, 2});
    QStageObjectTrackDialog dialog(nullptr);
    choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
    choose(child<QComboBox>(dialog, "targetObjectComboBox"), "car");
    child<QRadioButton>(dialog, "translateRadioButton")->setChecked(true);
    // Removed only after the dialog has listed and chosen it. Had it been missing earlier, the
    // common list would not have offered "ball" at all.
    stage(1).removeEntry(gone, true, true);

    dialog.trackObject(&workspace, true);
    // The first box is the confirmation, the second the list of issues.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.toStdString(), "The following issues occurred during Stage Object Track:");
    const std::string line = "Object \"ball\" not found in panel \"" + project()->panel(1)->name() + "\".";
    // The line may stand in either the informative or the detailed text, so both are searched as
    // one string.
    EXPECT_NE((boxes[1].informativeText + boxes[1].detailedText).toStdString().find(line), std::string::npos)
        << boxes[1].informativeText.toStdString();
    Stage* saved = reread(2);
    ASSERT_TRUE(saved);
    // The target moved 3 along z, so the ball in the last panel is at z = 3: the skipped panel did
    // not end the job.
    expectNear(worldPosition(named(saved, "ball")), G3D::Vector3(0, 0, 3));
}

// A refused project folder stops the job before the first save: the file
// keeps its old place, the changed panel keeps the new one in memory.
TEST_F(StageObjectDialogsTest, ARefusedFolderStopsTheJobBeforeSaving) {
    makeProject(2);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < 2; ++i) {
        add(i, "ball", G3D::Vector3::zero());
        add(i, "car", G3D::Vector3(0, i == 0 ? 0 : 2, 0));
    }
    saveAndSelect({0, 1});
    // Refused only after the fixture has written its files, so that the refusal meets the job
    // alone.
    access->allow = false;
    QStageObjectTrackDialog dialog(nullptr);
    choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
    choose(child<QComboBox>(dialog, "targetObjectComboBox"), "car");
    child<QRadioButton>(dialog, "translateRadioButton")->setChecked(true);
    dialog.trackObject(&workspace, true);
    EXPECT_EQ(access->requests.size(), 1u);
    // The state in memory has to be checked before reread(), which unloads the panel and with it
    // the unsaved move.
    EXPECT_TRUE(project()->panel(1)->changedSinceSave());
    expectNear(named(&stage(1), "ball").translation(), G3D::Vector3(0, 2, 0));
    Stage* saved = reread(1);
    ASSERT_TRUE(saved);
    expectNear(named(saved, "ball").translation(), G3D::Vector3::zero());
}

// Three panels: the middle one gets the blend at t = 0.5, the last one is
// written again with its own key; a turn from 10 to 300 degrees about y
// goes the short way, through 335 degrees.
TEST_F(StageObjectDialogsTest, TweenBlendsTheMiddlePanelAndRewritesTheLast) {
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    // The middle panel's own 100 degrees must not show in the result. From 10 to 300 the direct
    // way is 290 degrees, the other way 70; half of that back from 10 is -25, which is 335.
    const float angles[3] = {10, 100, 300};
    for (size_t i = 0; i < 3; ++i) {
        // The first and last keys blend to (5, 10, 15) for the translation, and scales 1 and 3
        // blend to 2. The middle panel starts from neither.
        std::shared_ptr<StageEntry> ball = add(i, "ball", i == 2 ? G3D::Vector3(10, 20, 30) : G3D::Vector3::zero());
        ball->setRotation(G3D::Vector3(0, angles[i] * kDegree, 0));
        ball->setScale(i == 2 ? G3D::Vector3(3, 3, 3) : G3D::Vector3(1, 1, 1));
    }
    saveAndSelect({0, 1, 2});
    QStageObjectTweenDialog dialog(nullptr);
    choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
    dialog.tweenObject(&workspace, true);

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().title, g_customApplication->appName() + ": Tween Objects:");
    EXPECT_EQ(boxes.front().text, "Tween will modify 1 Panels permanently.\nDo you wish to continue.");
    EXPECT_EQ(boxes.front().informativeText, "These actions are not undoable.\n");
    EXPECT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
    EXPECT_TRUE(project()->panel(0)->changedSinceSave());
    Stage* middle = reread(1);
    ASSERT_TRUE(middle);
    const StageEntry& ball = named(middle, "ball");
    expectNear(ball.translation(), G3D::Vector3(5, 10, 15));
    expectNear(ball.scale(), G3D::Vector3(2, 2, 2));
    const float a = 335 * kDegree;
    // The z axis of a turn by a about y is (sin a, 0, cos a), and the object looks the opposite
    // way.
    expectNear(lookVector(ball), -G3D::Vector3(std::sin(a), 0, std::cos(a)));
    Stage* last = reread(2);
    ASSERT_TRUE(last);
    // The last panel is at t = 1, so its own values must survive being written again.
    expectNear(named(last, "ball").translation(), G3D::Vector3(10, 20, 30), 1e-4f);
    expectNear(named(last, "ball").scale(), G3D::Vector3(3, 3, 3), 1e-5f);
    expectNear(lookVector(named(last, "ball")), -G3D::Vector3(std::sin(300 * kDegree), 0, std::cos(300 * kDegree)));
}

// Legacy blends the Euler angles one by one: 10 and 300 degrees meet at 155.
TEST_F(StageObjectDialogsTest, TweenLegacyBlendsTheEulerAngles) {
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    // The middle panel starts at 10 degrees, so reading (10 + 300) / 2 = 155 shows that it was
    // changed.
    for (size_t i = 0; i < 3; ++i)
        add(i, "ball", G3D::Vector3::zero())->setRotation(G3D::Vector3(0, (i == 2 ? 300 : 10) * kDegree, 0));
    saveAndSelect({0, 1, 2});
    QStageObjectTweenDialog dialog(nullptr);
    choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
    child<QComboBox>(dialog, "rotationModeComboBox")->setCurrentIndex(1);
    dialog.tweenObject(&workspace, false);
    Stage* middle = reread(1);
    ASSERT_TRUE(middle);
    EXPECT_NEAR(named(middle, "ball").rotation().y, 155 * kDegree, 1e-5f);
}

// Retain LookAtPoint Offset puts the camera on its own viewing axis at the
// blended distance (10 and 20 give 15) from the blended look-at point.
TEST_F(StageObjectDialogsTest, TweenKeepsACameraOnItsAxisAtTheBlendedDistance) {
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < 3; ++i) {
        StageEntryCamera& camera = *stage(i).panelCamera();
        // Blending the positions alone would give (5, 0, 10), about 11.2 from the look-at point
        // and off the blended view axis. Keeping the distance puts the camera at about (10.6, 0,
        // 10.6), which is 15 away.
        camera.setTranslation(i == 2 ? G3D::Vector3(0, 0, 20) : G3D::Vector3(10, 0, 0), false);
        camera.setCameraLookAtPos(i == 2 ? G3D::Vector3(0, 0, 0) : G3D::Vector3(0, 0, 0), true, false,
                                  G3D::Vector3::unitY());
        // 30 and 50 blend to the 40 checked at the end, which shows that the camera's own
        // attributes are tweened along with its placement.
        camera.cameraFocalLength = i == 2 ? 50.0f : 30.0f;
    }
    saveAndSelect({0, 1, 2});
    QStageObjectTweenDialog dialog(nullptr);
    EXPECT_EQ(child<QComboBox>(dialog, "objectComboBox")->currentText(), "panelCamera");
    dialog.tweenObject(&workspace, false);
    Stage* middle = reread(1);
    ASSERT_TRUE(middle);
    const StageEntryCamera& camera = *middle->panelCamera();
    const G3D::Vector3 offset = worldPosition(camera) - camera.cameraLookAtPos();
    EXPECT_NEAR(offset.length(), 15.0f, 1e-4f);
    // The camera looks along its -z axis, so it has to stand on the +z side of its look-at point.
    expectNear(offset.direction(), worldRotation(camera).column(2));
    const float s = std::sqrt(0.5f);
    expectNear(lookVector(camera), G3D::Vector3(-s, 0, -s));
    EXPECT_NEAR(camera.cameraFocalLength, 40.0f, 1e-5f);
}

// A camera looking straight down has no level direction to straighten to:
// Remove Roll leaves it as it is instead of scaling it to nothing or
// spinning it after rounding noise.
TEST_F(StageObjectDialogsTest, TweenWithRemoveRollKeepsAStraightDownCameraWhole) {
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    // The z axis points up, so the view goes straight down. A level x axis would come from
    // crossing the vertical with the view axis, and here the two are parallel, so the product has
    // no length.
    const G3D::Matrix3 down = G3D::Matrix3::fromColumns(G3D::Vector3(1, 0, 0), G3D::Vector3(0, 0, -1),
                                                        G3D::Vector3(0, 1, 0));
    for (size_t i = 0; i < 3; ++i) {
        StageEntryCamera& camera = *stage(i).panelCamera();
        camera.setTranslation(G3D::Vector3(0, i == 2 ? 20.0f : 10.0f, 0), false);
        camera.setRotation(down, false);
        camera.setCameraLookAtPos(G3D::Vector3::zero(), false, true, G3D::Vector3::unitY());
    }
    saveAndSelect({0, 1, 2});
    QStageObjectTweenDialog dialog(nullptr);
    // The check is of use only if roll removal is switched on, so the tick is asserted rather than
    // assumed.
    ASSERT_TRUE(child<QCheckBox>(dialog, "removeRollCheckBox")->isChecked());
    dialog.tweenObject(&workspace, false);
    EXPECT_EQ(boxes.size(), 0u) << boxes.back().text.toStdString();
    Stage* middle = reread(1);
    ASSERT_TRUE(middle);
    const StageEntryCamera& camera = *middle->panelCamera();
    // Axes built from a product without length would show up here as a collapsed scale.
    expectNear(camera.scale(), G3D::Vector3(1, 1, 1));
    expectNear(lookVector(camera), G3D::Vector3(0, -1, 0));
    // Not turned about the vertical either.
    expectNear(worldRotation(camera).column(0), G3D::Vector3(1, 0, 0));
    // Heights 10 and 20 blend to 15, and the distance to the look-at point at the origin blends to
    // the same 15.
    expectNear(worldPosition(camera), G3D::Vector3(0, 15, 0), 1e-4f);
}

// Straightening a rolled object levels its x axis about its own place and
// keeps its view axis and scale; a vertical view axis is left alone.
TEST(StageObjectRoll, RemovingRollLevelsTheObjectInPlace) {
    StageEntryNull entry("ball");
    entry.setTranslation(G3D::Vector3(5, 1, 0));
    // A turn about y after a pitch about x leaves the x axis level. The 30 degree roll is
    // multiplied on the right, so it turns the object about its own z axis: columns 0 and 1
    // change, column 2 does not. Removing the roll must therefore give back exactly this matrix.
    const G3D::Matrix3 turned = G3D::Matrix3::rotationY(40 * kDegree) * G3D::Matrix3::rotationX(-20 * kDegree);
    entry.setRotation(turned * G3D::Matrix3::rotationZ(30 * kDegree));
    ASSERT_TRUE(StageObjectPanels::removeRoll(entry));
    const G3D::Matrix3 r = worldRotation(entry);
    EXPECT_NEAR(r.column(0).y, 0.0f, kTolerance);
    expectNear(r.column(2), turned.column(2));
    expectNear(r.column(0), turned.column(0));
    // The object stands away from the origin, so a turn about the world's origin would move it and
    // fail here.
    expectNear(worldPosition(entry), G3D::Vector3(5, 1, 0));
    expectNear(entry.scale(), G3D::Vector3(1, 1, 1));

    // Tries both vertical cases: with sign 1 the z axis points up and the object looks down, with
    // -1 it looks up. False means that the object was left unchanged.
    for (float sign : {1.0f, -1.0f}) {
        StageEntryNull vertical("top");
        const G3D::Matrix3 up = G3D::Matrix3::fromColumns(G3D::Vector3(1, 0, 0), G3D::Vector3(0, 0, -sign),
                                                          G3D::Vector3(0, sign, 0));
        vertical.setRotation(up);
        EXPECT_FALSE(StageObjectPanels::removeRoll(vertical));
        expectNear(vertical.scale(), G3D::Vector3(1, 1, 1));
        expectNear(worldRotation(vertical).column(2), G3D::Vector3(0, sign, 0));
    }
}

// One undo step pastes into every selected panel and one undo takes it back
// from all of them.
TEST_F(StageObjectDialogsTest, PasteToTheSelectedPanelsIsOneUndoStep) {
    threeBalls();
    ASSERT_FALSE(HasFatalFailure());
    putTranslation(G3D::Vector3(7, 8, 9), false);
    QStageObjectPasteAttributesDialog dialog(nullptr);
    EXPECT_EQ(child<QComboBox>(dialog, "objectComboBox")->currentText(), "panelCamera");
    choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
    dialog.applyAttributes(&workspace);
    // Three panels are changed but a single command is queued, which is what lets one undo restore
    // them all.
    ASSERT_EQ(workspace.undoQueue().size(), 1u);
    std::string label;
    workspace.undoQueue().back()->label(label);
    EXPECT_EQ(label, "Paste Objects Attributes");
    for (size_t i = 0; i < 3; ++i) {
        // The pasted value replaces each ball's own translation and is not added to it; the balls
        // started at x = 0, 1 and 2.
        expectNear(ball(i), G3D::Vector3(7, 8, 9));
        EXPECT_TRUE(project()->panel(i)->changedSinceSave());
    }
    workspace.undoCommand();
    // Each ball returns to its own earlier place, so the undo has to hold a value for every panel.
    for (size_t i = 0; i < 3; ++i)
        expectNear(ball(i), G3D::Vector3(float(i), 0, 0));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

// A panel that lost the object gets no command and a line in the error
// box; another program's record pastes nothing.
TEST_F(StageObjectDialogsTest, PasteSkipsAPanelWithoutTheObjectAndRefusesAForeignRecord) {
    threeBalls();
    ASSERT_FALSE(HasFatalFailure());
    putTranslation(G3D::Vector3(7, 8, 9), true);
    {
        QStageObjectPasteAttributesDialog dialog(nullptr);
        choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
        dialog.applyAttributes(&workspace);
        EXPECT_TRUE(workspace.undoQueue().empty());
        expectNear(ball(0), G3D::Vector3::zero());
    }
    putTranslation(G3D::Vector3(7, 8, 9), false);
    QStageObjectPasteAttributesDialog dialog(nullptr);
    choose(child<QComboBox>(dialog, "objectComboBox"), "ball");
    // Taken out after the choice was made, while the dialog still names "ball", so the paste
    // itself meets the gap.
    stage(1).removeEntry(stage(1).stageEntryFromlabel("ball", false), true, true);
    dialog.applyAttributes(&workspace);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    expectNear(ball(0), G3D::Vector3(7, 8, 9));
    expectNear(ball(2), G3D::Vector3(7, 8, 9));
    // The paste asks for no confirmation, unlike a track or tween job called with true, so the
    // list of issues is the one box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), "The following issues occurred during Paste Objects Attributes:");
    EXPECT_NE((boxes[0].informativeText + boxes[0].detailedText)
                  .toStdString()
                  .find("Object \"ball\" not found in panel \"" + project()->panel(1)->name() + "\"."),
              std::string::npos);
}

// The Edit menu's "To Selected Panels..." opens the dialog in stage mode;
// Cancel touches no panel, OK pastes.
TEST_F(StageObjectDialogsTest, TheEditMenuOpensThePasteInStageMode) {
    threeBalls();
    ASSERT_FALSE(HasFatalFailure());
    putTranslation(G3D::Vector3(7, 8, 9), false);
    auto* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
    ASSERT_NE(bar, nullptr);
    QAction* entry = bar->editMenu()->pasteToSelectedPanelsAction();
    // The menu is not really opened, so its signal is sent by hand; whatever updates the entries
    // on opening runs before the enabled state is read. A disabled action would ignore trigger().
    emit bar->editMenu()->pasteSpecialMenu()->aboutToShow();
    EXPECT_TRUE(entry->isEnabled());
    // Cancel has to come first: it is checked against an empty undo queue and untouched panels,
    // and the paste by OK would leave neither.
    for (const QDialogButtonBox::StandardButton button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        QString title;
        // Takes the place of showing the dialog: it picks the object, clicks the real button so
        // that the dialog's own accept or reject runs, and passes on the result.
        bar->editMenu()->setDialogRunner([&](QDialog& dialog) {
            title = dialog.windowTitle();
            choose(dialog.findChild<QComboBox*>("objectComboBox"), "ball");
            dialog.findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
            return dialog.result();
        });
        entry->trigger();
        // The runner refers to variables local to this loop pass, so it is removed before they go
        // out of scope.
        bar->editMenu()->setDialogRunner({});
        EXPECT_EQ(title, g_customApplication->appName() + ": Paste Attribute/Transform to Object");
        const bool pasted = button == QDialogButtonBox::Ok;
        EXPECT_EQ(workspace.undoQueue().size(), pasted ? 1u : 0u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(project()->panel(i)->changedSinceSave(), pasted);
            expectNear(ball(i), pasted ? G3D::Vector3(7, 8, 9) : G3D::Vector3(float(i), 0, 0));
        }
    }
}

} // namespace

} // namespace QStageObjectDialogsTestCases
