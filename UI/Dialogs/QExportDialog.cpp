/*
 * Turns the export form into an ExportSettings record in three stages. The constructor fills the
 * widgets from the form's defaults, the stored settings and the open project, in that order, and
 * connects the signals last. While the dialog is open, the slots show, hide or lock options that
 * depend on a file type, a playback type or the project's audio. comfirmAccept() then runs the
 * checks, stores the options and closes the dialog, after which settings() reads the widgets into
 * the record. The widgets hold nearly all the state, so even the parent folder is kept both in
 * exportParentDirectoryPath and in a hidden line edit that must agree with it.
 */
#include "UI/Dialogs/QExportDialog.h"
#include "ui_QExportDialog.h"

#include "App/App/Application.h"
#include "App/App/FileAccessUtils.h"
#include "App/App/Workspace.h"
#include "Base/FileSystem.h"
#include "Base/MacUtils.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/QNewProjectDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace {

// Each kind's writer is built; a kind whose writer is left out of a build
// stays hidden (and so unchecked).
constexpr bool kMovieWriterBuilt = true;
constexpr bool kPdfWriterBuilt = true;
constexpr bool kEditXMLWriterBuilt = true;

// The fixed name is the fallback for when no custom application object exists, so message titles
// are never left without a name.
QString appName() { return g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel"); }

// The stored key comes from the widget's object name: one named pdfDPIComboBox is kept under
// UI/Export/pdfDPIComboBox. Renaming a widget in the form therefore drops the value users have
// stored for it.
QString key(const QWidget* widget) { return QLatin1String(QExportDialog::kSettingsGroup) + widget->objectName(); }

// The restore() overloads pass the widget's present state as the default, so a key that was never
// stored leaves the form's own value in place.
void restore(QSettings& settings, QCheckBox* box) {
    box->setChecked(settings.value(key(box), box->isChecked()).toBool());
}

void restore(QSettings& settings, QLineEdit* edit) {
    edit->setText(settings.value(key(edit), edit->text()).toString());
}

// A stored value that does not read as an integer is ignored and the spin box keeps its number. A
// number outside the box's range is limited by setValue() itself.
void restore(QSettings& settings, QSpinBox* spin) {
    bool ok = false;
    const int value = settings.value(key(spin), spin->value()).toInt(&ok);
    if (ok)
        spin->setValue(value);
}

// A stored row beyond the list (an older or edited settings file) is
// clamped to the rows there are.
void restore(QSettings& settings, QComboBox* combo) {
    // An empty list must leave here: the clamp below would get an upper bound of -1 under a lower
    // bound of 0, which std::clamp does not allow.
    if (combo->count() == 0)
        return;
    bool ok = false;
    // With three rows, a stored 7 selects row 2 and a stored -1 selects row 0. Text that is not a
    // number leaves the current row alone.
    const int row = settings.value(key(combo), combo->currentIndex()).toInt(&ok);
    if (ok)
        combo->setCurrentIndex(std::clamp(row, 0, combo->count() - 1));
}

// The decimal integer of a resolution field: false when it is not one.
bool resolutionValue(const QLineEdit* edit, int& value) {
    bool ok = false;
    // Surrounding spaces are accepted, so " 1920 " gives 1920, while "", "1920.5" and "1920px"
    // fail, as does a number too large for int.
    value = edit->text().trimmed().toInt(&ok, 10);
    if (!ok)
        value = 0;
    // On false the value is always 0. settings() relies on this, because it ignores the result and
    // records whatever value was left.
    return ok;
}

} // namespace

bool QExportDialog::movieWriterAvailable() { return kMovieWriterBuilt; }
bool QExportDialog::pdfWriterAvailable() { return kPdfWriterBuilt; }
bool QExportDialog::editXMLWriterAvailable() { return kEditXMLWriterBuilt; }

