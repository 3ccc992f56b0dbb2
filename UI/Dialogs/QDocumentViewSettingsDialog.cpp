/*
 * Moves values between the open project's settings and the controls of the settings form, in both
 * directions. updateUI copies project to controls with signals blocked. In the other direction a
 * slider slot only sets its spin box, and the spin box's valueChanged slot then writes the project
 * through writeStageValue, which also puts the slider in place without letting it answer. Colour
 * buttons go through chooseColour, which paints the swatch and leaves storing the colour to the
 * slot that called it. The project and the workspace are looked up again on each call, so the
 * slots test for null before using them.
 */
#include "UI/Dialogs/QDocumentViewSettingsDialog.h"

#include "UI/Dialogs/CanvasSizeLimits.h"
#include "ui_QDocumentViewSettingsDialog.h"

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/SettingsSwatch.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QGenerateStageLayerProgressBarThread.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QColor>
#include <QColorDialog>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The open project's settings, or null.
ProjectSettings* openSettings() {
    // The result is a borrowed pointer. It is null both when no project is open and when the
    // project has no settings record, so callers need a single test.
    Project* project = openProject();
    return project ? project->settings().get() : nullptr;
}

// A channel's 8-bit value, truncated; -1 when it falls outside 0..255 (NaN too).
int byteOf(float channel) {
    // Widened to double before scaling, so a channel of 0.5 gives 127.5 and then 127, and 1.0
    // gives exactly 255.
    const double scaled = double(channel) * 255.0;
    // Written as a negated range test because comparisons with NaN are false, which sends NaN down
    // the -1 path instead of into an undefined int conversion. The lower bound is -1.0 rather than
    // 0 because truncation goes toward zero: a scaled value of -0.5 still becomes 0.
    if (!(scaled > -1.0 && scaled < 256.0))
        return -1;
    return int(scaled);
}

// Invalid when a channel does not fit a byte.
QColor toQColor(const G3D::Color3& colour) {
    const int r = byteOf(colour.r);
    const int g = byteOf(colour.g);
    const int b = byteOf(colour.b);
    // One channel out of range discards the whole colour; nothing is clamped to the nearest valid
    // value.
    if (r < 0 || g < 0 || b < 0)
        return QColor();
    return QColor(r, g, b);
}

G3D::Color3 toColor3(const QColor& colour) {
    return G3D::Color3(float(colour.red()) / 255.0f, float(colour.green()) / 255.0f, float(colour.blue()) / 255.0f);
}

void setSwatch(QAbstractButton* button, const G3D::Color3& colour) {
    // setStyleSheet replaces the button's whole style sheet, so any other styling put on a swatch
    // button is lost at the next colour change.
    button->setStyleSheet(QDocumentViewSettingsDialog::swatchStyleSheet(colour));
}

void redraw(QWorkspaceWidget* workspace) {
    // Accepting null here lets the background colour slots call this without a test of their own.
    if (workspace)
        workspace->updateViewport(false);
}

// The slider side always truncates toward zero. The scaling is done in
// single precision, as the model stores it, so a stored 1.8 lands on 180
// rather than on the 179.99999 its double widening would give.
// A value read from a project file may be anything: NaN shows as 0 and
// the rest is held inside int before the conversion (the slider clamps it
// further to its own range).
int toSlider(double value, float scale) {
    // The scale is slider notches per unit of the value: at 100, a value of 1.5 gives notch 150;
    // at 2, a value of 0.7 gives 1.4 and so notch 1.
    const float scaled = float(value) * scale;
    // This test has to come before the clamp: std::clamp hands NaN through, and converting NaN to
    // int is undefined.
    if (std::isnan(scaled))
        return 0;
    return int(std::clamp(scaled, -1.0e9f, 1.0e9f));
}

} // namespace

QDocumentViewSettingsDialog::QDocumentViewSettingsDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_DocumentViewSettingsDialog>()) {
    // Creates the child widgets, so it must precede everything else here: updateUI, the header
    // picture and connectControls all use pointers that it fills in.
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog);
    // Before the connections: the first refresh must not write the project.
    updateUI();
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));
    connectControls();
}

// Defaulted here and not in the header, because the unique_ptr needs the complete form class to
// delete it and the header only forward-declares that class.
QDocumentViewSettingsDialog::~QDocumentViewSettingsDialog() = default;

