#pragma once
// Asks for the width and height of a new image, 4 to 99999 pixels each; the
// File menu makes a panel of that size from the answer.

#include <QDialog>

#include <memory>

class QComboBox;
class QSpinBox;
class Ui_NewImageDialog;

class QNewImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit QNewImageDialog(QWidget* parent = nullptr);
    ~QNewImageDialog() override;

    Ui_NewImageDialog* ui() const { return m_ui.get(); }
    QSpinBox* widthSpinBox() const;
    QSpinBox* heightSpinBox() const;
    QComboBox* presetComboBox() const;

    void accept() override;

public slots:
    // The only preset is "Custom": there is nothing to apply.
    void setResolutionComboBox(int index);
    void setHelpRequested();

private:
    std::unique_ptr<Ui_NewImageDialog> m_ui;
};
