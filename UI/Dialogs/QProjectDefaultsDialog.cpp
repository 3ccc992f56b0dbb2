/*
 * Moves a project's stage defaults between its two records, ProjectSettings and ProjectDefaults,
 * and the form. updateUI() fills the controls from the records and setResults() writes them back.
 * A preset or an import changes the records first and then calls updateUI(), while an export runs
 * setResults() first so that the file holds what the controls show. Accepting the dialog only
 * closes it; storing the controls is left to the caller.
 */
#include "UI/Dialogs/QProjectDefaultsDialog.h"
#include "ui_QProjectDefaultsDialog.h"

#include "App/App/FileAccessUtils.h"
#include "App/App/Workspace.h"
#include "Base/FileSystem.h"
#include "Core/Project.h"
#include "Core/ProjectDefaults.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/ProjectDefaultsFile.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The rows of the resolution box, in order. Row i must equal 128 << i, because setResults()
// computes the value from the row instead of reading this table.
const int kShadowResolutions[] = {128, 256, 512, 1024, 2048, 4096};
const char* const kImportFolderKey = "UI/FileDialogPaths/importProjectDefaults";
const char* const kExportFolderKey = "UI/FileDialogPaths/exportProjectDefaults";

// Until a folder has been remembered under the key, the application's document folder is the
// starting point.
std::string rememberedFolder(const char* key) {
    const QString documents = g_customApplication ? g_customApplication->defaultDocumentFilePath() : QString();
    return QSettings().value(key, documents).toString().toStdString();
}

// Keeps the folder of the chosen file, not the file itself, so the next file dialog opens there.
void rememberFolderOf(const char* key, const std::string& path) {
    QSettings().setValue(key, QString::fromStdString(G3D::FilePath::parent(path)));
}

// The subject starts with a colon because it is appended to the application's name to form the
// title. Without a current workspace nothing is shown.
void reportFailure(const char* subject, const std::string& errors) {
    if (Workspace* workspace = CurrentWorkspace())
        workspace->showMsgBox(
            WorkspaceMsgBoxWarning,
            (g_customApplication ? g_customApplication->appName().toStdString() : std::string()) + subject, errors);
}

} // namespace

QProjectDefaultsDialog::QProjectDefaultsDialog(QWidget* parent, Project* project)
    : QDialog(parent), m_ui(std::make_unique<Ui_ProjectDefaultsDialog>()), m_project(project) {
    m_ui->setupUi(this);
    // The order must match the Preset enum, whose values are used as row numbers.
    m_ui->presetComboBox->addItems({tr("Millimeter Scale"), tr("Centimeter Scale"), tr("Meter Scale")});
    // Selected before the signal is connected below. Otherwise merely opening the dialog would run
    // setPresetComboBox() and overwrite the project's values with the meter preset.
    m_ui->presetComboBox->setCurrentIndex(PresetMeter);
    for (const int resolution : kShadowResolutions)
        m_ui->lightShadowResolutionComboBox->addItem(QString::number(resolution));
    updateUI();
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));

    connect(m_ui->presetComboBox, &QComboBox::currentIndexChanged, this, &QProjectDefaultsDialog::setPresetComboBox);
    connect(m_ui->importPushButton, &QPushButton::released, this, &QProjectDefaultsDialog::setImportPushButton);
    connect(m_ui->exportPushButton, &QPushButton::released, this, &QProjectDefaultsDialog::setExportPushButton);
    connect(m_ui->helpPushButton, &QPushButton::released, this, &QProjectDefaultsDialog::setHelpRequested);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QProjectDefaultsDialog::~QProjectDefaultsDialog() = default;