// Meant to run once, from the constructor. A second call would add a second set of connections,
// and each edit would then run its slot twice.
void QDocumentViewSettingsDialog::connectControls() {
    using D = QDocumentViewSettingsDialog;
    Ui_DocumentViewSettingsDialog& ui = *m_ui;
    connect(ui.canvasPreviewResolutionDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setCanvasPreviewResolutionDoubleSpinBox);
    connect(ui.canvasPreviewResolutionUnitTypeComboBox, &QComboBox::currentIndexChanged, this,
            &D::setCanvasPreviewResolutionUnitTypeComboBox);
    connect(ui.canvasBackgroundColourToolButton, &QToolButton::released, this, &D::setCanvasBackgroundColourToolButton);
    connect(ui.stageBackgroundColourToolButton, &QToolButton::released, this, &D::setStageBackgroundColourToolButton);
    connect(ui.regenerateAllStageLayersPushButton, &QPushButton::released, this,
            &D::setRegenerateAllStageLayersPushButton);
    connect(ui.regenerateSelectedStageLayersPushButton, &QPushButton::released, this,
            &D::setRegenerateSelectedStageLayersPushButton);
    connect(ui.regenerateCurrentStageLayersPushButton, &QPushButton::released, this,
            &D::setrRegenerateCurrentStageLayersPushButton);

    // Ties a slider and a spin box together through two slots. The loop is broken in the spin
    // box's slot, which moves the slider with signals blocked. Dragging the grid slider to step 2
    // sets the spin box to 100, whose slot writes the project once. Typing 50 also puts the slider
    // on step 2, and were its signal not blocked, the slider would turn the typed 50 into 100.
    const auto pair = [this](QSlider* slider, void (D::*sliderSlot)(int), QDoubleSpinBox* spin,
                             void (D::*spinSlot)(double)) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, spinSlot);
        connect(slider, &QSlider::valueChanged, this, sliderSlot);
    };
    pair(ui.stageGridSizeHorizontalSlider, &D::setStageGridSizeHorizontalSlider, ui.stageGridSizeDoubleSpinBox,
         &D::setStageGridSizeDoubleSpinBox);
    pair(ui.stageGammaCorrectionHorizontalSlider, &D::setStageGammaCorrectionHorizontalSlider,
         ui.stageGammaCorrectionDoubleSpinBox, &D::setStageGammaCorrectionDoubleSpinBox);
    pair(ui.stageSensitivityHorizontalSlider, &D::setStageSensitivityHorizontalSlider, ui.stageSensitivityDoubleSpinBox,
         &D::setStageSensitivityDoubleSpinBox);
    pair(ui.stageCameraLightColorHorizontalSlider, &D::setStageCameraLightColorHorizontalSlider,
         ui.stageCameraLightColorDoubleSpinBox, &D::setStageCameraLightColorDoubleSpinBox);
    connect(ui.stageCameraLightColorToolButton, &QToolButton::released, this, &D::setStageCameraLightColorToolButton);
    pair(ui.stageEnvironmentLightHorizontalSlider, &D::setStageEnvironmentLightHorizontalSlider,
         ui.stageEnvironmentLightDoubleSpinBox, &D::setStageEnvironmentLightDoubleSpinBox);
    pair(ui.stageAmbientOcclusionIntensityHorizontalSlider, &D::setStageAmbientOcclusionIntensityHorizontalSlider,
         ui.stageAmbientOcclusionIntensityDoubleSpinBox, &D::setStageAmbientOcclusionIntensityDoubleSpinBox);
    pair(ui.stageAmbientOcclusionRadiusHorizontalSlider, &D::setStageAmbientOcclusionRadiusHorizontalSlider,
         ui.stageAmbientOcclusionRadiusDoubleSpinBox, &D::setStageAmbientOcclusionRadiusDoubleSpinBox);
    pair(ui.stageAmbientOcclusionBiasHorizontalSlider, &D::setStageAmbientOcclusionBiasHorizontalSlider,
         ui.stageAmbientOcclusionBiasDoubleSpinBox, &D::setStageAmbientOcclusionBiasDoubleSpinBox);
    pair(ui.stageBloomHorizontalSlider, &D::setStageBloomHorizontalSlider, ui.stageBloomDoubleSpinBox,
         &D::setStageBloomDoubleSpinBox);
    connect(ui.stageLayerPreviewcheckBox, &QCheckBox::toggled, this, &D::setStageLayerPreviewCheckBox);
    pair(ui.stageLayerBrightnessHorizontalSlider, &D::setStageLayerBrightnessHorizontalSlider,
         ui.stageLayerBrightnessDoubleSpinBox, &D::setStageLayerBrightnessDoubleSpinBox);
    pair(ui.stageLayerContrastHorizontalSlider, &D::setStageLayerContrastHorizontalSlider,
         ui.stageLayerContrastDoubleSpinBox, &D::setStageLayerContrastDoubleSpinBox);
}

