// The project view settings window on a small open project: what a refresh
// shows, what each control writes and records for undo, the colour buttons,
// the stage layer buttons, and the application's one window of it.

#include "UI/Dialogs/QDocumentViewSettingsDialog.h"

#include "../PanelProjectFixture.h"
#include "Commands/Command.h"
#include "Commands-Qt/SetWorkspaceUICommand.h"
#include "Core/ProjectSettings.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>

namespace QDocumentViewSettingsDialogTestCases {

namespace {

// Builds the view settings window on a two-panel project and checks it from both sides: model
// values into widgets on a refresh, and widget edits into ProjectSettings, the undo queue and the
// viewport updates. Most numeric settings have a spin box and a slider that share a name prefix,
// and a table of such pairs drives the main write test. Colour choices and message boxes are
// answered by scripted replies, which must be in place before the click that needs them. The tests
// of the application's single window use an object that outlives a test, so they set the state
// they rely on first.
template <class T>
T* child(QObject& owner, const QString& name) {
    T* found = owner.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Starts each test in canvas mode, where the regenerate buttons are enabled, and clears the
// changed flag and the viewport updates last, after the setup steps that could touch them.
class DocumentViewSettingsTest : public PanelProjectFixture {
protected:
    void SetUp() override {
        PanelProjectFixture::SetUp();
        makeProject(2);
        ASSERT_FALSE(HasFatalFailure());
        workspace.setViewportMode(ViewportModeCanvas);
        project()->setChangedSinceSave(false);
        workspace.viewportUpdates.clear();
    }
    // Looks the settings up through the project at each call, so it needs an open project and must
    // not be used after closeProject().
    ProjectSettings& settings() { return *project()->settings(); }
    std::string newestEditType() {
        // The placeholder lets a comparison fail with a readable text when nothing was recorded;
        // back() on an empty container is undefined.
        return workspace.undoQueue().empty() ? std::string("<none>") : workspace.undoQueue().back()->editType();
    }
    QString swatchOf(QDocumentViewSettingsDialog& dialog, const char* button) {
        return child<QToolButton>(dialog, button)->styleSheet();
    }
    // Answers the colour dialog: accepted on colour, or cancelled.
    void answerColour(bool accept, const QColor& colour = QColor()) {
        // The colour and the answer are captured by copy, as the runner is called after this
        // function has returned. The fixture is reached through this to record what was shown.
        workspace.setDialogRunner([accept, colour, this](QDialog& dialog) {
            ++colourDialogs;
            if (auto* picker = qobject_cast<QColorDialog*>(&dialog)) {
                // Read before the new colour is set, so it holds the colour the picker was opened
                // on.
                shownColour = picker->currentColor();
                if (accept)
                    picker->setCurrentColor(colour);
            }
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    // Adds up over a whole test: installing another answer does not reset it.
    int colourDialogs = 0;
    QColor shownColour;
};

// One slider and spin box pair: what the spin box is set to, what the
// model then holds, where the slider lands and the undo step's type.
struct PairCase {
    // Prefix of both widget names: "DoubleSpinBox" and "HorizontalSlider" are added to it to find
    // the pair.
    const char* row;
    // In the spin box's own unit, which for some rows is a percentage: 99.9 typed for the camera
    // light is stored as 0.999.
    double typed;
    float written;
    // Whole steps with a scale that differs by row: 100 a unit for gamma, 2 a unit for the
    // occlusion radius, 500 a unit for the bias. Fractions are cut toward zero, so 99.9 gives 99
    // and -30.5 gives -30.
    int slider;
    const char* editType;
    std::function<float(const ProjectSettings&)> read;
};

// The grid slider counts powers of ten and takes the first step that reaches the value: 0.5 gives
// 0, 5.5 gives 1 and 10000 gives 4. The 20000 row shows the spin box limit, as 10000 is stored.
// Rows of one setting need different values, because the project is kept from row to row and a
// spin box set to the value it already holds reports no change.
const PairCase kPairs[] = {
    {"stageGridSize", 5.5, 5.5f, 1, "setStageGridSize", [](const ProjectSettings& s) { return s.stageGridSize(); }},
    {"stageGridSize", 0.5, 0.5f, 0, "setStageGridSize", [](const ProjectSettings& s) { return s.stageGridSize(); }},
    {"stageGridSize", 20000, 10000.0f, 4, "setStageGridSize",
     [](const ProjectSettings& s) { return s.stageGridSize(); }},
    {"stageGammaCorrection", 1.5, 1.5f, 150, "setStageCameraGamma",
     [](const ProjectSettings& s) { return s.stageCameraGamma(); }},
    {"stageSensitivity", 0.5, 0.5f, 50, "setStageCameraSensitivity",
     [](const ProjectSettings& s) { return s.stageCameraSensitivity(); }},
    {"stageCameraLightColor", 99.9, 0.999f, 99, "setStageCameraLightColor",
     [](const ProjectSettings& s) { return s.stageCameraLightIntensity(); }},
    {"stageEnvironmentLight", 40, 0.4f, 40, "setStageEnvironmentLight",
     [](const ProjectSettings& s) { return s.stageEnvironmentLightIntensity(); }},
    {"stageAmbientOcclusionIntensity", 120, 1.2f, 120, "setStageAmbientOcclusionIntensity",
     [](const ProjectSettings& s) { return s.stageAmbientOcclusionIntensity(); }},
    // Past 50 the slider stays at its end; the spin box goes on to 200.
    {"stageAmbientOcclusionRadius", 60, 60.0f, 100, "setStageAmbientOcclusionRadius",
     [](const ProjectSettings& s) { return s.stageAmbientOcclusionRadius(); }},
    {"stageAmbientOcclusionBias", 0.2, 0.2f, 100, "setStageAmbientOcclusionBias",
     [](const ProjectSettings& s) { return s.stageAmbientOcclusionBias(); }},
    {"stageBloom", 0.25, 0.25f, 25, "setStageBloom", [](const ProjectSettings& s) { return s.stageBloom(); }},
    {"stageLayerBrightness", -30.5, -30.5f, -30, "setStageLayerBrightness",
     [](const ProjectSettings& s) { return s.stageLayerBrightness(); }},
    {"stageLayerContrast", 12, 12.0f, 12, "setStageLayerContrast",
     [](const ProjectSettings& s) { return s.stageLayerContrast(); }},
};

} // namespace

// The application's one window of it, made only once a main window exists.
// Other tests of this executable make it, so the checks run in a child
// process of their own, where nothing has asked for it yet.
TEST(DocumentViewSettingsAccessorTest, NullWithoutAMainWindowThenOneWindowForTheRun) {
    // Tells the two runs of this test apart: unset in the parent, which starts the child, and set
    // in the child, which does the checks. Without it the child would start a child of its own.
    const char* const childKey = "QUARVEL_VIEW_SETTINGS_ACCESSOR_CHILD";
    if (!qEnvironmentVariableIsSet(childKey)) {
        QProcess child;
        // The child gets the whole environment plus the key, so it runs under the same settings as
        // the parent.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(childKey, "1");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DocumentViewSettingsAccessorTest.*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        // The child's output is attached to the failure, as its own failed checks would otherwise
        // not be seen in this run.
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // An exit code of 0 is not enough: a filter that matches no test also ends with 0. The
        // summary line proves that this one test ran.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
        return;
    }
    // From here on this is the child process, before any main window has been made.
    ASSERT_EQ(g_customApplication->workspaceWindow(), nullptr);
    EXPECT_EQ(g_customApplication->documentViewSettingsDialog(), nullptr);
    QDocumentViewSettingsDialog* first = nullptr;
    {
        // The inner scope destroys the main window before the last check. The workspace widget is
        // declared second and so goes first, while its window still exists.
        QWorkspaceWindow window;
        TestWorkspaceWidget workspace(&window);
        first = g_customApplication->documentViewSettingsDialog();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->windowTitle(), "Project View Settings");
        // Having no parent is what lets the dialog outlive the main window, since a QObject
        // deletes its children.
        EXPECT_EQ(first->parent(), nullptr);
        EXPECT_EQ(g_customApplication->documentViewSettingsDialog(), first);
    }
    // Kept once the window is gone.
    EXPECT_EQ(g_customApplication->documentViewSettingsDialog(), first);
}

// Values are set on the model first and then looked for in the widgets. Filling a spin box or
// slider emits its change signal, so a refresh that let those through would write back and record
// undo steps.
TEST_F(DocumentViewSettingsTest, RefreshShowsTheProjectAndBuildingWritesNothing) {
    ProjectSettings& s = settings();
    project()->setPreviewSize(300.0f);
    project()->setPreviewUnits(PreviewUnit(1));
    s.setCanvasBackgroundColor(G3D::Color3(0.5f, 0.25f, 1.0f));
    s.setStageBackgroundColor(G3D::Color3(1.1f, 0.0f, 0.0f));
    s.setStageGridSize(250.0f);
    s.setStageCameraGamma(1.8f);
    s.setStageCameraSensitivity(0.75f);
    s.setStageCameraLightColor(G3D::Color3(0.0f, 1.0f, 0.0f));
    s.setStageCameraLightIntensity(0.999f);
    s.setStageEnvironmentLightIntensity(0.3f);
    s.setStageAmbientOcclusionIntensity(1.2f);
    s.setStageAmbientOcclusionRadius(2.5f);
    s.setStageAmbientOcclusionBias(0.1f);
    s.setStageBloom(0.4f);
    s.setStageLayerPreview(true);
    s.setStageLayerBrightness(-20.0f);
    s.setStageLayerContrast(15.0f);
    // The setters above are part of the preparation, so the flag is cleared after them and before
    // the dialog is built.
    project()->setChangedSinceSave(false);

    // No updateUI() call follows: the constructor itself has to fill the controls.
    QDocumentViewSettingsDialog dialog(nullptr);
    EXPECT_FALSE(project()->changedSinceSave());
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_TRUE(workspace.viewportUpdates.empty());
    EXPECT_FLOAT_EQ(s.stageBloom(), 0.4f);
    EXPECT_FLOAT_EQ(s.stageGridSize(), 250.0f);

    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "canvasPreviewResolutionDoubleSpinBox")->value(), 300.0);
    EXPECT_EQ(child<QComboBox>(dialog, "canvasPreviewResolutionUnitTypeComboBox")->currentIndex(), 1);
    // Channels are cut to a byte and not rounded: 0.5 x 255 is 127.5 and shows 7f, 0.25 x 255 is
    // 63.75 and shows 3f.
    EXPECT_TRUE(swatchOf(dialog, "canvasBackgroundColourToolButton").contains("background-color : #7f3fff;"));
    // 1.1 x 255 does not fit a byte: the swatch shows black.
    EXPECT_TRUE(swatchOf(dialog, "stageBackgroundColourToolButton").contains("background-color : #000000;"));
    EXPECT_TRUE(swatchOf(dialog, "stageCameraLightColorToolButton").contains("background-color : #00ff00;"));
    EXPECT_TRUE(child<QCheckBox>(dialog, "stageLayerPreviewcheckBox")->isChecked());

    // The expected spin box value and slider step of one pair, in widget units, such as 1.2 in the
    // model shown as 120 in both.
    struct Shown {
        const char* row;
        double spin;
        int slider;
    };
    const Shown shown[] = {
        {"stageGridSize", 250.0, 3},
        {"stageGammaCorrection", 1.8, 180},
        {"stageSensitivity", 0.75, 75},
        {"stageCameraLightColor", 99.9, 99},
        {"stageEnvironmentLight", 30.0, 30},
        {"stageAmbientOcclusionIntensity", 120.0, 120},
        {"stageAmbientOcclusionRadius", 2.5, 5},
        {"stageAmbientOcclusionBias", 0.1, 50},
        {"stageBloom", 0.4, 40},
        {"stageLayerBrightness", -20.0, -20},
        {"stageLayerContrast", 15.0, 15},
    };
    for (const Shown& row : shown) {
        const QString name = QString::fromLatin1(row.row);
        // The spin box rounds to its decimals.
        EXPECT_NEAR(child<QDoubleSpinBox>(dialog, name + "DoubleSpinBox")->value(), row.spin, 0.051) << row.row;
        EXPECT_EQ(child<QSlider>(dialog, name + "HorizontalSlider")->value(), row.slider) << row.row;
    }

    // A later refresh, after the project changed under it, writes nothing either.
    s.setStageBloom(0.9f);
    project()->setChangedSinceSave(false);
    // Both ways to a refresh are used, the application's project change notice and a direct call,
    // and neither may leave a trace in the project.
    g_customApplication->updateUI_projectChanged();
    dialog.updateUI();
    EXPECT_EQ(child<QSlider>(dialog, "stageBloomHorizontalSlider")->value(), 90);
    EXPECT_FALSE(project()->changedSinceSave());
    EXPECT_TRUE(workspace.undoQueue().empty());
}

// Covers the whole path of one edit: the value in the model, the slider that follows, one undo
// step of the right type, the changed flag and a redraw.
TEST_F(DocumentViewSettingsTest, EachSpinBoxWritesItsValueMirrorsItsSliderAndRecordsItsStep) {
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(std::string(c.row) + " " + std::to_string(c.typed));
        QDocumentViewSettingsDialog dialog(nullptr);
        // Cleared for each row, because a run of edits of one type is kept as a single step. The
        // checks below then see only this row's step.
        workspace.undoQueue().clear();
        workspace.viewportUpdates.clear();
        project()->setChangedSinceSave(false);
        const QString name = QString::fromLatin1(c.row);
        child<QDoubleSpinBox>(dialog, name + "DoubleSpinBox")->setValue(c.typed);
        EXPECT_NEAR(c.read(settings()), c.written, 1e-5f);
        EXPECT_EQ(child<QSlider>(dialog, name + "HorizontalSlider")->value(), c.slider);
        // Moving the slider along with the spin box must not record a second step.
        EXPECT_EQ(workspace.undoQueue().size(), 1u);
        EXPECT_EQ(newestEditType(), c.editType);
        EXPECT_TRUE(project()->changedSinceSave());
        // Fatal, because the next check reads back(), which needs at least one entry.
        ASSERT_FALSE(workspace.viewportUpdates.empty());
        EXPECT_FALSE(workspace.viewportUpdates.back());
    }
}

// Goes the other way from the table: the slider is moved, the spin box follows, and the value
// reaches the settings through it.
TEST_F(DocumentViewSettingsTest, SlidersDriveTheirSpinBoxesAndTheGridStepIsClampedBack) {
    QDocumentViewSettingsDialog dialog(nullptr);
    child<QSlider>(dialog, "stageGammaCorrectionHorizontalSlider")->setValue(150);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "stageGammaCorrectionDoubleSpinBox")->value(), 1.5);
    EXPECT_FLOAT_EQ(settings().stageCameraGamma(), 1.5f);
    // 500 steps make one unit here, so step 25 is 0.05.
    child<QSlider>(dialog, "stageAmbientOcclusionBiasHorizontalSlider")->setValue(25);
    EXPECT_FLOAT_EQ(settings().stageAmbientOcclusionBias(), 0.05f);

    // Step 5 asks for 100000; the spin box holds 10000 at most, and its
    // slot puts the slider back on the step of that.
    QSlider* grid = child<QSlider>(dialog, "stageGridSizeHorizontalSlider");
    grid->setValue(5);
    EXPECT_FLOAT_EQ(settings().stageGridSize(), 10000.0f);
    EXPECT_EQ(grid->value(), 4);
    // Already at 10000: the spin box does not change, so nothing moves it back.
    grid->setValue(5);
    EXPECT_EQ(grid->value(), 5);
    EXPECT_FLOAT_EQ(settings().stageGridSize(), 10000.0f);
}

