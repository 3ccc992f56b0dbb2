/*
 * Fills a statistics window in its constructor from the project that the application's panel
 * manager holds. One static helper walks the panels to count distinct shots and scenes, another
 * walks them to sum custom durations, and a third turns both frame totals into text. Once the
 * labels are set, the window has only its help and close buttons to serve.
 */
#include "UI/Dialogs/QProjectInfoDialog.h"
#include "ui_QProjectInfoDialog.h"

#include "App/App/ProjectPanelManager.h"
#include "App/App/ProjectPanelManagerUtils.h"
#include "Base/StringUtils.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <QDesktopServices>
#include <QUrl>

#include <set>
#include <string>

QProjectInfoDialog::QProjectInfoDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_ProjectInfoDialog>()) {
    Ui_ProjectInfoDialog& ui = *m_ui;
    ui.setupUi(this);
    // Without an application, a manager or a project the labels keep the text of the form, and the
    // dialog still gets its picture and working buttons.
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    const Project* project = manager ? manager->project() : nullptr;
    if (project) {
        const long long count = (long long)project->panelCount();
        int shots = 0, scenes = 0;
        countShotsAndScenes(*project, shots, scenes);
        ui.panelCountLabel->setText(QString::number(count));
        ui.shotCountLabel->setText(QString::number(shots));
        ui.sceneCountLabel->setText(QString::number(scenes));
        ui.panelResolutionLabel->setText(QString::number(project->defaultCanvasWidth()) + QStringLiteral("x") +
                                         QString::number(project->defaultCanvasheight()));
        const auto settings = project->settings();
        const int fps = settings ? settings->framesPerSecond() : 0;
        // The fixed time needs no walk: 20 panels at an interval of 48 frames give 960. The
        // product is computed in 64 bits. Without settings the frame rate is 0 too, so
        // durationText leaves out the time.
        const long long fixed = settings ? count * (long long)settings->fixedPlaybackFrameInterval() : 0;
        ui.totalDurationFixedLabel->setText(durationText(fixed, fps));
        ui.totalDurationBasicLabel->setText(durationText(customFrames(*project), fps));
    }
    DialogPictures::setHeaderPicture(ui.label_2, QCustomApplication::devicePixelRatio(this));
    connect(ui.buttonBox, &QDialogButtonBox::helpRequested, this, &QProjectInfoDialog::setHelpRequested);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QProjectInfoDialog::~QProjectInfoDialog() = default;

QString QProjectInfoDialog::durationText(long long frames, int framesPerSecond) {
    const QString count = QString::number(frames) + tr(" frames");
    if (framesPerSecond <= 0)
        return count;
    // Both divisions drop the remainder: 2000 frames at 24 per second give 83 seconds, shown as 1
    // min 23 sec.
    const long long seconds = frames / framesPerSecond;
    return count + tr(" /\n") + QString::number(seconds / 60) + tr(" min ") + QString::number(seconds % 60) +
           tr(" sec ");
}

void QProjectInfoDialog::countShotsAndScenes(const Project& project, int& shots, int& scenes) {
    // The utilities only read the project's scheme.
    const ProjectPanelManagerUtils utils(const_cast<Project*>(&project));
    std::set<std::string> shotKeys;
    std::set<std::string> sceneKeys;
    for (const std::shared_ptr<Panel>& panel : project.panels()) {
        if (!panel)
            continue;
        // Set anew for each panel, so no number carries over from the panel before.
        int episode = 1, scene = 1, shot = 1, number = 1;
        utils.getNameNumbering(panel->name(), episode, scene, shot, number);
        // The underscores keep the numbers apart: episode 1 scene 12 and episode 11 scene 2 give
        // "1_12" and "11_2", not "112" twice. Panels that differ only in the last number share a
        // key, which the set stores once.
        shotKeys.insert(G3D::format("%d_%d_%d", episode, scene, shot));
        sceneKeys.insert(G3D::format("%d_%d", episode, scene));
    }
    shots = int(shotKeys.size());
    scenes = int(sceneKeys.size());
}

long long QProjectInfoDialog::customFrames(const Project& project) {
    const auto settings = project.settings();
    if (!settings)
        return 0;
    // Summed here, as the timing list would in custom mode, so that the
    // project's playback type and changed mark stay as they are.
    int64_t total = 0;
    // The running total is handed from call to call; null panels and panels without a uuid are
    // passed over.
    for (const std::shared_ptr<Panel>& panel : project.panels())
        if (panel && !panel->uuid().empty())
            settings->advancePastPanel(total, panel->uuid(), ProjectPlaybackTypeCustom);
    return total;
}

void QProjectInfoDialog::setHelpRequested() {
    QDesktopServices::openUrl(
        QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("Project_Information")));
}