// ---------------------------------------------------------------- helpers

QString QDocumentViewSettingsDialog::swatchStyleSheet(const G3D::Color3& colour) {
    return SettingsSwatch::styleSheet(colour);
}

// Counts how many of the limits 1, 10, 100, 1000 and 10000 the size exceeds, which gives a step
// from 0 to 5. For 50 the limits 1 and 10 are passed and 100 is not, so the step is 2. The
// comparison is strict, so 100 itself is also step 2, matching gridSizeOfStep. Sizes of 1 or less,
// and NaN, give 0.
int QDocumentViewSettingsDialog::gridSizeStep(double size) {
    int step = 0;
    for (double limit = 1.0; step < 5 && size > limit; limit *= 10.0)
        ++step;
    return step;
}

// Returns ten to the power of the step: step 2 gives 100 and step 5 gives 100000. A negative step
// gives 1 and a step above 5 is treated as 5. For steps 0 to 5, gridSizeStep turns the result back
// into the same step.
double QDocumentViewSettingsDialog::gridSizeOfStep(int step) {
    double size = 1.0;
    for (int i = 0; i < step && i < 5; ++i)
        size *= 10.0;
    return size;
}

// On cancel neither chosen nor the swatch is touched, so callers may read chosen only after a true
// result.
bool QDocumentViewSettingsDialog::chooseColour(const G3D::Color3& initial, G3D::Color3& chosen,
                                               QAbstractButton* swatch) {
    QColorDialog dialog(toQColor(initial), this);
    QWorkspaceWidget* workspace = currentWorkspace();
    // With a workspace the dialog is run through it; without one it runs directly, so the choice
    // still works. Either way the call returns only once the dialog has a result, which is why the
    // dialog can live on the stack.
    const int result = workspace ? workspace->runDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    const QColor picked = dialog.currentColor();
    chosen = toColor3(picked);
    // The swatch is painted from the converted colour, the same value the caller goes on to store,
    // so the button and the project agree.
    setSwatch(swatch, chosen);
    return true;
}

// The slider position is passed separately from the value because their units differ: for an
// intensity of 75 percent the slider gets 75 and the setter 0.75. The setter is a member pointer,
// so float settings share this one sequence.
void QDocumentViewSettingsDialog::writeStageValue(QSlider* slider, int sliderValue, const char* undoLabel,
                                                  void (ProjectSettings::*setter)(float), float value) {
    QtUtils::set(slider, sliderValue, true);
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace)
        return;
    // The undo point is recorded before the setter runs, while the settings still hold the old
    // value. Swapping the two would record the state after the edit.
    if (ProjectSettings* settings = openSettings()) {
        workspace->addProjectPanelViewSettingsUndoPoint(undoLabel);
        (settings->*setter)(value);
    }
    workspace->updateViewport(false);
}

// ---------------------------------------------------------------- refresh

