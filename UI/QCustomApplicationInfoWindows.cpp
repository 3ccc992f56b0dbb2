// The information windows of the application object: the introduction
// wizard, the quick-start hints and the known-issues and version-history
// notes, each remembering in the settings that it was seen.

#include "UI/QCustomApplication.h"

#include "UI/Dialogs/QQuickStartWizardBasicDialog.h"
#include "UI/Dialogs/QTextInfoDialog.h"
#include "UI/Dialogs/QWelcomeWizardDialog.h"
#include "UI/MacQtUtils.h"

#include <QEvent>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {

// Title bar without close, minimise or maximise buttons.
constexpr Qt::WindowFlags kTitleOnly = Qt::CustomizeWindowHint | Qt::WindowTitleHint;

void styleLikeTheApplication(QWidget* window) {
    window->setStyle(QApplication::style());
    window->setStyleSheet(QString());
}

// Shows the text window modally; accepted with its box ticked, the key is
// stored true.
bool runTextInfo(const QString& key, const char* heading, const char* file, const QString& title) {
    QTextInfoDialog dialog(nullptr, heading, file);
    dialog.setWindowTitle(title);
    styleLikeTheApplication(&dialog);
    dialog.setWindowFlags(kTitleOnly);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted && dialog.dontShowAgain())
        QSettings().setValue(key, true);
    return accepted;
}

// Keeps the hints off the screen while a modal window is up. The hints stay on
// top; over a modal message they hide the only window that takes clicks, and
// their Done cannot be pressed, so the program looks frozen. A modal window
// that shows while the hints are up sends them away; when the last modal
// window closes they come back.
class HintsAfterModalWindows : public QObject {
public:
    HintsAfterModalWindows(QApplication* app, QWidget* hints) : QObject(app), m_hints(hints) {
        app->installEventFilter(this);
    }

    void show() {
        m_wanted = true;
        showWhenNoModalIsUp();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() && watched != m_hints) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal()) {
                if (type == QEvent::Show && m_hints && m_hints->isVisible()) {
                    m_wanted = true;
                    m_hints->hide();
                } else if (type == QEvent::Hide && m_wanted) {
                    // The modal state is cleared after the hide event.
                    QTimer::singleShot(0, this, [this]() { showWhenNoModalIsUp(); });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void showWhenNoModalIsUp() {
        if (!m_wanted || !m_hints)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != m_hints)
            return;
        m_wanted = false;
        m_hints->show();
        m_hints->raise();
    }

    QPointer<QWidget> m_hints;
    bool m_wanted = false;
};

} // namespace

QString QCustomApplication::knownIssuesKey() {
    return QStringLiteral("UI/DontShowDialog/KnownIssues-") + QString::number(MacQtUtils::buildNumber());
}

QString QCustomApplication::versionHistoryKey() {
    return QStringLiteral("UI/DontShowDialog/VersionHistory-") + QString::number(MacQtUtils::buildNumber());
}

bool QCustomApplication::welecomeWizardGUI(bool force) {
    QSettings settings;
    if (!force && settings.value(kWelcomeWizardViewedKey, false).toBool())
        return true;
    QWelcomeWizardDialog wizard(nullptr);
    wizard.setWindowTitle(tr("Welcome to '") + appName() + tr("'"));
    styleLikeTheApplication(&wizard);
    wizard.setWindowFlags(kTitleOnly);
    MacQtUtils::setWindowApperance(&wizard, MacQtUtils::DarkAqua);
    if (wizard.exec() != QDialog::Accepted)
        return false;
    settings.setValue(kWelcomeWizardViewedKey, wizard.dontShowAgain());
    return true;
}

bool QCustomApplication::quickStartHintsGUI(bool force) {
    if (!force && QSettings().value(kQuickStartHintsViewedKey, false).toBool())
        return false;
    // One window for the whole run: it keeps its page between showings.
    if (!m_quickStartHintsDialog)
        m_quickStartHintsDialog = new QQuickStartWizardBasicDialog(nullptr, kQuickStartHintsViewedKey);
    m_quickStartHintsDialog->setWindowTitle(tr("'") + appName() + tr("' Quick Start Hints"));
    styleLikeTheApplication(m_quickStartHintsDialog);
    m_quickStartHintsDialog->setWindowFlags(kTitleOnly | Qt::WindowStaysOnTopHint);
    MacQtUtils::setWindowApperance(m_quickStartHintsDialog, MacQtUtils::DarkAqua);
    if (!m_quickStartHintsGate)
        m_quickStartHintsGate = new HintsAfterModalWindows(this, m_quickStartHintsDialog);
    static_cast<HintsAfterModalWindows*>(m_quickStartHintsGate)->show();
    return true;
}

bool QCustomApplication::knownIssuesGUI(bool force) {
    const QString key = knownIssuesKey();
    // Once stored, whatever its value, the notes of this build stay quiet.
    if (!force && QSettings().contains(key))
        return true;
    return runTextInfo(key, "Known Issues", "KnownIssues.txt", tr("Quarvel Known Issues"));
}

bool QCustomApplication::versionHistoryGUI(bool force) {
    const QString key = versionHistoryKey();
    QSettings settings;
    // A new installation has no history to catch up on.
    if (!settings.contains(QStringLiteral("App/buildNumber")))
        settings.setValue(key, true);
    if (!force && settings.contains(key))
        return true;
    return runTextInfo(key, "Version History Information", "VersionHistory.txt",
                       tr("Quarvel Version History Information"));
}