// Safe to call repeatedly: it only reads the records. A control edited but not yet stored goes
// back to the record's value.
void QProjectDefaultsDialog::updateUI() {
    if (!m_project)
        return;
    // The two records are handled separately, so the stage settings are still filled in when the
    // project has no defaults record.
    if (std::shared_ptr<const ProjectSettings> settings = m_project->settings()) {
        QtUtils::set(m_ui->stageGridSizeSpinBox, settings->stageGridSize(), true);
        QtUtils::set(m_ui->ambientOcclusionRadiusDoubleSpinBox, settings->stageAmbientOcclusionRadius(), true);
    }
    std::shared_ptr<const ProjectDefaults> d = m_project->defaults();
    if (!d)
        return;
    QtUtils::set(m_ui->cameraDisplayScaleDoubleSpinBox, d->cameraDisplayScale, true);
    QtUtils::set(m_ui->cameraPositionOffsetDoubleSpinBox, d->cameraPositionOffset, true);
    QtUtils::set(m_ui->cameraFocalLengthDoubleSpinBox, d->cameraFocalLength, true);
    // The record holds the aperture in millimetres and the controls show inches: 38.1 mm appears
    // as 1.5. setResults() multiplies by the same constant.
    QtUtils::set(m_ui->cameraApertureInchXDoubleSpinBox, d->cameraAperture.x / kMillimetresPerInch, true);
    QtUtils::set(m_ui->cameraApertureInchYDoubleSpinBox, d->cameraAperture.y / kMillimetresPerInch, true);
    QtUtils::set(m_ui->cameraNearClipDoubleSpinBox, d->cameraNearClip, true);
    QtUtils::set(m_ui->cameraFarClipDoubleSpinBox, d->cameraFarClip, true);
    QtUtils::set(m_ui->lightDisplayScaleDoubleSpinBox, d->lightDisplayScale, true);
    QtUtils::set(m_ui->lightShadowCheckBox, d->lightShadow, true);
    QtUtils::set(m_ui->lightNearClipDoubleSpinBox, d->lightNearClip, true);
    QtUtils::set(m_ui->lightFarClipDoubleSpinBox, d->lightFarClip, true);
    QtUtils::set(m_ui->nullDisplaySizeDoubleSpinBox, d->nullDisplaySize, true);
    // A resolution that is not in the table matches no row and leaves the box as it was.
    for (int i = 0; i < int(std::size(kShadowResolutions)); ++i)
        if (kShadowResolutions[i] == d->lightShadowResolution)
            QtUtils::set(m_ui->lightShadowResolutionComboBox, i, true);
}

// Applies the preset to the project's records at once, without waiting for the dialog to be
// accepted. Both records must exist, so a preset is never applied to just one of them.
void QProjectDefaultsDialog::setPresetComboBox(int index) {
    if (!m_project)
        return;
    std::shared_ptr<ProjectDefaults> defaults = m_project->defaults();
    std::shared_ptr<ProjectSettings> settings = m_project->settings();
    if (!defaults || !settings)
        return;
    // Grid size and radius describe the same physical lengths in each unit, so both grow by the
    // unit's ratio: from meter to centimeter in the code below, 10 becomes 100 and 1.5 becomes 15.
    float grid, radius;
    switch (index) {
    case PresetMeter:
        defaults->setMeterScale();
        grid = 10.0f;
        radius = 1.5f;
        break;
    case PresetCentimeter:
        defaults->setCentimeterScale();
        grid = 100.0f;
        radius = 15.0f;
        break;
    case PresetMillimeter:
        defaults->setMillimeterScale();
        grid = 1000.0f;
        radius = 150.0f;
        break;
    // Covers row -1, which a combo box reports when nothing is selected, and leaves before grid
    // and radius are read without a value.
    default: return;
    }
    settings->setStageGridSize(grid);
    settings->setStageAmbientOcclusionRadius(radius);
    updateUI();
}