void QDocumentViewSettingsDialog::updateUI() {
    // Settings are tested as well as the project, since everything below reads through the
    // reference s.
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    const ProjectSettings& s = *project->settings();
    Ui_DocumentViewSettingsDialog& ui = *m_ui;

    const int unit = int(project->previewUnits());
    // The maximum must be in place before the size is set, because a spin box clamps a value above
    // its maximum. This call may also lower the project's stored size, so previewSize is read only
    // afterwards.
    limitPreviewSize(unit);
    QtUtils::set(ui.canvasPreviewResolutionDoubleSpinBox, project->previewSize(), true);
    // The combo box has entries for units 0 and 1 only as far as this code is concerned; with
    // another stored unit it keeps its current entry.
    if (unit == 0 || unit == 1)
        QtUtils::set(ui.canvasPreviewResolutionUnitTypeComboBox, unit, true);

    setSwatch(ui.canvasBackgroundColourToolButton, s.canvasBackgroundColor());
    setSwatch(ui.stageBackgroundColourToolButton, s.StageBackgroundColor());

    QtUtils::set(ui.stageGridSizeHorizontalSlider, gridSizeStep(s.stageGridSize()), true);
    QtUtils::set(ui.stageGridSizeDoubleSpinBox, s.stageGridSize(), true);

    QWorkspaceWidget* workspace = currentWorkspace();
    // Regenerating is offered only while a workspace shows the canvas. The state is worked out
    // only here, so a change of viewport mode reaches the buttons at the next refresh.
    const bool canvasShown = workspace && workspace->viewportMode() == ViewportModeCanvas;
    ui.regenerateAllStageLayersPushButton->setEnabled(canvasShown);
    ui.regenerateSelectedStageLayersPushButton->setEnabled(canvasShown);
    ui.regenerateCurrentStageLayersPushButton->setEnabled(canvasShown);

    setSwatch(ui.stageCameraLightColorToolButton, s.stageCameraLightColor());
    // For settings stored as a fraction and shown as a percentage: 0.5 puts both controls on 50.
    // The spin box slots of these three settings divide by 100 again when they write.
    const auto percent = [](QSlider* slider, QDoubleSpinBox* spin, float fraction) {
        QtUtils::set(slider, toSlider(fraction, 100.0f), true);
        QtUtils::set(spin, double(fraction * 100.0f), true);
    };
    percent(ui.stageCameraLightColorHorizontalSlider, ui.stageCameraLightColorDoubleSpinBox,
            s.stageCameraLightIntensity());
    percent(ui.stageEnvironmentLightHorizontalSlider, ui.stageEnvironmentLightDoubleSpinBox,
            s.stageEnvironmentLightIntensity());
    percent(ui.stageAmbientOcclusionIntensityHorizontalSlider, ui.stageAmbientOcclusionIntensityDoubleSpinBox,
            s.stageAmbientOcclusionIntensity());
    // For settings shown in the unit they are stored in, where only the slider is scaled. Each
    // scale must match the one in the setting's two slots, or the slider would jump between a
    // refresh and an edit. A radius of 2.5 at scale 2 puts the slider on 5 and leaves 2.5 in the
    // spin box.
    const auto scaled = [](QSlider* slider, QDoubleSpinBox* spin, float value, float sliderScale) {
        QtUtils::set(slider, toSlider(value, sliderScale), true);
        QtUtils::set(spin, double(value), true);
    };
    scaled(ui.stageAmbientOcclusionRadiusHorizontalSlider, ui.stageAmbientOcclusionRadiusDoubleSpinBox,
           s.stageAmbientOcclusionRadius(), 2.0f);
    scaled(ui.stageAmbientOcclusionBiasHorizontalSlider, ui.stageAmbientOcclusionBiasDoubleSpinBox,
           s.stageAmbientOcclusionBias(), 500.0f);
    scaled(ui.stageBloomHorizontalSlider, ui.stageBloomDoubleSpinBox, s.stageBloom(), 100.0f);

    QtUtils::set(ui.stageLayerPreviewcheckBox, s.stageLayerPreview(), true);

    scaled(ui.stageLayerBrightnessHorizontalSlider, ui.stageLayerBrightnessDoubleSpinBox, s.stageLayerBrightness(),
           1.0f);
    scaled(ui.stageLayerContrastHorizontalSlider, ui.stageLayerContrastDoubleSpinBox, s.stageLayerContrast(), 1.0f);

    scaled(ui.stageGammaCorrectionHorizontalSlider, ui.stageGammaCorrectionDoubleSpinBox, s.stageCameraGamma(), 100.0f);
    scaled(ui.stageSensitivityHorizontalSlider, ui.stageSensitivityDoubleSpinBox, s.stageCameraSensitivity(), 100.0f);
}

// ---------------------------------------------------------------- general

void QDocumentViewSettingsDialog::setCanvasPreviewResolutionDoubleSpinBox(double value) {
    // Writes the project only: unlike the stage settings, this neither needs a workspace nor asks
    // for a redraw.
    if (Project* project = openProject())
        project->setPreviewSize(float(value));
}

