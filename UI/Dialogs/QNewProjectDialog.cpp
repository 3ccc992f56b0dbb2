#include "UI/Dialogs/QNewProjectDialog.h"

#include "Core/Project.h"
#include "Core/ProjectSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

QNewProjectDialog::QNewProjectDialog(QWidget* parent, Project* project) : QDialog(parent)
{
    auto* form = new QFormLayout;
    const int width = project ? project->defaultCanvasWidth() : 1920;
    const int height = project ? project->defaultCanvasheight() : 1080;
    form->addRow(tr("Project Name:"), lineEdit(this, "projectNameLineEdit", tr("Untitled")));
    form->addRow(tr("Location:"),
                 lineEdit(this, "parentDirectoryLineEdit",
                          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    QLineEdit* x = lineEdit(this, "resolutionXLineEdit", QString::number(width));
    QLineEdit* y = lineEdit(this, "resolutionYLineEdit", QString::number(height));
    x->setValidator(new QIntValidator(1, 32768, x));
    y->setValidator(new QIntValidator(1, 32768, y));
    form->addRow(tr("Width:"), x);
    form->addRow(tr("Height:"), y);

    auto* fps = new QDoubleSpinBox(this);
    fps->setObjectName("framesPerSecondsDoubleSpinBox");
    fps->setDecimals(3);
    fps->setRange(1.0, 240.0);
    fps->setValue(project && project->settings() ? project->settings()->framesPerSecond() : 24.0);
    form->addRow(tr("Frames per Second:"), fps);

    auto* preview = new QDoubleSpinBox(this);
    preview->setObjectName("previewResolutionDoubleSpinBox");
    preview->setRange(1.0, 8192.0);
    preview->setValue(project ? project->previewSize() : 512.0);
    form->addRow(tr("Preview Size:"), preview);
    auto* unit = new QComboBox(this);
    unit->setObjectName("previewResolutionUnitTypeComboBox");
    unit->addItems({tr("Pixels"), tr("Percent")});
    form->addRow(tr("Preview Unit:"), unit);

    form->addRow(tr("Panel Folder:"),
                 lineEdit(this, "panelDirectoryLineEdit", QString::fromStdString(project ? project->panelFilePath() : "Panels")));
    form->addRow(tr("Local Assets Folder:"),
                 lineEdit(this, "localAssetsDirectoryLineEdit",
                          QString::fromStdString(project ? project->localAssetsFilePath() : "Assets")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}
