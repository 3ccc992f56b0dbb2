/*
 * Edits the open project's overlay and guide settings while the views show the result. A slider
 * only passes its number to the spin box beside it; the spin box's slot stores the percentage as a
 * fraction, mirrors it back to the slider and asks for a redraw. Colour buttons and overlay text
 * buttons go through shared helpers that take the guide or overlay to edit. Restoring defaults,
 * resetting and cancelling instead replace the whole settings object through install and then
 * refresh the views.
 */
#include "UI/Dialogs/QProjectOverlaysGuidesDialog.h"
#include "ui_QProjectOverlaysGuidesDialog.h"

#include "Core/OverlayText.h"
#include "Core/Project.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QDocumentViewOverlaySettingsDialog.h"
#include "UI/Dialogs/SettingsSwatch.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Compares two overlay records by value. If either pointer is null the pointers themselves are
// compared, so two nulls are equal, a null and a record differ, and no null is dereferenced.
bool sameOverlay(const std::shared_ptr<OverlayText>& a, const std::shared_ptr<OverlayText>& b) {
    if (!a || !b)
        return a == b;
    return *a == *b;
}

// The slider of a pair shows its spin box's value truncated toward zero.
int guideSliderValueOf(double value) { return int(value); }

} // namespace

QProjectOverlaysGuidesDialog::QProjectOverlaysGuidesDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_ProjectOverlaysGuidesDialog>()) {
    Ui_ProjectOverlaysGuidesDialog& ui = *m_ui;
    ui.setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog);
    setWindowTitle(tr("Set Project Overlays & Guides View Settings"));
    setStyle(QApplication::style());
    setStyleSheet(QString());

    // Filled before the connections exist, so opening writes nothing.
    if (std::shared_ptr<ProjectOverlaysGuidesSettings> settings = current()) {
        // The copy has to be made before a slot can run: the slots edit the project's own object,
        // so a later copy would already hold edited values and Reset would have nothing to go back
        // to.
        m_snapshot = std::make_shared<ProjectOverlaysGuidesSettings>(*settings);
        setValues(settings);
    }
    DialogPictures::setHeaderPicture(ui.label_2, QCustomApplication::devicePixelRatio(this));

    using D = QProjectOverlaysGuidesDialog;
    connect(ui.overlaysNameTextSettingsToolButton, &QAbstractButton::released, this,
            &D::setOverlaysNameTextSettingsToolButton);
    connect(ui.overlaysTimeCodeTextSettingsToolButton, &QAbstractButton::released, this,
            &D::setOverlaysTimeCodeTextSettingsToolButton);
    connect(ui.overlaysFocalLengthTextSettingsToolButton, &QAbstractButton::released, this,
            &D::setOverlaysFocalLengthTextSettingsToolButton);
    connect(ui.overlaysActionTextSettingsToolButton, &QAbstractButton::released, this,
            &D::setOverlaysActionTextSettingsToolButton);
    connect(ui.overlaysCameraTextSettingsToolButton, &QAbstractButton::released, this,
            &D::setOverlaysCameraTextSettingsToolButton);
    connect(ui.overlaysDialogTextSettingsToolButton, &QAbstractButton::released, this,
            &D::setOverlaysDialogTextSettingsToolButton);
    // Both controls of a pair are connected, but the writing is done in the spin box's slot.
    // Dragging the slider and typing a number therefore end in the same code, and a new pair
    // should be wired the same way.
    connect(ui.overlaysTagColorWidthHorizontalSlider, &QSlider::valueChanged, this,
            &D::setOverlaysTagColorWidthHorizontalSlider);
    connect(ui.overlaysTagColorWidthDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setOverlaysTagColorWidthDoubleSpinBox);
    connect(ui.overlaysTagColorOpacityHorizontalSlider, &QSlider::valueChanged, this,
            &D::setOverlaysTagColorOpacityHorizontalSlider);
    connect(ui.overlaysTagColorOpacityDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setOverlaysTagColorOpacityDoubleSpinBox);
    connect(ui.guidesCanvasOriginToolButton, &QAbstractButton::released, this, &D::setGuidesCanvasOriginToolButton);
    connect(ui.guidesCanvasOriginHorizontalSlider, &QSlider::valueChanged, this,
            &D::setGuidesCanvasOriginHorizontalSlider);
    connect(ui.guidesCanvasOriginDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setGuidesCanvasOriginDoubleSpinBox);
    connect(ui.guidesTitleSafeRegionToolButton, &QAbstractButton::released, this,
            &D::setGuidesTitleSafeRegionToolButton);
    connect(ui.guidesTitleSafeRegionHorizontalSlider, &QSlider::valueChanged, this,
            &D::setGuidesTitleSafeHorizontalSlider);
    connect(ui.guidesTitleSafeRegionDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setGuidesTitleSafeDoubleSpinBox);
    connect(ui.guidesActionSafeRegionToolButton, &QAbstractButton::released, this,
            &D::setGuidesActionSafeRegionToolButton);
    connect(ui.guidesActionSafeRegionHorizontalSlider, &QSlider::valueChanged, this,
            &D::setGuidesActionSafeHorizontalSlider);
    connect(ui.guidesActionSafeRegionDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setGuidesActionSafeDoubleSpinBox);
    // The clicked signal brings the buttons of the box to setButtonBox, where OK has no case of
    // its own; the accepted connection below closes the dialog for it. The box's rejected signal
    // is not connected, so Cancel closes from within setButtonBox, after the snapshot is back in
    // place.
    connect(ui.buttonBox, &QDialogButtonBox::clicked, this, &D::setButtonBox);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