// Edits of one setting in a row share a step until another setting is edited. The step keeps the
// value from before the run, and redo goes to the value at its end.
TEST_F(DocumentViewSettingsTest, ARunOfOneRowIsOneUndoStepAndUndoPutsTheValueBack) {
    QDocumentViewSettingsDialog dialog(nullptr);
    QDoubleSpinBox* bloom = child<QDoubleSpinBox>(dialog, "stageBloomDoubleSpinBox");
    QDoubleSpinBox* gamma = child<QDoubleSpinBox>(dialog, "stageGammaCorrectionDoubleSpinBox");
    bloom->setValue(0.2);
    bloom->setValue(0.3);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    gamma->setValue(1.0);
    bloom->setValue(0.5);
    // Three and not four: 0.2 and 0.3 are one step, gamma is the second, and bloom at 0.5 starts a
    // third because gamma came between.
    EXPECT_EQ(workspace.undoQueue().size(), 3u);

    workspace.undoCommand();
    EXPECT_FLOAT_EQ(settings().stageBloom(), 0.3f);
    workspace.undoCommand();
    // 2.2 is the value gamma had before this test set it to 1.0.
    EXPECT_FLOAT_EQ(settings().stageCameraGamma(), 2.2f);
    workspace.undoCommand();
    // Undoing the first run goes straight to the starting 0.0 and does not stop at 0.2.
    EXPECT_FLOAT_EQ(settings().stageBloom(), 0.0f);
    workspace.redoCommand();
    EXPECT_FLOAT_EQ(settings().stageBloom(), 0.3f);

    // The preview check box is a step of its own.
    workspace.undoQueue().clear();
    QCheckBox* preview = child<QCheckBox>(dialog, "stageLayerPreviewcheckBox");
    // Toggled from the current value so that the box really changes; setChecked() with the state
    // it already has emits nothing.
    preview->setChecked(!settings().stageLayerPreview());
    EXPECT_TRUE(settings().stageLayerPreview());
    EXPECT_EQ(newestEditType(), "setStageLayerPreview");
    workspace.undoCommand();
    EXPECT_FALSE(settings().stageLayerPreview());
}