void QDocumentViewSettingsDialog::setCanvasPreviewResolutionUnitTypeComboBox(int index) {
    if (Project* project = openProject()) {
        // Every index other than 0 counts as unit 1, including the -1 a combo box reports when
        // nothing is selected.
        project->setPreviewUnits(PreviewUnit(index == 0 ? 0 : 1));
        // The limit depends on the unit, so it is worked out again as soon as the unit changes.
        limitPreviewSize(index == 0 ? 0 : 1);
    }
}

void QDocumentViewSettingsDialog::limitPreviewSize(int unit) {
    Project* project = openProject();
    if (!project)
        return;
    // A preview larger than the canvas road holds would take the whole
    // memory when the panels' previews are made; the field stops there.
    QDoubleSpinBox* box = m_ui->canvasPreviewResolutionDoubleSpinBox;
    // The limit comes from the project's default canvas size and the unit, with the form's own
    // maximum passed along, so it has to be renewed when any of these inputs changes.
    const double limit = CanvasSizeLimits::maximumPreviewSize(project->defaultCanvasWidth(),
                                                              project->defaultCanvasheight(), unit, kPreviewFormMaximum);
    box->setMaximum(limit);
    // The field's maximum does not bind the stored size, so a larger one is lowered as well.
    // Comparing in float matters: once float(limit) is stored, the next comparison finds the two
    // equal and does not write again.
    if (project->previewSize() > float(limit))
        project->setPreviewSize(float(limit));
}

void QDocumentViewSettingsDialog::setCanvasBackgroundColourToolButton() {
    // The project is written only after the dialog is accepted. The redraw below runs in every
    // case, even after a cancel or without a project.
    if (ProjectSettings* settings = openSettings()) {
        G3D::Color3 chosen;
        if (chooseColour(settings->canvasBackgroundColor(), chosen, m_ui->canvasBackgroundColourToolButton))
            settings->setCanvasBackgroundColor(chosen);
    }
    redraw(currentWorkspace());
}

void QDocumentViewSettingsDialog::setStageBackgroundColourToolButton() {
    // Same course as the canvas background, applied to the stage colour and its own swatch.
    if (ProjectSettings* settings = openSettings()) {
        G3D::Color3 chosen;
        if (chooseColour(settings->StageBackgroundColor(), chosen, m_ui->stageBackgroundColourToolButton))
            settings->setStageBackgroundColor(chosen);
    }
    redraw(currentWorkspace());
}

// ---------------------------------------------------------------- stage layers

void QDocumentViewSettingsDialog::setRegenerateAllStageLayersPushButton() {
    Project* project = openProject();
    if (!project)
        return;
    // Takes the whole project's panels, whatever is selected.
    std::vector<std::shared_ptr<Panel>> panels = project->allPanels();
    QGenerateStageLayerProgressBarThread::run(currentWorkspace(), panels, true);
}

void QDocumentViewSettingsDialog::setRegenerateSelectedStageLayersPushButton() {
    Project* project = openProject();
    if (!project)
        return;
    std::vector<std::shared_ptr<Panel>> panels;
    // The list is filled by the project; if it stays empty, it is still handed to run.
    project->selectedPanels(panels);
    QGenerateStageLayerProgressBarThread::run(currentWorkspace(), panels, true);
}

void QDocumentViewSettingsDialog::setrRegenerateCurrentStageLayersPushButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    // Works on the workspace's own panel and not on the selection, so both a workspace and a panel
    // in it are required.
    if (!workspace || !workspace->panel())
        return;
    std::vector<std::shared_ptr<Panel>> panels = {workspace->panel()};
    QGenerateStageLayerProgressBarThread::run(workspace, panels, false);
}

// ---------------------------------------------------------------- stage pairs

void QDocumentViewSettingsDialog::setStageGridSizeDoubleSpinBox(double value) {
    // The typed size is stored as it is; only the slider falls back to a step. Typing 5000 stores
    // 5000 and shows step 4.
    writeStageValue(m_ui->stageGridSizeHorizontalSlider, gridSizeStep(value), "setStageGridSize",
                    &ProjectSettings::setStageGridSize, float(value));
}

