// The panel-name tool windows of the application object: one of each per
// run, made on the first request with no parent, so that they float beside
// whichever window is in front.

#include "UI/QCustomApplication.h"

#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "UI/Dialogs/QSetPanelsNameDialog.h"
#include "UI/MacQtUtils.h"

namespace {

void prepareToolWindow(QWidget* window, const QString& title) {
    window->setWindowTitle(title);
    MacQtUtils::setWindowApperance(window, MacQtUtils::VibrantLight);
    MacQtUtils::setWindowResizable(window);
    MacQtUtils::setHidesOnDeactivate(window);
}

} // namespace

QSetPanelsNameDialog* QCustomApplication::setPanelsNameDialog() {
    if (!m_setPanelNamesDialog) {
        m_setPanelNamesDialog = new QSetPanelsNameDialog(nullptr);
        prepareToolWindow(m_setPanelNamesDialog, QStringLiteral("Set Panels Name"));
    }
    return m_setPanelNamesDialog;
}

QFindReplacePanelsNameDialog* QCustomApplication::findReplacePanelsNameDialog() {
    if (!m_findReplacePanelsNameDialog) {
        m_findReplacePanelsNameDialog = new QFindReplacePanelsNameDialog(nullptr);
        prepareToolWindow(m_findReplacePanelsNameDialog, QStringLiteral("Find and Replace Panels Name"));
    }
    return m_findReplacePanelsNameDialog;
}