QProjectOverlaysGuidesDialog::~QProjectOverlaysGuidesDialog() = default;

// A missing project and a project without settings both give null, so callers test the result
// before they write.
std::shared_ptr<ProjectOverlaysGuidesSettings> QProjectOverlaysGuidesDialog::current() {
    Project* project = openProject();
    if (!project || !project->settings())
        return nullptr;
    return project->settings()->overlaysGuidesSettings();
}

// The numbers and colours are compared exactly, with no tolerance, so the smallest difference
// counts as a change. A value added to the settings class must be added here as well, or install
// would not mark the project changed when that value alone differs.
bool QProjectOverlaysGuidesDialog::sameValues(const ProjectOverlaysGuidesSettings& a,
                                              const ProjectOverlaysGuidesSettings& b) {
    return a.actionSafeRegion() == b.actionSafeRegion() && a.titleSafeRegion() == b.titleSafeRegion() &&
           a.canvasOrigin() == b.canvasOrigin() && a.actionSafeRegionColor() == b.actionSafeRegionColor() &&
           a.titleSafeRegionColor() == b.titleSafeRegionColor() && a.canvasOriginColor() == b.canvasOriginColor() &&
           a.tagColorOpacity() == b.tagColorOpacity() && a.tagColorWidth() == b.tagColorWidth() &&
           sameOverlay(a.panelNameSettings(), b.panelNameSettings()) &&
           sameOverlay(a.panelTimeCodeSettings(), b.panelTimeCodeSettings()) &&
           sameOverlay(a.panelFocalLengthSettings(), b.panelFocalLengthSettings()) &&
           sameOverlay(a.panelActionSettings(), b.panelActionSettings()) &&
           sameOverlay(a.panelCameraSettings(), b.panelCameraSettings()) &&
           sameOverlay(a.panelDialogueSettings(), b.panelDialogueSettings());
}

// The argument must not be null: it is dereferenced for the comparison and again to set the mark.
// Without a project or its settings nothing happens.
void QProjectOverlaysGuidesDialog::install(const std::shared_ptr<ProjectOverlaysGuidesSettings>& settings) {
    Project* project = openProject();
    if (!project || !project->settings())
        return;
    // The old settings are fetched and compared before the new ones go in; afterwards the project
    // would return the new object and the two would look equal. Having had no settings counts as a
    // change.
    const std::shared_ptr<ProjectOverlaysGuidesSettings> before = project->settings()->overlaysGuidesSettings();
    const bool changed = !before || !sameValues(*before, *settings);
    project->settings()->setOverlaysGuidesSettings(settings);
    // The mark is set on the new object, after it is in place. A Reset with no edits made compares
    // equal and sets no mark here.
    if (changed)
        settings->setChangedSinceSave();
}

void QProjectOverlaysGuidesDialog::refreshViews() {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace)
        return;
    // The overlays are marked before the repaint is requested, so that the repaint finds them out
    // of date. A workspace without a GL part still gets its viewport updated.
    if (WorkspaceGL* gl = workspace->gl())
        gl->setDrawOverlaysDirty(true);
    workspace->updateViewport(false);
}

