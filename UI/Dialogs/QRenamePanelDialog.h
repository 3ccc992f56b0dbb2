#pragma once
// Asks for the new name of one panel. It checks nothing: the panel manager
// decides what an empty, unchanged or taken name does.

#include <QDialog>

#include <memory>

class Ui_RenamePanelDialog;

class QRenamePanelDialog : public QDialog {
    Q_OBJECT
public:
    QRenamePanelDialog(QWidget* parent, const QString& name);
    ~QRenamePanelDialog() override;

    void panelName(QString& out) const;

private:
    std::unique_ptr<Ui_RenamePanelDialog> m_ui;
};
