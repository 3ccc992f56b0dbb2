#pragma once
// The new-project form: name, parent folder, canvas resolution, frame rate,
// preview size and unit, and the names of the panel and local-assets
// folders. The workspace reads the fields by their object names after the
// dialog was accepted.

#include <QDialog>

class Project;

class QNewProjectDialog : public QDialog {
    Q_OBJECT
public:
    QNewProjectDialog(QWidget* parent, Project* project);
    ~QNewProjectDialog() override = default;
};