void QProjectOverlaysGuidesDialog::setValues(const std::shared_ptr<ProjectOverlaysGuidesSettings>& settings) {
    if (!settings)
        return;
    Ui_ProjectOverlaysGuidesDialog& ui = *m_ui;
    // The settings hold fractions and the controls show percent: 0.125 puts 12 on the slider and
    // 12.5 in the spin box. Once the connections exist, moving the slider first can send 12
    // through its slot and store 0.12; the spin box, set last, then stores 0.125. The value
    // parameter is a copy, so that passing write does not alter what is shown.
    const auto show = [](QSlider* slider, QDoubleSpinBox* spin, float value) {
        const double shown = double(value * 100.0f);
        slider->setValue(guideSliderValueOf(shown));
        spin->setValue(shown);
    };
    show(ui.guidesCanvasOriginHorizontalSlider, ui.guidesCanvasOriginDoubleSpinBox, settings->canvasOrigin());
    show(ui.guidesActionSafeRegionHorizontalSlider, ui.guidesActionSafeRegionDoubleSpinBox,
         settings->actionSafeRegion());
    show(ui.guidesTitleSafeRegionHorizontalSlider, ui.guidesTitleSafeRegionDoubleSpinBox, settings->titleSafeRegion());
    show(ui.overlaysTagColorWidthHorizontalSlider, ui.overlaysTagColorWidthDoubleSpinBox, settings->tagColorWidth());
    show(ui.overlaysTagColorOpacityHorizontalSlider, ui.overlaysTagColorOpacityDoubleSpinBox,
         settings->tagColorOpacity());
    // The swatches are painted from the red, green and blue parts, so the stored alpha is not
    // visible in them.
    SettingsSwatch::paint(ui.guidesCanvasOriginToolButton, settings->canvasOriginColor().rgb());
    SettingsSwatch::paint(ui.guidesActionSafeRegionToolButton, settings->actionSafeRegionColor().rgb());
    SettingsSwatch::paint(ui.guidesTitleSafeRegionToolButton, settings->titleSafeRegionColor().rgb());
}

void QProjectOverlaysGuidesDialog::setTab(int tab) { m_ui->tabWidget->setCurrentIndex(tab); }

// Picks the overlay record for the type from the settings in place now and edits it in a nested
// dialog. The local shared pointers keep the settings and the record alive while that dialog runs,
// even if the project's settings object is replaced meanwhile.
void QProjectOverlaysGuidesDialog::runOverlayTextDialog(int type) {
    std::shared_ptr<ProjectOverlaysGuidesSettings> settings = current();
    if (!settings)
        return;
    std::shared_ptr<OverlayText> record;
    switch (type) {
    case OverlayTextSettingsPanelName: record = settings->panelNameSettings(); break;
    case OverlayTextSettingsTimeCode: record = settings->panelTimeCodeSettings(); break;
    case OverlayTextSettingsFocalLength: record = settings->panelFocalLengthSettings(); break;
    case OverlayTextSettingsAction: record = settings->panelActionSettings(); break;
    case OverlayTextSettingsCamera: record = settings->panelCameraSettings(); break;
    // OverlayTextSettingsDialogue arrives here, and so would a type with no case above.
    default: record = settings->panelDialogueSettings(); break;
    }
    QDocumentViewOverlaySettingsDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Project View Overlay Settings"));
    // The cast must get the same type that chose the record above, so that the dialog is told the
    // kind of overlay it really edits.
    dialog.setSettings(OverlayTextSettingsType(type), record);
    dialog.updateUI();
    // The workspace runs the dialog when there is one; otherwise it runs its own modal loop. The
    // dialog is a local object and is destroyed when this method returns.
    if (QWorkspaceWidget* workspace = currentWorkspace())
        workspace->runDialog(dialog);
    else
        dialog.exec();
}

void QProjectOverlaysGuidesDialog::setOverlaysNameTextSettingsToolButton() {
    runOverlayTextDialog(OverlayTextSettingsPanelName);
}
void QProjectOverlaysGuidesDialog::setOverlaysTimeCodeTextSettingsToolButton() {
    runOverlayTextDialog(OverlayTextSettingsTimeCode);
}
void QProjectOverlaysGuidesDialog::setOverlaysFocalLengthTextSettingsToolButton() {
    runOverlayTextDialog(OverlayTextSettingsFocalLength);
}
void QProjectOverlaysGuidesDialog::setOverlaysActionTextSettingsToolButton() {
    runOverlayTextDialog(OverlayTextSettingsAction);
}
void QProjectOverlaysGuidesDialog::setOverlaysCameraTextSettingsToolButton() {
    runOverlayTextDialog(OverlayTextSettingsCamera);
}
void QProjectOverlaysGuidesDialog::setOverlaysDialogTextSettingsToolButton() {
    runOverlayTextDialog(OverlayTextSettingsDialogue);
}

