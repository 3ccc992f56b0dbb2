#pragma once
// The introduction shown at start until the user accepts it with "Don't
// Show Again" ticked: two picture pages and a page of four learning
// resources whose hot spots open their addresses. The opener stores the
// box's state; the dialog holds nothing.

#include <QDialog>

#include <memory>

class Ui_WelcomeWizardDialog;

// The form (Ui_WelcomeWizardDialog) is private to the library; its widgets
// are found by their object names.
class QWelcomeWizardDialog : public QDialog {
    Q_OBJECT
public:
    explicit QWelcomeWizardDialog(QWidget* parent);
    ~QWelcomeWizardDialog() override;

    bool dontShowAgain() const;
    // Hot spots highlight under the mouse and open their address on a press.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void comfirmAccept();
    void previousTab();
    void nextTab();
    void tabChanged(int index);

private:
    std::unique_ptr<Ui_WelcomeWizardDialog> m_ui;
};
