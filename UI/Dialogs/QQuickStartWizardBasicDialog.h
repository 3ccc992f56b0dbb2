#pragma once
// Modeless hints that page through four pictures. Done stores the "Don't
// Show Again" state under the key it was given; any other way out stores
// nothing. The opener keeps one for the whole run, so it remembers its page.

#include <QDialog>
#include <QString>

#include <memory>

class Ui_QuickStartHintsMacDialog;

// The form (Ui_QuickStartHintsMacDialog) is private to the library; its
// widgets are found by their object names.
class QQuickStartWizardBasicDialog : public QDialog {
    Q_OBJECT
public:
    QQuickStartWizardBasicDialog(QWidget* parent, const QString& settingsKey);
    ~QQuickStartWizardBasicDialog() override;

    bool dontShowAgain() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void comfirmAccept();
    void previousTab();
    void nextTab();
    void tabChanged(int index);

private:
    void showPagePicture(int index);

    std::unique_ptr<Ui_QuickStartHintsMacDialog> m_ui;
    QString m_settingsKey;
    unsigned m_picturesLoaded = 0; // a bit per page
};