// Stores nothing itself. If the spin box's value changes, its valueChanged signal runs the slot
// below, which writes the setting; if it already had this value, Qt sends no signal and nothing is
// written.
void QProjectOverlaysGuidesDialog::setOverlaysTagColorWidthHorizontalSlider(int value) {
    m_ui->overlaysTagColorWidthDoubleSpinBox->setValue(value);
}

// Stores the percentage as a fraction, 25 becoming 0.25, and has the application update its panel
// display. The slider is mirrored last and also without settings, so the pair stays together with
// no project open; 12.7 puts it at 12 while the setting keeps 0.127.
void QProjectOverlaysGuidesDialog::setOverlaysTagColorWidthDoubleSpinBox(double value) {
    if (std::shared_ptr<ProjectOverlaysGuidesSettings> settings = current()) {
        settings->setTagColorWidth(float(value / 100.0));
        g_customApplication->updateUI_panelChanged();
    }
    QtUtils::set(m_ui->overlaysTagColorWidthHorizontalSlider, guideSliderValueOf(value), true);
}

void QProjectOverlaysGuidesDialog::setOverlaysTagColorOpacityHorizontalSlider(int value) {
    m_ui->overlaysTagColorOpacityDoubleSpinBox->setValue(value);
}

// Takes the same path as the width, so 50 is stored as 0.5. Both tag-colour slots refresh through
// the application's panel update, unlike the guide slots, which update the workspace's viewport.
void QProjectOverlaysGuidesDialog::setOverlaysTagColorOpacityDoubleSpinBox(double value) {
    if (std::shared_ptr<ProjectOverlaysGuidesSettings> settings = current()) {
        settings->setTagColorOpacity(float(value / 100.0));
        g_customApplication->updateUI_panelChanged();
    }
    QtUtils::set(m_ui->overlaysTagColorOpacityHorizontalSlider, guideSliderValueOf(value), true);
}

namespace {

// The spin box side of a guide pair: mirror the slider, then with a
// workspace write the fraction and repaint.
void writeGuide(QSlider* slider, double value, void (ProjectOverlaysGuidesSettings::*setter)(float),
                const std::shared_ptr<ProjectOverlaysGuidesSettings>& settings) {
    // Done ahead of the early return, so the slider follows the spin box even when there is no
    // workspace to draw in.
    QtUtils::set(slider, guideSliderValueOf(value), true);
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace)
        return;
    // The setter comes in as a member pointer, which lets one function serve the three guides: 90
    // in the spin box reaches it as 0.9. Without settings the write is skipped and the repaint
    // still happens.
    if (settings)
        ((*settings).*setter)(float(value / 100.0));
    workspace->updateViewport(false);
}

// A guide colour button: with a workspace and a project, the colour dialog;
// an accepted colour keeps the stored alpha. Repaints either way.
void chooseGuideColour(QWidget* parent, QAbstractButton* swatch,
                       const G3D::Color4& (ProjectOverlaysGuidesSettings::*getter)() const,
                       void (ProjectOverlaysGuidesSettings::*setter)(const G3D::Color4&),
                       const std::shared_ptr<ProjectOverlaysGuidesSettings>& settings) {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace)
        return;
    if (settings) {
        // The getter returns a reference into the settings, so the colour is copied to hold the
        // old alpha while the picker is open. A stored colour with alpha 0.5 that is changed to
        // pure red becomes red 1, green 0, blue 0, alpha 0.5.
        const G3D::Color4 stored = ((*settings).*getter)();
        G3D::Color3 colour = stored.rgb();
        // The picker works on the local colour. If the choice is not accepted, neither the swatch
        // nor the setting is touched.
        if (SettingsSwatch::pick(parent, colour)) {
            SettingsSwatch::paint(swatch, colour);
            ((*settings).*setter)(G3D::Color4(colour, stored.a));
        }
    }
    workspace->updateViewport(false);
}

} // namespace

// The swatch, the getter and the setter must belong to the same guide. The three guides share the
// same function types, so the compiler would accept a mixed set, and one guide's colour would be
// written into another.
void QProjectOverlaysGuidesDialog::setGuidesCanvasOriginToolButton() {
    chooseGuideColour(this, m_ui->guidesCanvasOriginToolButton, &ProjectOverlaysGuidesSettings::canvasOriginColor,
                      &ProjectOverlaysGuidesSettings::setCanvasOriginColor, current());
}