// These two controls mark the project changed like the others, but they leave the undo queue and
// the viewport updates empty.
TEST_F(DocumentViewSettingsTest, PreviewResolutionAndUnitWriteTheProjectWithoutUndoOrRedraw) {
    QDocumentViewSettingsDialog dialog(nullptr);
    child<QDoubleSpinBox>(dialog, "canvasPreviewResolutionDoubleSpinBox")->setValue(1024);
    EXPECT_FLOAT_EQ(project()->previewSize(), 1024.0f);
    EXPECT_TRUE(project()->changedSinceSave());
    child<QComboBox>(dialog, "canvasPreviewResolutionUnitTypeComboBox")->setCurrentIndex(1);
    // The combo row is the stored unit number, so rows 1 and 0 are read back as 1 and 0.
    EXPECT_EQ(int(project()->previewUnits()), 1);
    child<QComboBox>(dialog, "canvasPreviewResolutionUnitTypeComboBox")->setCurrentIndex(0);
    EXPECT_EQ(int(project()->previewUnits()), 0);
    EXPECT_TRUE(workspace.undoQueue().empty());
    EXPECT_TRUE(workspace.viewportUpdates.empty());
}

// Checks the three buttons in turn on one dialog. The undo queue is never cleared, so the counts
// build up from one click to the next.
TEST_F(DocumentViewSettingsTest, ColourButtonsWriteOnlyWhenAcceptedAndOnlyTheCameraLightRecordsAStep) {
    settings().setStageBackgroundColor(G3D::Color3(0.2f, 0.4f, 0.6f));
    QDocumentViewSettingsDialog dialog(nullptr);

    answerColour(true, QColor(255, 0, 51));
    child<QToolButton>(dialog, "stageBackgroundColourToolButton")->click();
    EXPECT_EQ(colourDialogs, 1);
    // The picker opens on the current colour: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
    EXPECT_EQ(shownColour, QColor(51, 102, 153));
    EXPECT_FLOAT_EQ(settings().StageBackgroundColor().r, 1.0f);
    EXPECT_FLOAT_EQ(settings().StageBackgroundColor().b, 51.0f / 255.0f);
    EXPECT_TRUE(swatchOf(dialog, "stageBackgroundColourToolButton").contains("#ff0033"));
    EXPECT_TRUE(workspace.undoQueue().empty());
    // Exactly one redraw for the click, as building the dialog adds none.
    EXPECT_EQ(workspace.viewportUpdates.size(), 1u);

    answerColour(true, QColor(0, 0, 255));
    child<QToolButton>(dialog, "canvasBackgroundColourToolButton")->click();
    EXPECT_FLOAT_EQ(settings().canvasBackgroundColor().r, 0.0f);
    EXPECT_FLOAT_EQ(settings().canvasBackgroundColor().b, 1.0f);
    EXPECT_TRUE(workspace.undoQueue().empty());

    // Cancelled: nothing written, but the camera light's step is there.
    answerColour(false);
    // Kept by value, to compare with after the cancelled click and again after the undo.
    const G3D::Color3 light = settings().stageCameraLightColor();
    child<QToolButton>(dialog, "stageCameraLightColorToolButton")->click();
    EXPECT_EQ(settings().stageCameraLightColor(), light);
    EXPECT_EQ(workspace.undoQueue().size(), 1u);
    answerColour(true, QColor(255, 0, 0));
    child<QToolButton>(dialog, "stageCameraLightColorToolButton")->click();
    // The cancelled click and the accepted one each leave a step, though both have the same type
    // and follow each other.
    EXPECT_EQ(workspace.undoQueue().size(), 2u);
    EXPECT_EQ(settings().stageCameraLightColor(), G3D::Color3(1.0f, 0.0f, 0.0f));
    // One undo takes back the accepted red. The step from the cancelled click is still in the
    // queue and holds no change.
    workspace.undoCommand();
    EXPECT_EQ(settings().stageCameraLightColor(), light);
}