// The order matters here: setupUi() creates the widgets that everything else touches, the
// remembered rows come before the calls that show or hide panes by row, and the connections come
// last so that filling the form runs none of the slots.
QExportDialog::QExportDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_ExportDialog>()) {
    m_ui->setupUi(this);
    // The accept role makes this button raise the box's accepted signal, which is connected to
    // comfirmAccept() below.
    m_ui->buttonBox->addButton(tr("Export"), QDialogButtonBox::AcceptRole);

    // The application may have no project open. The base name is then empty, and the
    // project-dependent parts below are skipped.
    Project* project = projectOfApplication();
    const std::string base = project ? G3D::FilePath::base(project->currentFilePath()) : std::string();
    const QString baseName = QString::fromStdString(base);
    // A project without a file has no name yet: the folder is plain "Export".
    m_ui->exportDirectoryLineEdit->setText(baseName.isEmpty() ? tr("Export") : baseName + tr(" Export"));

    QSettings settings;
    const QString documents = g_customApplication ? g_customApplication->defaultDocumentFilePath() : QString();
    // The documents folder is only the default for a missing key; a folder stored by an earlier
    // accepted export wins.
    exportParentDirectoryPath = settings.value(kParentDirectoryKey, documents).toString().toStdString();
    updateParentDirectoryButton();
    // Hidden but still in use: saveRemembered() and settings() take the parent folder from this
    // field, while the user sees it on the button.
    m_ui->exportParentDirectoryLineEdit->hide();

    // Leaves out the movie file type, whose rows are replaced further down and whose stored row is
    // restored there.
    loadRemembered();

    // These ten overlay boxes are not among the remembered options; they start from the project's
    // own display flags each time the dialog is built. The movie tab's matching boxes are not
    // touched here and keep the form's state.
    if (project && project->settings()) {
        const ProjectSettings& s = *project->settings();
        m_ui->canvasOriginCheckBox->setChecked(s.showCanvasOrigin());
        m_ui->actionSafeRegionCheckBox->setChecked(s.showActionSafeRegion());
        m_ui->titleSafeRegionCheckBox->setChecked(s.showTitleSafeRegion());
        m_ui->panelNameCheckBox->setChecked(s.showPanelName());
        m_ui->panelTimecodeCheckBox->setChecked(s.showPanelTimeCode());
        m_ui->panelFocalLengthCheckBox->setChecked(s.showPanelFocalLength());
        m_ui->panelDialogueCheckBox->setChecked(s.showPanelDialogue());
        m_ui->panelActionCheckBox->setChecked(s.showPanelAction());
        m_ui->panelCameraCheckBox->setChecked(s.showPanelCamera());
        m_ui->panelColourTagCheckBox->setChecked(s.showPanelTagColor());
        // Other timing modes keep the form's "Custom".
        const int playback = int(s.playbackType());
        // The value is used directly as a row, so rows 0 and 1 of the list must keep the meaning
        // of playback types 0 and 1. updateVideoSettingUI() also depends on row 1.
        if (playback == 0 || playback == 1)
            m_ui->finalCutEditPlaybackTypeComboBox->setCurrentIndex(playback);
    }

    // Without a project file the base name is empty and the suffix alone becomes the name, here
    // "_video". The other default names below work the same way.
    m_ui->videoNameLineEdit->setText(baseName + tr("_video"));
    // The movie starts at the size the panels are drawn at, so that it
    // keeps their shape; the encoders need even sizes, so an odd side is
    // rounded down. The user's own size, typed in, is what is exported.
    if (project && project->defaultCanvasWidth() >= 2 && project->defaultCanvasheight() >= 2) {
        // Clearing the lowest bit rounds down to even: 1081 becomes 1080 and 1920 stays. The guard
        // of at least 2 on both sides keeps the result from reaching 0, which a side of 1 would
        // give.
        m_ui->videoResolutionXLineEdit->setText(QString::number(project->defaultCanvasWidth() & ~1));
        m_ui->videoResolutionYLineEdit->setText(QString::number(project->defaultCanvasheight() & ~1));
    }
    m_ui->pdfFileNameLineEdit->setText(baseName + tr("_pdf"));
    m_ui->scene3DNameLineEdit->setText(baseName + tr("_scene"));
    m_ui->projectExportNameLineEdit->setText(baseName + tr("_project"));
    m_ui->finalCutFileNameLineEdit->setText(baseName + tr("_editXML"));
    m_ui->projectXMLNameLineEdit->setText(baseName + tr("_projectXML"));

    // The form's rows are replaced before the stored row is restored, since clear() would lose the
    // selection and the clamp needs the final row count. The order of the new rows is a contract:
    // the row number is compared with ExportSettings::VideoH264 and VideoProRes and is copied as
    // it stands into the record.
    m_ui->videoFileTypeComboBox->clear();
    m_ui->videoFileTypeComboBox->addItems({tr("MP4 (H.264) / AAC"), tr("ProRes422 / Uncompressed"),
                                     tr("QuickTime (Animation) Lossless / Uncompressed")});
    restore(settings, m_ui->videoFileTypeComboBox);
    // Taken after the stored row is restored, so that setScene3DFileTypeComboBox() compares later
    // changes with the row really shown.
    m_scene3DFileTypeRow = m_ui->scene3DFileTypeComboBox->currentIndex();

    // Both are called by hand because the signals that normally trigger them are not connected
    // yet.
    updateImageSettingUI();
    updateVideoSettingUI();

    const float ratio = QCustomApplication::devicePixelRatio(this);
    DialogPictures::setHeaderPicture(m_ui->label_2, ratio);
    DialogPictures::setIcon(m_ui->exportParentDirectoryPushButton, ":/WorkspaceIcons/workspaceFolderDark", ratio);
    DialogPictures::setIcon(m_ui->pdfLogoFileToolButton, ":/PaletteIcons/PaletteIconImportDark", ratio);

    // Kinds whose writer is missing are hidden, so they can never be ticked.
    const struct {
        bool built;
        QGroupBox* box;
        QWidget* tab;
    } writers[] = {
        {kMovieWriterBuilt, m_ui->videoGroupBox, m_ui->tab_4},
        {kPdfWriterBuilt, m_ui->exportPDFGroupBox, m_ui->tab_5},
        {kEditXMLWriterBuilt, m_ui->exportFinalCutProXMLGroupBox, m_ui->tab_3},
    };
    for (const auto& w : writers) {
        // A kind without a writer is unticked as well as hidden, because comfirmAccept() and
        // settings() look only at the tick and not at whether the box can be seen.
        if (w.built)
            continue;
        w.box->setChecked(false);
        w.box->hide();
        m_ui->tabWidget->setTabVisible(m_ui->tabWidget->indexOf(w.tab), false);
    }

    connect(m_ui->exportParentDirectoryPushButton, &QPushButton::released, this,
            &QExportDialog::setExportParentDirectoryPushButton);
    connect(m_ui->fileTypeComboBox, &QComboBox::currentIndexChanged, this, &QExportDialog::setFileTypeComboBox);
    connect(m_ui->videoFileTypeComboBox, &QComboBox::currentIndexChanged, this, &QExportDialog::setVideoFileTypeComboBox);
    connect(m_ui->videoAudioExportCheckBox, &QCheckBox::toggled, this, &QExportDialog::setVideoAudioExportCheckBox);
    connect(m_ui->pdfLogoFileToolButton, &QToolButton::released, this, &QExportDialog::setPdfLogoFileToolButton);
    connect(m_ui->pdfLanscapeGridRadioButton, &QRadioButton::toggled, this, &QExportDialog::setPdfLanscapeGridRadioButton);
    connect(m_ui->pdfPortraintDetailedRadioButton, &QRadioButton::toggled, this,
            &QExportDialog::setPdfPortraintDetailedRadioButton);
    connect(m_ui->pdfFullPageRadioButton, &QRadioButton::toggled, this, &QExportDialog::setPdfFullPageRadioButton);
    connect(m_ui->scene3DFileTypeComboBox, &QComboBox::currentIndexChanged, this,
            &QExportDialog::setScene3DFileTypeComboBox);
    connect(m_ui->finalCutEditPlaybackTypeComboBox, &QComboBox::currentIndexChanged, this,
            &QExportDialog::setFinalCutEditPlaybackTypeComboBox);
    // The signal goes to comfirmAccept() and not straight to accept(), so the dialog can stay open
    // when a check fails or the user cancels a question.
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QExportDialog::comfirmAccept);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &QExportDialog::help);
}