void QDocumentViewSettingsDialog::setStageGridSizeHorizontalSlider(int value) {
    // Like the other slider slots, this writes nothing itself. A spin box emits valueChanged only
    // when its value really changes, so setting the same value again records no undo point.
    m_ui->stageGridSizeDoubleSpinBox->setValue(gridSizeOfStep(value));
}

void QDocumentViewSettingsDialog::setStageGammaCorrectionDoubleSpinBox(double value) {
    // One notch is a hundredth: typing 1.8 puts the slider on 180 and stores 1.8.
    writeStageValue(m_ui->stageGammaCorrectionHorizontalSlider, toSlider(value, 100.0f), "setStageCameraGamma",
                    &ProjectSettings::setStageCameraGamma, float(value));
}

void QDocumentViewSettingsDialog::setStageGammaCorrectionHorizontalSlider(int value) {
    // The inverse of the scale above: notch 150 becomes 1.5, which the spin box slot maps back to
    // 150.
    m_ui->stageGammaCorrectionDoubleSpinBox->setValue(double(value) / 100.0);
}

void QDocumentViewSettingsDialog::setStageSensitivityDoubleSpinBox(double value) {
    // Uses the same hundredths as gamma, so 0.25 puts the slider on 25.
    writeStageValue(m_ui->stageSensitivityHorizontalSlider, toSlider(value, 100.0f), "setStageCameraSensitivity",
                    &ProjectSettings::setStageCameraSensitivity, float(value));
}

void QDocumentViewSettingsDialog::setStageSensitivityHorizontalSlider(int value) {
    m_ui->stageSensitivityDoubleSpinBox->setValue(double(value) / 100.0);
}

void QDocumentViewSettingsDialog::setStageCameraLightColorDoubleSpinBox(double value) {
    // The control works in percent and the project in fractions. Typing 75.5 puts the slider on
    // 75, shows 75.5 and stores 0.755.
    writeStageValue(m_ui->stageCameraLightColorHorizontalSlider, toSlider(value, 1.0f), "setStageCameraLightColor",
                    &ProjectSettings::setStageCameraLightIntensity, float(value / 100.0));
}

void QDocumentViewSettingsDialog::setStageCameraLightColorHorizontalSlider(int value) {
    // Slider notches are whole percents, so no scaling is needed; the division by 100 happens
    // once, in the spin box slot.
    m_ui->stageCameraLightColorDoubleSpinBox->setValue(double(value));
}

void QDocumentViewSettingsDialog::setStageCameraLightColorToolButton() {
    // The workspace is required before the dialog opens because the undo point is recorded through
    // it. The background colour slots, which record none, run without a workspace.
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace)
        return;
    if (ProjectSettings* settings = openSettings()) {
        // An empty label never merges: every press is its own step, even
        // when the colour dialog is then cancelled.
        workspace->addProjectPanelViewSettingsUndoPoint("");
        G3D::Color3 chosen;
        if (chooseColour(settings->stageCameraLightColor(), chosen, m_ui->stageCameraLightColorToolButton))
            settings->setStageCameraLightColor(chosen);
    }
    workspace->updateViewport(false);
}

void QDocumentViewSettingsDialog::setStageEnvironmentLightDoubleSpinBox(double value) {
    // Percent to fraction again: 40 on the control is stored as 0.4.
    writeStageValue(m_ui->stageEnvironmentLightHorizontalSlider, toSlider(value, 1.0f), "setStageEnvironmentLight",
                    &ProjectSettings::setStageEnvironmentLightIntensity, float(value / 100.0));
}

void QDocumentViewSettingsDialog::setStageEnvironmentLightHorizontalSlider(int value) {
    m_ui->stageEnvironmentLightDoubleSpinBox->setValue(double(value));
}

void QDocumentViewSettingsDialog::setStageAmbientOcclusionIntensityDoubleSpinBox(double value) {
    // Percent on both controls, a fraction in the project, as with the two light intensities.
    writeStageValue(m_ui->stageAmbientOcclusionIntensityHorizontalSlider, toSlider(value, 1.0f),
                    "setStageAmbientOcclusionIntensity", &ProjectSettings::setStageAmbientOcclusionIntensity,
                    float(value / 100.0));
}