// Each channel is multiplied by 255 and cut to a whole number before its range is checked, and one
// channel that does not fit turns the whole swatch black.
TEST_F(DocumentViewSettingsTest, SwatchesShowBlackForChannelsOutsideAByte) {
    struct Case {
        G3D::Color3 colour;
        const char* name;
    };
    // 1.002 gives 255.51, cut to 255, which fits. -0.001 gives -0.255, cut to 0, which fits too.
    // -0.1 gives -25 and 1.1 gives 280, so those two show black although their other channels are
    // in range.
    const Case cases[] = {
        {G3D::Color3(1.002f, 1.0f, 1.0f), "#ffffff"},
        {G3D::Color3(-0.1f, 0.5f, 0.5f), "#000000"},
        {G3D::Color3(0.5f, 1.1f, 0.5f), "#000000"},
        {G3D::Color3(-0.001f, 0.0f, 0.5f), "#00007f"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(QDocumentViewSettingsDialog::swatchStyleSheet(c.colour).contains(
            QString("background-color : %1;").arg(c.name)))
            << c.name;
}

// The buttons for all and for selected panels ask first and name the number of panels; the one for
// the current panel does not ask.
TEST_F(DocumentViewSettingsTest, RegenerateButtonsAskForManyPanelsAndAreOffOutsideTheCanvas) {
    QDocumentViewSettingsDialog dialog(nullptr);
    QPushButton* all = child<QPushButton>(dialog, "regenerateAllStageLayersPushButton");
    QPushButton* selected = child<QPushButton>(dialog, "regenerateSelectedStageLayersPushButton");
    QPushButton* current = child<QPushButton>(dialog, "regenerateCurrentStageLayersPushButton");
    EXPECT_TRUE(all->isEnabled());

    // The reply has to be set before the click, since the message box is answered during it.
    // Cancel keeps the panels as they are.
    answers = {QMessageBox::Cancel};
    all->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "2 Panels will be permanently modified.\nDo you wish to continue.");
    EXPECT_EQ(boxes[0].informativeText, "These actions are not undoable.\n");

    // The expected number is taken from the project's own selection, so the check does not depend
    // on how many panels are selected at the start.
    std::vector<std::shared_ptr<Panel>> chosen;
    project()->selectedPanels(chosen);
    answers = {QMessageBox::Cancel};
    selected->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text,
              QString::number(chosen.size()) + " Panels will be permanently modified.\nDo you wish to continue.");

    // The current panel alone is not asked about.
    ASSERT_TRUE(workspace.panel());
    current->click();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(workspace.undoQueue().empty());

    // Leaves canvas mode behind the dialog's back, to show that the enabled state is worked out in
    // updateUI() alone.
    workspace.setViewportMode(ViewportModeStage);
    EXPECT_TRUE(all->isEnabled()); // only a refresh changes it
    dialog.updateUI();
    EXPECT_FALSE(all->isEnabled());
    EXPECT_FALSE(selected->isEnabled());
    EXPECT_FALSE(current->isEnabled());
}