QExportDialog::~QExportDialog() = default;

// Has to cover the same keys as saveRemembered(), apart from the parent folder and the movie file
// type, which the constructor reads itself. An option added to only one of the two is either never
// stored or never read back.
void QExportDialog::loadRemembered() {
    QSettings settings;
    // Unlike the fields below, this one has no default from the form: without a stored value it
    // becomes empty.
    m_ui->projectNameLineEdit->setText(settings.value(key(m_ui->projectNameLineEdit)).toString());
    restore(settings, m_ui->filenamePrefixSequenceCheckBox);
    restore(settings, m_ui->exportSkipZeroPanelsCheckBox);
    restore(settings, m_ui->filenameSuffixLineEdit);
    restore(settings, m_ui->fileTypeComboBox);
    restore(settings, m_ui->pngSaveAlphaChannelCheckBox);
    restore(settings, m_ui->jpegQualityComboBox);
    restore(settings, m_ui->jpegHiQualityChromaCheckBox);
    restore(settings, m_ui->psdSaveCropLayersCheckBox);
    restore(settings, m_ui->pngSaveBackgroundColorLayerCheckBox);
    restore(settings, m_ui->videoAudioExportCheckBox);
    restore(settings, m_ui->videoBitrateSpinBox);
    restore(settings, m_ui->videoAudioBitrateComboBox);
    // Reads kPdfLogoKey directly because key() would build a different name from the widget;
    // saveRemembered() writes to the same constant.
    m_ui->pdfLogoFilePathLineEdit->setText(settings.value(kPdfLogoKey, m_ui->pdfLogoFilePathLineEdit->text()).toString());
    restore(settings, m_ui->pdfDPIComboBox);
    restore(settings, m_ui->scene3DFileTypeComboBox);
}