// As with the tag-colour sliders, the write is left to the spin box's slot.
void QProjectOverlaysGuidesDialog::setGuidesCanvasOriginHorizontalSlider(int value) {
    m_ui->guidesCanvasOriginDoubleSpinBox->setValue(value);
}

// The settings are fetched at each change and handed over as a shared pointer, which may be null;
// writeGuide tests it.
void QProjectOverlaysGuidesDialog::setGuidesCanvasOriginDoubleSpinBox(double value) {
    writeGuide(m_ui->guidesCanvasOriginHorizontalSlider, value, &ProjectOverlaysGuidesSettings::setCanvasOrigin,
               current());
}

void QProjectOverlaysGuidesDialog::setGuidesTitleSafeRegionToolButton() {
    chooseGuideColour(this, m_ui->guidesTitleSafeRegionToolButton, &ProjectOverlaysGuidesSettings::titleSafeRegionColor,
                      &ProjectOverlaysGuidesSettings::setTitleSafeRegionColor, current());
}

void QProjectOverlaysGuidesDialog::setGuidesTitleSafeHorizontalSlider(int value) {
    m_ui->guidesTitleSafeRegionDoubleSpinBox->setValue(value);
}

// Passes its own slider and setter, which must name the same guide as the spin box that sent the
// value.
void QProjectOverlaysGuidesDialog::setGuidesTitleSafeDoubleSpinBox(double value) {
    writeGuide(m_ui->guidesTitleSafeRegionHorizontalSlider, value, &ProjectOverlaysGuidesSettings::setTitleSafeRegion,
               current());
}

void QProjectOverlaysGuidesDialog::setGuidesActionSafeRegionToolButton() {
    chooseGuideColour(this, m_ui->guidesActionSafeRegionToolButton,
                      &ProjectOverlaysGuidesSettings::actionSafeRegionColor,
                      &ProjectOverlaysGuidesSettings::setActionSafeRegionColor, current());
}

void QProjectOverlaysGuidesDialog::setGuidesActionSafeHorizontalSlider(int value) {
    m_ui->guidesActionSafeRegionDoubleSpinBox->setValue(value);
}

// With a workspace and settings, 95 is stored as 0.95 and the slider shows 95.
void QProjectOverlaysGuidesDialog::setGuidesActionSafeDoubleSpinBox(double value) {
    writeGuide(m_ui->guidesActionSafeRegionHorizontalSlider, value, &ProjectOverlaysGuidesSettings::setActionSafeRegion,
               current());
}

// Restore Defaults and Reset leave the dialog open with refilled controls, and Cancel restores and
// closes. Without a project these three return before changing anything.
void QProjectOverlaysGuidesDialog::setButtonBox(QAbstractButton* button) {
    Project* project = openProject();
    // Qt answers NoButton for a button that is not one of the box's standard ones, which ends in
    // the default case.
    const QDialogButtonBox::StandardButton which = m_ui->buttonBox->standardButton(button);
    switch (which) {
    case QDialogButtonBox::RestoreDefaults: {
        if (!project)
            return;
        auto defaults = std::make_shared<ProjectOverlaysGuidesSettings>(project);
        // The new settings go in before the controls are filled. Filling them runs the connected
        // slots, which write into whatever current returns; in the other order those writes would
        // land in the old object, and install would then compare against values already altered.
        install(defaults);
        setValues(defaults);
        refreshViews();
        return;
    }
    case QDialogButtonBox::Reset: {
        if (!project || !m_snapshot)
            return;
        // A fresh copy each time: the snapshot itself never changes.
        auto copy = std::make_shared<ProjectOverlaysGuidesSettings>(*m_snapshot);
        // The project gets the copy, so later edits change the copy and a second Reset still finds
        // the opening values.
        install(copy);
        setValues(copy);
        refreshViews();
        return;
    }
    case QDialogButtonBox::Cancel: {
        if (!project || !m_snapshot)
            return;
        // The controls are not refilled, since the dialog closes right after. The views are
        // refreshed first, because they still show the edited values.
        install(std::make_shared<ProjectOverlaysGuidesSettings>(*m_snapshot));
        refreshViews();
        close();
        return;
    }
    case QDialogButtonBox::Help:
        QDesktopServices::openUrl(
            QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("ProjectOverlaysGuides")));
        return;
    // OK ends here with nothing left to store: the edits went into the settings as they were made.
    default: return;
    }
}