// The dialog is built with a project and outlives it, so its slots and its refresh have to cope
// with project() being null.
TEST_F(DocumentViewSettingsTest, WithoutAProjectNothingIsWrittenOrAsked) {
    QDocumentViewSettingsDialog dialog(nullptr);
    QDoubleSpinBox* bloom = child<QDoubleSpinBox>(dialog, "stageBloomDoubleSpinBox");
    // Set away from 0.1 while the project is open, so that the later setValue(0.1) is a real
    // change and its slot runs.
    bloom->setValue(0.7);
    workspace.closeProject(false, false);
    ASSERT_EQ(project(), nullptr);
    // Cleared after the close, so that the single update counted below belongs to the click.
    workspace.viewportUpdates.clear();
    answerColour(true, QColor(255, 255, 255));
    child<QToolButton>(dialog, "stageBackgroundColourToolButton")->click();
    EXPECT_EQ(colourDialogs, 0);
    // The views are still redrawn, and the spin box still moves its slider.
    EXPECT_EQ(workspace.viewportUpdates.size(), 1u);
    bloom->setValue(0.1);
    EXPECT_EQ(child<QSlider>(dialog, "stageBloomHorizontalSlider")->value(), 10);
    child<QPushButton>(dialog, "regenerateAllStageLayersPushButton")->click();
    // Without a project there are no panels to count, so the question is not put at all.
    EXPECT_TRUE(boxes.empty());
    dialog.updateUI();
    // A refresh without a project leaves the controls as they are: 0.1 stays and is not reset.
    EXPECT_NEAR(bloom->value(), 0.1, 1e-9);
}

