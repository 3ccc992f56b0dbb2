#include "UI/Palettes/QStageObjectAttributesGeometryWidget.h"
#include "ui_QStageObjectAttributesGeometryWidget.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Commands-Qt/Stage/StageEntryCommands.h"
#include "Commands-Qt/Stage/StageMaterialCommands.h"
#include "Base/FileSystem.h"
#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/StageEntryModel.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/StageObjectAttributePages.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QSignalBlocker>

using namespace StageObjectAttributePages;

namespace {

constexpr const char* kGeometryContext = "QStageObjectAttributesGeometryWidget";
constexpr const char* kReferenceTitle = "Quarvel: Reference Path";

std::string text(const QLineEdit* edit) { return edit->text().toUtf8().toStdString(); }

// Writes an export text and marks the panel changed, so that the next save
// keeps it; an unchanged text does nothing.
void setExportText(std::string StageEntryModel::*field, const QLineEdit* edit) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryModel> model = selected<StageEntryModel>(widget);
    if (!model)
        return;
    const std::string value = text(edit);
    if ((*model).*field == value)
        return;
    (*model).*field = value;
    if (widget->panel())
        widget->panel()->setChangedSinceSave(true);
}

} // namespace

QStageObjectAttributesGeometryWidget::QStageObjectAttributesGeometryWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_StageObjectAttributesGeometryWidget>()) {
    m_ui->setupUi(this);
    const ApplicationPreferences* preferences = g_customApplication ? g_customApplication->preferences() : nullptr;
    m_ui->decalWidget->setVisible(preferences && preferences->showDevelopmentFeatures());
    connect(m_ui->receiveDecalCheckBox, &QCheckBox::toggled, this,
            &QStageObjectAttributesGeometryWidget::setReceiveDecalCheckBox);
    connect(m_ui->materialComboBox, &QComboBox::currentIndexChanged, this,
            &QStageObjectAttributesGeometryWidget::setMaterialComboBox);
    connect(m_ui->referenceSourceOrderComboBox, &QComboBox::currentIndexChanged, this,
            &QStageObjectAttributesGeometryWidget::setReferenceSourceOrderComboBox);
    connect(m_ui->referencePathLineEdit, &QLineEdit::editingFinished, this,
            &QStageObjectAttributesGeometryWidget::setReferencePathLineEdit);
    connect(m_ui->exportObjectLineEdit, &QLineEdit::editingFinished, this,
            &QStageObjectAttributesGeometryWidget::setExportObjectLineEdit);
    connect(m_ui->exportPathLineEdit, &QLineEdit::editingFinished, this,
            &QStageObjectAttributesGeometryWidget::setExportPathLineEdit);
}

QStageObjectAttributesGeometryWidget::~QStageObjectAttributesGeometryWidget() = default;

void QStageObjectAttributesGeometryWidget::initTooltips() {
    logStream() << "QStageObjectAttributesGeometryWidget::initTooltips" << std::endl;
    setHelp(kGeometryContext, "Material: Current Material used to display Object in Stage Viewport.",
            {m_ui->materialLabel, m_ui->materialComboBox});
    setHelp(kGeometryContext, "Receive Decal: Object will recive Decal Object material Projection in Stage Viewport.",
            {m_ui->receiveDecalLabel, m_ui->receiveDecalCheckBox});
    setHelp(kGeometryContext, "Reference Source: Asset Library used to source location of Geometry file on disk.",
            {m_ui->referenceSourceOrderLabel, m_ui->referenceSourceOrderComboBox});
    setHelp(kGeometryContext, "Reference Path: Path in Asset Library used to source location of Geometry file on disk.",
            {m_ui->referencePathLabel, m_ui->referencePathLineEdit});
    setHelp(kGeometryContext, "Export Object: Metadata of Source Object used to generate the reference Geometry File.",
            {m_ui->exportObjectLabel, m_ui->exportObjectLineEdit});
    setHelp(kGeometryContext, "Export Path: Metadata of Source File used to generate the reference Geometry File.",
            {m_ui->exportPathLabel, m_ui->exportPathLineEdit});
}

