#include "Connect/Transmit.h"

#include "App/App/Workspace.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "Viewport/CanvasBaseSettings.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// The current panel with its stage loaded, else null.
std::shared_ptr<Panel> currentStagePanel(QWorkspaceWidget* workspace) {
    if (!workspace || !workspace->panel() || !workspace->stage())
        return nullptr;
    return workspace->panel();
}

QString tr(const char* text) { return QCoreApplication::translate("Transmit", text); }

} // namespace

Transmit::Transmit() : Transmit(workspaceServices()) {}

Transmit::Transmit(TransmitController::Services services)
    : m_controller(std::make_unique<TransmitController>(std::move(services))) {}

Transmit::~Transmit() = default;

bool Transmit::transmit() { return m_controller->transmit(); }

TransmitController::Services Transmit::workspaceServices() {
    TransmitController::Services services;
    services.panelCamera = []() -> std::shared_ptr<StageEntryCamera> {
        std::shared_ptr<Panel> panel = currentStagePanel(currentWorkspace());
        return panel ? panel->stage()->panelCamera() : nullptr;
    };
    // Set when the device moved the camera and cleared when the stage layer
    // was drawn for a picture: a still camera costs no stage render.
    auto cameraMovedSincePicture = std::make_shared<bool>(false);
    services.cameraMoved = [cameraMovedSincePicture] {
        QWorkspaceWidget* workspace = currentWorkspace();
        std::shared_ptr<Panel> panel = currentStagePanel(workspace);
        if (!panel)
            return;
        // As a camera moved in the stage view: the panel is to be saved and
        // its stage layer drawn again.
        panel->setChangedSinceSave(true);
        panel->setStagePreviewChanged(true);
        *cameraMovedSincePicture = true;
        workspace->updateViewport(false);
    };
    services.panelImage = [cameraMovedSincePicture](int width, int height) -> std::shared_ptr<SimpleImage> {
        QWorkspaceWidget* workspace = currentWorkspace();
        Project* project = g_customApplication ? g_customApplication->project() : nullptr;
        if (!workspace || !project || !workspace->panel())
            return nullptr;
        std::shared_ptr<Panel> panel = workspace->panel();
        // The picture shows the camera where the device, or the user in
        // the stage view, moved it.
        if (panel->stageLoaded() && (*cameraMovedSincePicture || workspace->stageLayerStale(panel))) {
            workspace->generatePanelStageLayer(panel);
            *cameraMovedSincePicture = false;
        }
        CanvasBaseSettings render;
        render.resetSettings();
        render.setWidth(width);
        render.setHeight(height);
        return Workspace::generatePanelImage(render, project, panel);
    };
    // The open question, closed when its device goes before the answer.
    auto question = std::make_shared<QPointer<QMessageBox>>();
    services.confirmDevice = [question](const QString& device, std::function<void(bool)> answer) {
        // Not modal on a nested loop: the link and the window go on while
        // the box waits.
        auto* box = new QMessageBox(QMessageBox::Question, tr("Quarvel Connect"),
                                    tr("The device at '%1' asks to control the panel camera and to receive "
                                       "pictures of the current panel.\nAllow it while the link runs?")
                                        .arg(device),
                                    QMessageBox::NoButton, currentWorkspace());
        QPushButton* allow = box->addButton(tr("Allow"), QMessageBox::AcceptRole);
        box->addButton(tr("Deny"), QMessageBox::RejectRole);
        box->setDefaultButton(allow);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, box,
                         [box, allow, answer] { answer(box->clickedButton() == allow); });
        *question = box;
        box->open();
    };
    services.withdrawQuestion = [question](const QString&) {
        QMessageBox* box = *question;
        if (!box)
            return;
        QObject::disconnect(box, &QMessageBox::finished, nullptr, nullptr);
        box->hide();
        box->deleteLater();
    };
    services.published = [](const QString& domain, const QString& type, const QString& name, int port) {
        auto* box =
            new QMessageBox(QMessageBox::Information, tr("Quarvel Connect"),
                            tr("'Quarvel Connect' Network Service Active."), QMessageBox::Ok, currentWorkspace());
        box->button(QMessageBox::Ok)->setText(tr("Ok"));
        box->setInformativeText(
            QStringLiteral("domain: '%1'\n type: '%2'\n name: '%3'\n port: '%4'").arg(domain, type, name).arg(port));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    return services;
}