// Uses the application's window, which an earlier test may already have made and shown.
TEST_F(DocumentViewSettingsTest, ProjectMenuEntryRefreshesAndShowsTheOneWindow) {
    QDocumentViewSettingsDialog* dialog = g_customApplication->documentViewSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    // Hidden first, so that being visible later can only come from the menu entry.
    dialog->hide();
    // Changed in the model alone, with no refresh. The slider at 60 further down shows that the
    // menu entry refreshed the window.
    settings().setStageBloom(0.6f);
    project()->setChangedSinceSave(false);

    QWorkspaceMenuBar* bar = qobject_cast<QWorkspaceMenuBar*>(window.menuBar());
    ASSERT_NE(bar, nullptr);
    QAction* entry = nullptr;
    // The entry sits in a submenu of the project menu and is found by its text, in which the
    // ampersand marks the shortcut letter and has to match too.
    for (QAction* action : bar->projectMenu()->actions())
        if (QMenu* sub = action->menu())
            for (QAction* inner : sub->actions())
                if (inner->text() == "Panel &View...")
                    entry = inner;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_EQ(g_customApplication->documentViewSettingsDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QSlider*>("stageBloomHorizontalSlider")->value(), 60);
    EXPECT_FALSE(project()->changedSinceSave());

    // A project change refreshes it while shown and while hidden alike.
    dialog->hide();
    settings().setStageBloom(0.2f);
    g_customApplication->updateUI_projectChanged();
    EXPECT_EQ(dialog->findChild<QSlider*>("stageBloomHorizontalSlider")->value(), 20);

    // Without a project the entry shows nothing.
    workspace.closeProject(false, false);
    // The window was hidden above, so it must still be hidden after this click.
    entry->trigger();
    EXPECT_FALSE(dialog->isVisible());
}