// Called from comfirmAccept() once every check has passed, so a refused or cancelled export leaves
// the stored options as they were.
void QExportDialog::saveRemembered() const {
    QSettings settings;
    settings.setValue(kParentDirectoryKey, m_ui->exportParentDirectoryLineEdit->text());
    settings.setValue(key(m_ui->projectNameLineEdit), m_ui->projectNameLineEdit->text());
    settings.setValue(key(m_ui->filenamePrefixSequenceCheckBox), m_ui->filenamePrefixSequenceCheckBox->isChecked());
    settings.setValue(key(m_ui->exportSkipZeroPanelsCheckBox), m_ui->exportSkipZeroPanelsCheckBox->isChecked());
    settings.setValue(key(m_ui->filenameSuffixLineEdit), m_ui->filenameSuffixLineEdit->text());
    // Lists are stored by row number and not by text. Reordering or inserting rows in the form
    // would make an existing stored number select another entry.
    settings.setValue(key(m_ui->fileTypeComboBox), m_ui->fileTypeComboBox->currentIndex());
    settings.setValue(key(m_ui->pngSaveAlphaChannelCheckBox), m_ui->pngSaveAlphaChannelCheckBox->isChecked());
    settings.setValue(key(m_ui->jpegQualityComboBox), m_ui->jpegQualityComboBox->currentIndex());
    settings.setValue(key(m_ui->jpegHiQualityChromaCheckBox), m_ui->jpegHiQualityChromaCheckBox->isChecked());
    settings.setValue(key(m_ui->psdSaveCropLayersCheckBox), m_ui->psdSaveCropLayersCheckBox->isChecked());
    settings.setValue(key(m_ui->pngSaveBackgroundColorLayerCheckBox), m_ui->pngSaveBackgroundColorLayerCheckBox->isChecked());
    settings.setValue(key(m_ui->videoFileTypeComboBox), m_ui->videoFileTypeComboBox->currentIndex());
    settings.setValue(key(m_ui->videoAudioExportCheckBox), m_ui->videoAudioExportCheckBox->isChecked());
    settings.setValue(key(m_ui->videoBitrateSpinBox), m_ui->videoBitrateSpinBox->value());
    settings.setValue(key(m_ui->videoAudioBitrateComboBox), m_ui->videoAudioBitrateComboBox->currentIndex());
    settings.setValue(kPdfLogoKey, m_ui->pdfLogoFilePathLineEdit->text());
    settings.setValue(key(m_ui->pdfDPIComboBox), m_ui->pdfDPIComboBox->currentIndex());
    settings.setValue(key(m_ui->scene3DFileTypeComboBox), m_ui->scene3DFileTypeComboBox->currentIndex());
}

// Brings the hidden field and the button's text in line with exportParentDirectoryPath. It has to
// follow a change of the path, or settings() would read the old folder.
void QExportDialog::updateParentDirectoryButton() {
    m_ui->exportParentDirectoryLineEdit->setText(QString::fromStdString(exportParentDirectoryPath));
    m_ui->exportParentDirectoryPushButton->setText(QNewProjectDialog::folderButtonText(exportParentDirectoryPath));
}

// Shows only the option group that belongs to the chosen image type; a row that matches none of
// the three hides them all. The rows of the list must therefore follow the image type numbers in
// ExportSettings.
void QExportDialog::updateImageSettingUI() {
    const int row = m_ui->fileTypeComboBox->currentIndex();
    // No row is selected, so the groups stay as they are.
    if (row < 0)
        return;
    m_ui->pngGroupBox->setVisible(row == ExportSettings::ImagePNG);
    m_ui->jpegGroupBox->setVisible(row == ExportSettings::ImageJPEG);
    m_ui->psdGroupBox->setVisible(row == ExportSettings::ImagePSD);
}

