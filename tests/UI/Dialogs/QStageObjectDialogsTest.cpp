// The stage object dialogs over the selected panels of a small saved
// project whose stages are built here: the common object list, the boxes
// that follow the chosen object, and the track and tween jobs checked on the
// panel files read back from disk.

#include "UI/Dialogs/QStageObjectTrackDialog.h"
#include "UI/Dialogs/QStageObjectTweenDialog.h"

#include "../PanelProjectFixture.h"
#include "../TestFileAccessUtils.h"
#include "Base/CoordinateFrame.h"
#include "Base/Matrix4.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryNull.h"
#include "UI/Dialogs/StageObjectPanels.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <cmath>
#include <memory>
#include <string>

namespace {

template <class T>
T* child(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

constexpr float kTolerance = 1e-5f;
constexpr float kDegree = 3.14159265358979f / 180.0f;

void expectNear(const G3D::Vector3& actual, const G3D::Vector3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

G3D::Vector3 worldPosition(const StageEntry& entry) { return entry.worldMatrix().column(3).xyz(); }
G3D::Matrix3 worldRotation(const StageEntry& entry) { return entry.worldMatrix().approxCoordinateFrame().rotation; }
// A frame looks along its -z axis.
G3D::Vector3 lookVector(const StageEntry& entry) { return -worldRotation(entry).column(2); }

class StageObjectDialogsTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
    }
    void TearDown() override {
        PanelProjectFixture::TearDown();
        g_customApplication->setFileAccess(nullptr);
    }
    Stage& stage(size_t panel) {
        std::string errors;
        std::shared_ptr<Panel> loaded = manager()->loadPanel(uuid(panel), true, true, errors);
        EXPECT_TRUE(loaded && loaded->stage(true)) << errors;
        return *loaded->stage(true);
    }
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
            ASSERT_TRUE(manager()->savePanel(uuid(i), false, errors)) << errors;
        }
        project()->currentSelectedPanelsUuids().clear();
        for (size_t i : selected)
            project()->currentSelectedPanelsUuids()[uuid(i)] = true;
        boxes.clear();
        access->requests.clear();
    }
    // The panel's stage as its file holds it now.
    Stage* reread(size_t panel) {
        manager()->unloadPanel(uuid(panel));
        std::string errors;
        std::shared_ptr<Panel> loaded = manager()->loadPanel(uuid(panel), false, true, errors);
        EXPECT_TRUE(loaded) << errors;
        return loaded ? loaded->stage(true) : nullptr;
    }
    static void choose(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }
    std::shared_ptr<TestFileAccessUtils> access;
};

TEST_F(StageObjectDialogsTest, OnlyObjectsWithTheSameAncestorsInEveryPanelAreOffered) {
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < 3; ++i) {
        add(i, "ball", G3D::Vector3::zero());
        // "box" hangs under "rig" except in the middle panel, where it hangs
        // under "other".
        std::shared_ptr<StageEntry> rig = add(i, i == 1 ? "other" : "rig", G3D::Vector3::zero());
        add(i, "box", G3D::Vector3::zero(), rig);
    }
    add(2, "extra", G3D::Vector3::zero());
    // The fourth panel is not selected and does not narrow the list.
    ASSERT_TRUE(manager()->newPanel(project()->panel(2), PanelIncrementPanel, false, false, true));
    saveAndSelect({0, 1, 2});

    QStageObjectTrackDialog track(nullptr);
    EXPECT_EQ(track.selectedPanels().size(), 3u);
    QStringList items;
    for (int i = 0; i < child<QComboBox>(track, "objectComboBox")->count(); ++i)
        items << child<QComboBox>(track, "objectComboBox")->itemText(i);
    EXPECT_EQ(items, QStringList({"ball", "editCamera", "frontCamera", "leftCamera", "panelCamera", "topCamera"}));
    EXPECT_EQ(child<QComboBox>(track, "targetObjectComboBox")->count(), items.size());
    EXPECT_EQ(child<QComboBox>(track, "objectComboBox")->currentText(), "panelCamera");
    EXPECT_EQ(child<QComboBox>(track, "targetObjectComboBox")->currentIndex(), 0);
    EXPECT_TRUE(child<QRadioButton>(track, "rotateRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(track, "removeRollCheckBox")->isChecked());
    choose(child<QComboBox>(track, "objectComboBox"), "ball");
    EXPECT_FALSE(child<QCheckBox>(track, "removeRollCheckBox")->isChecked());
    choose(child<QComboBox>(track, "objectComboBox"), "topCamera");
    EXPECT_TRUE(child<QCheckBox>(track, "removeRollCheckBox")->isChecked());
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
    child<QComboBox>(tween, "rotationModeComboBox")->setCurrentIndex(1);
    EXPECT_FALSE(child<QCheckBox>(tween, "removeRollCheckBox")->isEnabled());
    child<QComboBox>(tween, "rotationModeComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(child<QCheckBox>(tween, "removeRollCheckBox")->isEnabled());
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
    project()->currentSelectedPanelsUuids()[uuid(0)] = false;
    QStageObjectTrackDialog track(nullptr);
    EXPECT_EQ(track.selectedPanels().size(), 1u);
    project()->currentSelectedPanelsUuids().clear();
    QStageObjectTrackDialog none(nullptr);
    EXPECT_TRUE(none.selectedPanels().empty());
    EXPECT_EQ(child<QComboBox>(none, "objectComboBox")->count(), 0);
    EXPECT_EQ(child<QComboBox>(none, "targetObjectComboBox")->count(), 0);
}

} // namespace