// The layout command has to refresh the window by itself: nothing else does so between the change
// to the model and the checks.
TEST_F(DocumentViewSettingsTest, SwitchingTheWorkspaceLayoutRefreshesTheWindow) {
    // The layout belongs to the application and not to the fixture, so it is remembered here and
    // put back at the end for the tests that follow.
    const std::string original = g_customApplication->currentWorkspaceUI();
    g_customApplication->setCurrentWorkspaceUI("Canvas");
    QDocumentViewSettingsDialog* dialog = g_customApplication->documentViewSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->updateUI();
    QPushButton* all = dialog->findChild<QPushButton*>("regenerateAllStageLayersPushButton");
    ASSERT_TRUE(all->isEnabled());

    // Both the bloom value and the viewport mode now differ from what the window shows, giving the
    // refresh two things to correct.
    settings().setStageBloom(0.35f);
    workspace.setViewportMode(ViewportModeStage);
    SetWorkspaceUICommand::setWorkspaceUI("Thumbnailing");
    EXPECT_EQ(dialog->findChild<QSlider*>("stageBloomHorizontalSlider")->value(), 35);
    // Compared with the mode in force after the command and not with a fixed answer, as the layout
    // switch may change the mode itself.
    EXPECT_EQ(all->isEnabled(), workspace.viewportMode() == ViewportModeCanvas);

    g_customApplication->setCurrentWorkspaceUI(original);
}