void QStageObjectAttributesGeometryWidget::updateUI(std::shared_ptr<StageEntryModel> model) {
    if (!model)
        return;
    QWorkspaceWidget* widget = currentWorkspace();
    fillMaterials(m_ui->materialComboBox, widget ? widget->stage() : nullptr, model->material);

    QComboBox* libraries = m_ui->referenceSourceOrderComboBox;
    {
        const QSignalBlocker blocker(libraries);
        libraries->clear();
        const auto add = [&](const QString& label, const std::string& value) {
            libraries->addItem(label, QString::fromStdString(value));
            if (value == model->referenceLibrary)
                libraries->setCurrentIndex(libraries->count() - 1);
        };
        add(tr("Absolute Path"), "");
        libraries->insertSeparator(1);
        add(tr("Primitive"), "primitive");
        add(tr("Local"), "local");
        libraries->insertSeparator(3);
        const Project* project = Application::current() ? Application::current()->project() : nullptr;
        if (project)
            for (const std::shared_ptr<AssetsDirectory>& library : project->externalAssetsFilePathsConst())
                if (library)
                    add(QString::fromStdString(library->label), library->uuid);
        // A library that no row carries leaves the first row shown.
        if (libraries->currentIndex() < 0)
            libraries->setCurrentIndex(0);
    }

    m_ui->referencePathLineEdit->setText(QString::fromStdString(model->referenceFilename));
    m_ui->exportPathLineEdit->setText(QString::fromStdString(model->exportFilePath));
    m_ui->exportObjectLineEdit->setText(QString::fromStdString(model->exportObjectLabel));
}

void QStageObjectAttributesGeometryWidget::setReceiveDecalCheckBox(bool) {
    // The row shows with development features only, and what it should edit
    // is not settled: it neither shows nor changes the model.
}

void QStageObjectAttributesGeometryWidget::setMaterialComboBox(int index) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryModel> model = selected<StageEntryModel>(widget);
    if (!model || !widget->panel() || index < 0)
        return;
    const std::string uuid = m_ui->materialComboBox->itemData(index).toString().toUtf8().toStdString();
    if (uuid.empty() || uuid == model->material)
        return;
    widget->execAndAddUndoPoint(new AssignStageMaterialCommand(widget->panel()->uuid(), uuid, model->uuid()), "");
}

void QStageObjectAttributesGeometryWidget::setReferenceSourceOrderComboBox(int) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryModel> model = selected<StageEntryModel>(widget);
    const int index = m_ui->referenceSourceOrderComboBox->currentIndex();
    if (!model || !widget->panel() || index < 0)
        return;
    const std::string library = m_ui->referenceSourceOrderComboBox->itemData(index).toString().toUtf8().toStdString();
    if (library == model->referenceLibrary)
        return;
    widget->execAndAddUndoPoint(
        new SetGeometryReferenceLibrarySourceCommand(widget->panel()->uuid(), model->uuid(), library), "");
}

void QStageObjectAttributesGeometryWidget::setReferencePathLineEdit() {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryModel> model = selected<StageEntryModel>(widget);
    if (!model || !widget->panel() || !Application::current() || !Application::current()->project())
        return;
    const std::string path = text(m_ui->referencePathLineEdit);
    if (path == model->referenceFilename)
        return;
    // Reloading from a path that gives no model would leave the entry with
    // none: such a path is refused with the reader's own reasons. The file
    // is read on the stage-model sheet, the window answering, into the
    // project's cache, where the command then takes it; cancelled, the
    // path stays as it was.
    Project* project = Application::current()->project();
    std::string folder;
    std::string full;
    Application::current()->getAssetFilePath(model->referenceLibrary, path, folder, full);
    const auto held = std::make_shared<StageEntryModel>(G3D::FilePath::base(full));
    const bool answered =
        full.empty() ||
        widget->readStageModelFiles({{held, folder, full, QWorkspaceWidget::stageModelUnitScale(full)}});
    if (!answered || !held->referenceLoaded()) {
        if (answered) {
            std::string errors = held->loadErrors();
            if (errors.empty())
                errors = "No model could be read from \"" + (full.empty() ? path : full) + "\".\n";
            widget->showMsgBox(WorkspaceMsgBoxWarning, kReferenceTitle, errors);
        }
        QtUtils::set(m_ui->referencePathLineEdit, QString::fromStdString(model->referenceFilename), true);
        return;
    }
    widget->execAndAddUndoPoint(new SetEntryReferencePathCommand(widget->panel()->uuid(), model->uuid(), path), "");
    // The entry holds its own share now.
    held->unloadReference(project, false);
}

void QStageObjectAttributesGeometryWidget::setExportObjectLineEdit() {
    setExportText(&StageEntryModel::exportObjectLabel, m_ui->exportObjectLineEdit);
}

void QStageObjectAttributesGeometryWidget::setExportPathLineEdit() {
    setExportText(&StageEntryModel::exportFilePath, m_ui->exportPathLineEdit);
}