// Works out everything on the movie and Edit XML tabs that depends on audio or on the movie type.
// It reads the current state afresh on each call, which lets the constructor and three different
// slots share it.
void QExportDialog::updateVideoSettingUI() {
    bool haveAudio = false;
    if (Project* project = projectOfApplication()) {
        for (const std::shared_ptr<Track>& track : project->tracks()) {
            // Audio counts as present only if an enabled track holds at least one clip. A project
            // whose tracks are all disabled or empty is treated like one without tracks, as is
            // having no project at all.
            if (track && track->enabled() && !track->clips().empty()) {
                haveAudio = true;
                break;
            }
        }
    }
    if (!haveAudio) {
        // Without audio both boxes are unticked as well as disabled, since settings() would still
        // read a tick from a disabled box.
        QtUtils::set(m_ui->videoAudioExportCheckBox, false, true);
        m_ui->videoAudioExportCheckBox->setEnabled(false);
        QtUtils::set(m_ui->finalCutEditAudioCheckBox, false, true);
        m_ui->finalCutEditAudioCheckBox->setEnabled(false);
    } else if (m_ui->finalCutEditPlaybackTypeComboBox->currentIndex() == 1) {
        // Only unlocks the box. A tick cleared under another playback type does not come back when
        // row 1 is chosen again.
        m_ui->finalCutEditAudioCheckBox->setEnabled(true);
    } else {
        // For playback rows other than 1 the Edit XML audio is switched off even when the project
        // has audio; the movie's audio box is left alone.
        QtUtils::set(m_ui->finalCutEditAudioCheckBox, false, true);
        m_ui->finalCutEditAudioCheckBox->setEnabled(false);
    }
    // Has to come after the branches above, because they may just have cleared the tick it reads.
    m_ui->videoAudioBitrateWidget->setEnabled(m_ui->videoAudioExportCheckBox->isChecked());
    // The animation codec's rows keep what the previous type left.
    const int type = m_ui->videoFileTypeComboBox->currentIndex();
    if (type == ExportSettings::VideoH264) {
        m_ui->videoBitrateWidget->show();
        m_ui->videoAudioBitrateWidget->show();
    } else if (type == ExportSettings::VideoProRes) {
        // Hiding does not reset anything: the bitrate and audio bitrate are still stored and
        // copied into the record, and reappear unchanged when H.264 is chosen again.
        m_ui->videoBitrateWidget->hide();
        m_ui->videoAudioBitrateWidget->hide();
    }
}

void QExportDialog::help() {
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Export"), QUrl::TolerantMode));
}

void QExportDialog::setExportParentDirectoryPushButton() {
    std::string chosen;
    FileAccessUtils* access = fileAccess();
    // The path changes only if the folder panel succeeds and returns something, so cancelling
    // keeps the previous folder. The short-circuit also covers having no file access object.
    if (access && access->openFolder(exportParentDirectoryPath, chosen, tr("Select Export Parent Directory").toStdString(),
                                     true) &&
        !chosen.empty())
        exportParentDirectoryPath = chosen;
    updateParentDirectoryButton();
}

// The row argument is unused here and in the next slots, because the update methods read the
// widgets themselves.
void QExportDialog::setFileTypeComboBox(int) { updateImageSettingUI(); }

void QExportDialog::setVideoFileTypeComboBox(int) { updateVideoSettingUI(); }

void QExportDialog::setVideoAudioExportCheckBox(bool) { updateVideoSettingUI(); }

void QExportDialog::setFinalCutEditPlaybackTypeComboBox(int) { updateVideoSettingUI(); }

void QExportDialog::setPdfLogoFileToolButton() {
    FileAccessUtils* access = fileAccess();
    std::string chosen;
    // The current logo path is handed to the panel and only png is offered. A cancelled or empty
    // choice leaves the field as it was.
    if (access &&
        access->openFile(m_ui->pdfLogoFilePathLineEdit->text().toStdString(), chosen, tr("Images").toStdString(), "png",
                         tr("Open Logo Image File:").toStdString()) &&
        !chosen.empty())
        m_ui->pdfLogoFilePathLineEdit->setText(QString::fromStdString(chosen));
}

