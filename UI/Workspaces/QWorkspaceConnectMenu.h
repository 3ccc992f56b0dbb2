#pragma once
// The "Connec&t" menu, on the bar only with development features on: what
// the companion app is, and "Start Transmitting", which starts the
// companion-device link and, used again, ends it. The link exists exactly
// while the item is checked; nothing starts it at launch or remembers it.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <memory>

class QAction;
class Transmit;

class QWorkspaceConnectMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceConnectMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceConnectMenu() override;

    QAction* aboutAction() const { return m_about; }
    QAction* transmitAction() const { return m_transmit; }
    // The running link, null while it is off.
    Transmit* transmit() const { return m_link.get(); }

    // Makes the link "Start Transmitting" starts; the workspace's own unless
    // a test installs its own. An empty function restores it.
    using LinkFactory = std::function<std::unique_ptr<Transmit>()>;
    void setLinkFactory(LinkFactory factory) { m_linkFactory = std::move(factory); }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;

    void setAboutConnect();
    void setTransmitConnect();

private:
    QAction* m_about = nullptr;
    QAction* m_transmit = nullptr;
    std::unique_ptr<Transmit> m_link;
    LinkFactory m_linkFactory;
};
