#pragma once
// The About window: the application icon, name, version and copyright
// notice. Its opener titles it and runs it modally.

#include <QDialog>

#include <memory>

class Ui_AboutDialog;

class QAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit QAboutDialog(QWidget* parent);
    ~QAboutDialog() override;

private:
    std::unique_ptr<Ui_AboutDialog> m_ui;
};
