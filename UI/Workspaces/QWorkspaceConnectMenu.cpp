/*
 * Builds the Connect menu and turns its companion-device link on and off. The constructor wires
 * two items to their slots, and the transmit slot creates or destroys the owned link. That slot
 * and each opening of the menu set the item's check mark from whether the link exists, so the mark
 * follows the link.
 */
#include "UI/Workspaces/QWorkspaceConnectMenu.h"

#include "Connect/Transmit.h"
#include "Core/Log.h"

#include <QAction>

QWorkspaceConnectMenu::QWorkspaceConnectMenu(QWidget* parent, QWorkspaceWidget* workspace)
    : QWorkspaceMenu(tr("Connec&t"), parent, workspace) {
    m_about = addAction(tr("About 'Quarvel Connect'..."));
    m_about->setCheckable(true);
    addSeparator();
    m_transmit = addAction(tr("Start Transmitting"));
    m_transmit->setCheckable(true);

    connect(this, &QMenu::aboutToShow, this, &QWorkspaceConnectMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceConnectMenu::updateMenuHide);
    connect(m_about, &QAction::triggered, this, &QWorkspaceConnectMenu::setAboutConnect);
    connect(m_transmit, &QAction::triggered, this, &QWorkspaceConnectMenu::setTransmitConnect);
}

QWorkspaceConnectMenu::~QWorkspaceConnectMenu() = default;

void QWorkspaceConnectMenu::updateMenuShow() {
    QWorkspaceWidget* ws = workspace();
    setEnabled(usable() && ws && ws->panel());
    m_transmit->setChecked(m_link != nullptr);
}

void QWorkspaceConnectMenu::updateMenuHide() {}

void QWorkspaceConnectMenu::setAboutConnect() {
    if (QWorkspaceWidget* ws = workspace())
        ws->showMsgBox(
            WorkspaceMsgBoxInformation, tr("About 'Quarvel Connect':").toStdString(),
            tr("Use the 'Quarvel Connect' App for iPad or iPhone to add extra controls to Quarvel.").toStdString());
}

void QWorkspaceConnectMenu::setTransmitConnect() {
    logStream() << "QWorkspaceConnectMenu::setTransmitConnect\n";
    if (m_link) {
        m_link.reset();
    } else {
        m_link = m_linkFactory ? m_linkFactory() : std::make_unique<Transmit>();
        if (m_link)
            m_link->transmit();
    }
    // Triggering a checkable action flips its mark by itself, so the mark is set again here: a
    // factory that returns null leaves the link off and the item unchecked.
    m_transmit->setChecked(m_link != nullptr);
}