void QDocumentViewSettingsDialog::setStageAmbientOcclusionIntensityHorizontalSlider(int value) {
    m_ui->stageAmbientOcclusionIntensityDoubleSpinBox->setValue(double(value));
}

void QDocumentViewSettingsDialog::setStageAmbientOcclusionRadiusDoubleSpinBox(double value) {
    // The slider moves in half units, so 2.5 is notch 5. A value between notches, such as 2.7, is
    // stored in full while the slider shows 5.
    writeStageValue(m_ui->stageAmbientOcclusionRadiusHorizontalSlider, toSlider(value, 2.0f),
                    "setStageAmbientOcclusionRadius", &ProjectSettings::setStageAmbientOcclusionRadius, float(value));
}

void QDocumentViewSettingsDialog::setStageAmbientOcclusionRadiusHorizontalSlider(int value) {
    // Multiplying by 0.5 undoes the scale of 2 exactly, so a dragged notch always comes back as
    // itself.
    m_ui->stageAmbientOcclusionRadiusDoubleSpinBox->setValue(double(value) * 0.5);
}

void QDocumentViewSettingsDialog::setStageAmbientOcclusionBiasDoubleSpinBox(double value) {
    // The bias is small, so the slider has 500 notches per unit: 0.02 lands on notch 10.
    writeStageValue(m_ui->stageAmbientOcclusionBiasHorizontalSlider, toSlider(value, 500.0f),
                    "setStageAmbientOcclusionBias", &ProjectSettings::setStageAmbientOcclusionBias, float(value));
}

void QDocumentViewSettingsDialog::setStageAmbientOcclusionBiasHorizontalSlider(int value) {
    // One notch is 0.002. The spin box rounds to its own number of decimals, so it needs three of
    // them for neighbouring notches to stay distinct.
    m_ui->stageAmbientOcclusionBiasDoubleSpinBox->setValue(double(value) / 500.0);
}

void QDocumentViewSettingsDialog::setStageBloomDoubleSpinBox(double value) {
    // Bloom is stored as shown, not as a fraction of the shown number; 100 is only the slider's
    // scale, so 0.5 is notch 50.
    writeStageValue(m_ui->stageBloomHorizontalSlider, toSlider(value, 100.0f), "setStageBloom",
                    &ProjectSettings::setStageBloom, float(value));
}

void QDocumentViewSettingsDialog::setStageBloomHorizontalSlider(int value) {
    m_ui->stageBloomDoubleSpinBox->setValue(double(value) / 100.0);
}

void QDocumentViewSettingsDialog::setStageLayerPreviewCheckBox(bool checked) {
    // Follows the order of writeStageValue, written out here because the setter takes a bool and
    // there is no slider to mirror: undo point first, then the value, then the redraw, which also
    // happens without an open project.
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace)
        return;
    if (ProjectSettings* settings = openSettings()) {
        workspace->addProjectPanelViewSettingsUndoPoint("setStageLayerPreview");
        settings->setStageLayerPreview(checked);
    }
    workspace->updateViewport(false);
}

void QDocumentViewSettingsDialog::setStageLayerBrightnessDoubleSpinBox(double value) {
    // Control and project use the same number, with one notch per unit. Typing 12.7 stores 12.7
    // while the slider shows 12.
    writeStageValue(m_ui->stageLayerBrightnessHorizontalSlider, toSlider(value, 1.0f), "setStageLayerBrightness",
                    &ProjectSettings::setStageLayerBrightness, float(value));
}

void QDocumentViewSettingsDialog::setStageLayerBrightnessHorizontalSlider(int value) {
    m_ui->stageLayerBrightnessDoubleSpinBox->setValue(double(value));
}

void QDocumentViewSettingsDialog::setStageLayerContrastDoubleSpinBox(double value) {
    // Scaled like the brightness: the fraction is dropped on the slider only.
    writeStageValue(m_ui->stageLayerContrastHorizontalSlider, toSlider(value, 1.0f), "setStageLayerContrast",
                    &ProjectSettings::setStageLayerContrast, float(value));
}

void QDocumentViewSettingsDialog::setStageLayerContrastHorizontalSlider(int value) {
    // Dragging gives whole numbers only; fractions can be entered through the spin box alone.
    m_ui->stageLayerContrastDoubleSpinBox->setValue(double(value));
}