void QProjectDefaultsDialog::setResults(std::shared_ptr<ProjectDefaults> defaults) {
    // isHidden() is true only for a widget hidden explicitly. isVisible() would also be false once
    // the dialog itself has closed, and the stage settings would then be skipped when the caller
    // stores the results.
    if (m_project && !m_ui->stageSettingsWidget->isHidden()) {
        if (std::shared_ptr<ProjectSettings> settings = m_project->settings()) {
            settings->setStageGridSize(float(m_ui->stageGridSizeSpinBox->value()));
            settings->setStageAmbientOcclusionRadius(float(m_ui->ambientOcclusionRadiusDoubleSpinBox->value()));
        }
    }
    // Checked only after the stage settings are stored, so a null record still lets those through.
    if (!defaults)
        return;
    defaults->cameraDisplayScale = float(m_ui->cameraDisplayScaleDoubleSpinBox->value());
    defaults->cameraPositionOffset = float(m_ui->cameraPositionOffsetDoubleSpinBox->value());
    defaults->cameraFocalLength = float(m_ui->cameraFocalLengthDoubleSpinBox->value());
    defaults->cameraAperture =
        G3D::Vector2(float(m_ui->cameraApertureInchXDoubleSpinBox->value() * kMillimetresPerInch),
                     float(m_ui->cameraApertureInchYDoubleSpinBox->value() * kMillimetresPerInch));
    defaults->cameraNearClip = float(m_ui->cameraNearClipDoubleSpinBox->value());
    defaults->cameraFarClip = float(m_ui->cameraFarClipDoubleSpinBox->value());
    defaults->lightDisplayScale = float(m_ui->lightDisplayScaleDoubleSpinBox->value());
    defaults->lightShadow = m_ui->lightShadowCheckBox->isChecked();
    // Row 3 gives 128 << 3 = 1024. With no row selected the index is -1, which max() raises to 0,
    // giving 128 instead of a negative shift.
    defaults->lightShadowResolution = 128 << std::max(0, m_ui->lightShadowResolutionComboBox->currentIndex());
    defaults->lightNearClip = float(m_ui->lightNearClipDoubleSpinBox->value());
    defaults->lightFarClip = float(m_ui->lightFarClipDoubleSpinBox->value());
    defaults->nullDisplaySize = float(m_ui->nullDisplaySizeDoubleSpinBox->value());
}

void QProjectDefaultsDialog::setImportPushButton() {
    FileAccessUtils* access = fileAccess();
    std::string chosen;
    // The conditions run left to right, so the file dialog opens only with a project and file
    // access at hand. A cancelled or empty choice changes neither the records nor the remembered
    // folder.
    if (!m_project || !access ||
        !access->openFile(rememberedFolder(kImportFolderKey), chosen, ProjectDefaultsFile::kExtension,
                          tr(ProjectDefaultsFile::kTypeName).toStdString(),
                          tr("Import Project Defaults:").toStdString()) ||
        chosen.empty())
        return;
    rememberFolderOf(kImportFolderKey, chosen);
    std::string errors;
    if (std::shared_ptr<ProjectDefaults> defaults = m_project->defaults())
        if (!ProjectDefaultsFile::read(*defaults, chosen, errors))
            reportFailure(": Import Project Defaults", errors);
    // Runs after a failed read too, so the controls show whatever the record holds by then.
    updateUI();
}

void QProjectDefaultsDialog::setExportPushButton() {
    if (!m_project)
        return;
    std::shared_ptr<ProjectDefaults> defaults = m_project->defaults();
    // write() takes the record, not the controls, so these are stored first. They stay in the
    // project even when no file is chosen afterwards.
    setResults(defaults);
    FileAccessUtils* access = fileAccess();
    std::string chosen;
    if (!defaults || !access ||
        !access->saveFile(rememberedFolder(kExportFolderKey), chosen, ProjectDefaultsFile::kExtension,
                          tr(ProjectDefaultsFile::kTypeName).toStdString(),
                          tr("Export Project Defaults:").toStdString()) ||
        chosen.empty())
        return;
    rememberFolderOf(kExportFolderKey, chosen);
    std::string errors;
    if (!ProjectDefaultsFile::write(*defaults, chosen, errors))
        reportFailure(": Export Project Defaults", errors);
}

void QProjectDefaultsDialog::setHelpRequested() {
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Project_Panel_View_Settings")));
}