void QExportDialog::setPdfLanscapeGridRadioButton(bool on) {
    QtUtils::set(m_ui->pdfPortraintDetailedRadioButton, !on, true);
    QtUtils::set(m_ui->pdfFullPageRadioButton, !on, true);
}

void QExportDialog::setPdfPortraintDetailedRadioButton(bool on) {
    QtUtils::set(m_ui->pdfLanscapeGridRadioButton, !on, true);
    QtUtils::set(m_ui->pdfFullPageRadioButton, !on, true);
}

void QExportDialog::setPdfFullPageRadioButton(bool on) {
    QtUtils::set(m_ui->pdfLanscapeGridRadioButton, !on, true);
    QtUtils::set(m_ui->pdfPortraintDetailedRadioButton, !on, true);
}

// Repeated calls with the row already handled do nothing, so a choice the user made for the step
// keyframes is not overwritten.
void QExportDialog::setScene3DFileTypeComboBox(int row) {
    if (row == m_scene3DFileTypeRow)
        return;
    m_scene3DFileTypeRow = row;
    if (row == ExportSettings::SceneUSD) {
        m_ui->scene3DAddStepKeyframesCheckBox->setEnabled(true);
    } else {
        // Types other than USD have step keyframes forced on and locked. Going back to USD unlocks
        // the box but leaves it ticked, so an earlier unticked state is not brought back.
        m_ui->scene3DAddStepKeyframesCheckBox->setEnabled(false);
        m_ui->scene3DAddStepKeyframesCheckBox->setChecked(true);
    }
}