// The limit is worked out from the canvas size and the chosen unit, so the same typed number is
// stored differently in percent and in pixels.
TEST_F(DocumentViewSettingsTest, ThePreviewSizeStopsAtWhatTheCanvasRoadHolds) {
    // The width is the longer side and sets the limit. The height of 1080 alone would let the
    // percentage go up to 758.
    project()->setDefaultCanvasWidth(1920);
    project()->setDefaultCanvasheight(1080);
    project()->setPreviewUnits(PreviewUnit(1));
    project()->setPreviewSize(50.0f);
    QDocumentViewSettingsDialog dialog(nullptr);
    dialog.updateUI();
    auto* size = dialog.findChild<QDoubleSpinBox*>("canvasPreviewResolutionDoubleSpinBox");
    auto* unit = dialog.findChild<QComboBox*>("canvasPreviewResolutionUnitTypeComboBox");
    ASSERT_TRUE(size && unit);
    // 8192 pixels on the long side: 426% of 1920, or 8192 pixels.
    size->setValue(10000.0);
    // 8192 / 1920 is 4.266, cut to 426 percent, which makes 8179 pixels. 427 percent would make
    // 8198 and pass the limit.
    EXPECT_EQ(project()->previewSize(), 426.0f);
    unit->setCurrentIndex(0);
    size->setValue(10000.0);
    EXPECT_EQ(project()->previewSize(), 8192.0f);
    // A value under the limit is stored as typed.
    size->setValue(800.0);
    EXPECT_EQ(project()->previewSize(), 800.0f);
}

} // namespace QDocumentViewSettingsDialogTestCases
