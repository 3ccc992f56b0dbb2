/*
 * Offers a ticked box for each place where clip media may be searched for and leaves acting on the
 * choices to the caller. The constructor and the library manager button both go through updateUI,
 * which deletes the library boxes and builds new ones. Pointers taken from the box map therefore
 * end with the next rebuild.
 */
#include "UI/Dialogs/QClipImportLocationsDialog.h"
#include "ui_QClipImportLocationsDialog.h"

#include "App/App/Application.h"
#include "Base/StringUtils.h"
#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

QClipImportLocationsDialog::QClipImportLocationsDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_ClipImportLocationsDialog>()) {
    m_ui->setupUi(this);
    m_managerButton = m_ui->buttonBox->addButton(tr("Asset Library Manager..."), QDialogButtonBox::ActionRole);
    m_ui->assetsCheckBox->setChecked(true);
    m_ui->enternalCheckBox->setChecked(true);
    updateUI();
    connect(m_managerButton, &QPushButton::released, this, &QClipImportLocationsDialog::setAssetLibManButton);
}

QClipImportLocationsDialog::~QClipImportLocationsDialog() = default;

QCheckBox* QClipImportLocationsDialog::assetsCheckBox() const { return m_ui->assetsCheckBox; }

QCheckBox* QClipImportLocationsDialog::enternalCheckBox() const { return m_ui->enternalCheckBox; }

void QClipImportLocationsDialog::updateUI() {
    // Emptied first, because its pointers dangle once the boxes are deleted below; the early
    // return then leaves an empty map.
    m_libraryCheckBoxes.clear();
    QGroupBox* group = m_ui->groupBox;
    if (QLayout* old = group->layout()) {
        // A widget keeps its first layout and refuses a second, so the old one must go before the
        // new one is made. Deleting a layout does not delete the widgets it arranged, hence the
        // loop.
        delete old;
        for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    }
    auto* layout = new QVBoxLayout(group);
    const Application* application = Application::current();
    // Read only: listing the libraries changes nothing in the project.
    const Project* project = application ? application->project() : nullptr;
    if (!g_customApplication || !g_customApplication->currentWorkSpaceWidget() || !project)
        return;
    const auto& libraries = project->externalAssetsFilePathsConst();
    logStream() << "externAssetsPaths " << libraries.size() << "\n";
    auto add = [&](const std::string& key, const QString& text) {
        auto* box = new QCheckBox(text, group);
        box->setChecked(true);
        layout->addWidget(box);
        m_libraryCheckBoxes[key] = box;
    };
    for (const auto& library : libraries)
        if (library)
            add(library->uuid, QString::fromStdString(G3D::format("Library \"%s\"", library->label.c_str())));
    add("local", QStringLiteral("Library \"Local\""));
    add("primitive", QStringLiteral("Library \"Primitive\""));
}

void QClipImportLocationsDialog::setAssetLibManButton() {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace)
        return;
    workspace->mangeAssetLibraries(true);
    // The rebuild picks up changes to the libraries and ticks every library box again, also those
    // the user had cleared.
    updateUI();
}
