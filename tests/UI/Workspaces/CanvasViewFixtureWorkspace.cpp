// The interface's workspace widget for the canvas view tests that run inside
// the interface's application object.

#include "tests/UI/Workspaces/CanvasViewFixture.h"

#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWindow.h"
#include "tests/UI/TestWorkspaceWidget.h"

namespace {

class InterfaceWorkspaceWidget : public InterfaceWorkspace {
public:
    InterfaceWorkspaceWidget() : m_widget(&m_window) {}
    Workspace* workspace() override { return &m_widget; }

private:
    QWorkspaceWindow m_window;
    TestWorkspaceWidget m_widget;
};

} // namespace

std::unique_ptr<InterfaceWorkspace> makeInterfaceWorkspace() {
    if (!g_customApplication)
        return nullptr;
    return std::make_unique<InterfaceWorkspaceWidget>();
}