void QExportDialog::showCritical(const QString& title, const QString& text) {
    if (Workspace* workspace = CurrentWorkspace()) {
        workspace->showMsgBox(WorkspaceMsgBoxCritical, title.toStdString(), text.toStdString());
        // Returns here so that one message never appears twice; the Qt box is used only when there
        // is no workspace.
        return;
    }
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

// Both kinds of box are reduced to one bool: the workspace's answer 1 and Qt's Ok button mean
// continue, and every other answer means stop.
bool QExportDialog::askToContinue(const QString& text) {
    const QString title = appName() + tr(": Export Warning");
    const QString question = tr(kContinueQuestion);
    if (Workspace* workspace = CurrentWorkspace())
        return workspace->showMsgBox(WorkspaceMsgBoxWarningOkCancel, title.toStdString(), text.toStdString(),
                                     std::string(), question.toStdString()) == 1;
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setInformativeText(question);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

// Runs the checks in a fixed order: folder access, a chosen kind, Edit XML without images, movie
// size, then an existing destination. Each early return leaves the dialog open with the entries
// intact, so the user can correct them and try again. Only a full pass reaches saveRemembered()
// and accept().
void QExportDialog::comfirmAccept() {
    FileAccessUtils* access = fileAccess();
    if (MacUtils::isPathInSandbox(exportParentDirectoryPath)) {
        std::string chosen;
        if (access)
            access->openFolder(exportParentDirectoryPath, chosen, tr("Comfirm 'Export Folder Location':").toStdString(),
                               false);
        exportParentDirectoryPath = chosen;
    }
    // The path may have changed just above, and both the destination test below and settings()
    // read this field, so it is brought up to date first.
    m_ui->exportParentDirectoryLineEdit->setText(QString::fromStdString(exportParentDirectoryPath));
    // A refused folder ends the attempt before any other question is asked. Without a file access
    // object there is nothing to ask and the checks go on.
    if (access && !access->allowFolder(exportParentDirectoryPath, std::string(), false))
        return;

    // Has to list every kind that settings() can switch on. A kind missing from this array would
    // be refused as "no export type" when it is the only one ticked.
    const QGroupBox* kinds[] = {m_ui->imageGroupBox,          m_ui->videoGroupBox,          m_ui->exportPDFGroupBox,
                                m_ui->exportScene3DGroupBox,  m_ui->exportFinalCutProXMLGroupBox, m_ui->exportProjectXMLGroupBox,
                                m_ui->exportProjectGroupBox};
    if (std::none_of(std::begin(kinds), std::end(kinds), [](const QGroupBox* box) { return box->isChecked(); })) {
        showCritical(tr("Error"), tr(kNoExportType));
        return;
    }
    // Only a warning: OK goes on without images, while Cancel returns to the dialog, where the
    // image sequence can still be ticked.
    if (m_ui->exportFinalCutProXMLGroupBox->isChecked() && !m_ui->imageGroupBox->isChecked() &&
        !askToContinue(tr(kEditXMLWithoutImages)))
        return;
    // The size is checked only when a movie is wanted, so a bad entry on an unticked movie tab
    // does not block the other kinds.
    if (m_ui->videoGroupBox->isChecked()) {
        int width = 0;
        int height = 0;
        const bool widthRead = resolutionValue(m_ui->videoResolutionXLineEdit, width);
        const bool heightRead = resolutionValue(m_ui->videoResolutionYLineEdit, height);
        // The encoders need a real frame: an empty, zero or negative size
        // would only fail later inside the movie writer.
        if (!widthRead || !heightRead || width <= 0 || height <= 0) {
            showCritical(tr("Export Error:"), tr(kBadResolution));
            return;
        }
        // Zero is even and would pass this test; it is the check above that rules it out. A size
        // of 1921 x 1080 is refused here, not rounded, because the user typed it.
        if (width % 2 != 0 || height % 2 != 0) {
            showCritical(tr("Export Error:"), tr(kOddResolution));
            return;
        }
    }
    // Built from the same two fields that settings() copies, so the folder asked about matches the
    // one recorded. An empty export name makes this the parent folder itself, which normally
    // exists and so raises the question.
    const QString folder = m_ui->exportParentDirectoryLineEdit->text() + "/" + m_ui->exportDirectoryLineEdit->text();
    if (QDir(folder).exists() && !askToContinue(tr(kFolderExists)))
        return;
    // Storing comes after the last question, so that Cancel there changes no stored option.
    saveRemembered();
    accept();
}

// Copies without checking anything, so the record is only as valid as the widgets. The checks are
// in comfirmAccept(), which is why the record should be taken after the dialog has been accepted.
ExportSettings QExportDialog::settings() const {
    ExportSettings s;
    const QString parent = m_ui->exportParentDirectoryLineEdit->text();
    // A relative folder is made absolute against the current working directory, so the record no
    // longer depends on it. An empty field stays empty.
    s.parentDirectory = parent.isEmpty() ? std::string() : QFileInfo(parent).absoluteFilePath().toStdString();
    s.directoryName = m_ui->exportDirectoryLineEdit->text().toStdString();
    s.fileNamePrefix = m_ui->projectNameLineEdit->text().toStdString();
    // All panels is the fallback: it applies whenever neither the selected nor the current button
    // is on.
    s.panelRange = m_ui->selectedPanelsRadioButton->isChecked() ? ExportPanelRange::Selected
                   : m_ui->currentPanelRadioButton->isChecked() ? ExportPanelRange::Current
                                                          : ExportPanelRange::All;

    s.exportImages = m_ui->imageGroupBox->isChecked();
    s.exportVideo = m_ui->videoGroupBox->isChecked();
    s.exportPDF = m_ui->exportPDFGroupBox->isChecked();
    s.exportScene3D = m_ui->exportScene3DGroupBox->isChecked();
    s.exportFinalCutProXML = m_ui->exportFinalCutProXMLGroupBox->isChecked();
    s.exportProjectXML = m_ui->exportProjectXMLGroupBox->isChecked();
    s.exportProjectCopy = m_ui->exportProjectGroupBox->isChecked();

    s.prefixSequencePosition = m_ui->filenamePrefixSequenceCheckBox->isChecked();
    s.skipZeroDurationPanels = m_ui->exportSkipZeroPanelsCheckBox->isChecked();
    s.fileNameSuffix = m_ui->filenameSuffixLineEdit->text().toStdString();
    // File types and the other list options are recorded as row numbers, with -1 if nothing is
    // selected.
    s.imageFileType = m_ui->fileTypeComboBox->currentIndex();
    s.pngSaveAlphaChannel = m_ui->pngSaveAlphaChannelCheckBox->isChecked();
    // This is the row in the quality list, not a quality percentage.
    s.jpegQuality = m_ui->jpegQualityComboBox->currentIndex();
    s.jpegHiQualityChroma = m_ui->jpegHiQualityChromaCheckBox->isChecked();
    s.psdCropLayers = m_ui->psdSaveCropLayersCheckBox->isChecked();
    // In spite of its png name, this box drives the PSD background layer option, and its stored
    // key carries the png name too.
    s.psdBackgroundColorLayer = m_ui->pngSaveBackgroundColorLayerCheckBox->isChecked();
    s.fullImage = m_ui->exportFullImageCheckBox->isChecked();
    s.canvasImage = m_ui->exportCanvasImageCheckBox->isChecked();
    s.stageImage = m_ui->exportStageImageCheckBox->isChecked();
    // The ten values are matched by position, not by name, so their order has to follow the
    // overlay record. The movie overlays below use the same order; a new overlay needs the same
    // place in both lists.
    s.imageOverlays = {m_ui->canvasOriginCheckBox->isChecked(),     m_ui->actionSafeRegionCheckBox->isChecked(),
                       m_ui->titleSafeRegionCheckBox->isChecked(),  m_ui->panelNameCheckBox->isChecked(),
                       m_ui->panelTimecodeCheckBox->isChecked(),    m_ui->panelFocalLengthCheckBox->isChecked(),
                       m_ui->panelDialogueCheckBox->isChecked(),    m_ui->panelActionCheckBox->isChecked(),
                       m_ui->panelCameraCheckBox->isChecked(),      m_ui->panelColourTagCheckBox->isChecked()};

    s.videoName = m_ui->videoNameLineEdit->text().toStdString();
    s.videoFileType = m_ui->videoFileTypeComboBox->currentIndex();
    // The result is ignored on purpose: unreadable text records 0. With the movie ticked,
    // comfirmAccept() has already refused such a size, so 0 can reach an accepted record only when
    // no movie is exported.
    resolutionValue(m_ui->videoResolutionXLineEdit, s.videoWidth);
    resolutionValue(m_ui->videoResolutionYLineEdit, s.videoHeight);
    s.videoBitrateKbps = m_ui->videoBitrateSpinBox->value();
    s.videoAudioExport = m_ui->videoAudioExportCheckBox->isChecked();
    // A row of the list, unlike the video bitrate above, which is the spin box's actual number.
    s.videoAudioBitrate = m_ui->videoAudioBitrateComboBox->currentIndex();
    s.videoOverlays = {m_ui->videoCanvasOriginCheckBox->isChecked(),    m_ui->videoActionSafeRegionCheckBox->isChecked(),
                       m_ui->videoTitleSafeRegionCheckBox->isChecked(), m_ui->videoPanelNameCheckBox->isChecked(),
                       m_ui->videoPanelTimecodeCheckBox->isChecked(),   m_ui->videoPanelFocalLengthCheckBox->isChecked(),
                       m_ui->videoPanelDialogueCheckBox->isChecked(),   m_ui->videoPanelActionCheckBox->isChecked(),
                       m_ui->videoPanelCameraCheckBox->isChecked(),     m_ui->videoPanelColourTagCheckBox->isChecked()};

    s.pdfFileName = m_ui->pdfFileNameLineEdit->text().toStdString();
    s.pdfLogoFilePath = m_ui->pdfLogoFilePathLineEdit->text().toStdString();
    // The row of the DPI list and not the resolution itself, so a reader of the record has to
    // translate it.
    s.pdfDPI = m_ui->pdfDPIComboBox->currentIndex();
    s.pdfLandscapeGrid = m_ui->pdfLanscapeGridRadioButton->isChecked();
    s.pdfFullPage = m_ui->pdfFullPageRadioButton->isChecked();
    s.pdfPortraitDetailed = m_ui->pdfPortraintDetailedRadioButton->isChecked();

    s.scene3DName = m_ui->scene3DNameLineEdit->text().toStdString();
    s.scene3DFileType = m_ui->scene3DFileTypeComboBox->currentIndex();
    s.scene3DExportStageObjects = m_ui->scene3DExportStageObjectsCheckBox->isChecked();
    s.scene3DExportPanelCamera = m_ui->scene3DExportPanelCameraCheckBox->isChecked();
    s.scene3DAddStepKeyframes = m_ui->scene3DAddStepKeyframesCheckBox->isChecked();
    s.scene3DVisibilityZeroScale = m_ui->scene3DVisibilityZeroScaleCheckBox->isChecked();

    s.finalCutFileName = m_ui->finalCutFileNameLineEdit->text().toStdString();
    s.finalCutEditPanels = m_ui->finalCutEditPanelsCheckBox->isChecked();
    s.finalCutEditAudio = m_ui->finalCutEditAudioCheckBox->isChecked();
    s.finalCutEditPlaybackType = m_ui->finalCutEditPlaybackTypeComboBox->currentIndex();

    s.projectXMLName = m_ui->projectXMLNameLineEdit->text().toStdString();
    s.projectExportName = m_ui->projectExportNameLineEdit->text().toStdString();
    return s;
}
