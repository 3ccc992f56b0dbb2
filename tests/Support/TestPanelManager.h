#pragma once
// A project-panel manager for tests: the interface's naming operations
// refuse, and the destructor can report through a flag.

#include "App/App/ProjectPanelManager.h"

#include <string>
#include <vector>

class TestPanelManager : public ProjectPanelManager {
public:
    explicit TestPanelManager(Project* project, bool* destroyed = nullptr, Workspace* workspace = nullptr)
        : ProjectPanelManager(workspace, project), m_destroyed(destroyed)
    {
    }
    ~TestPanelManager() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    bool renamePanelName(const std::string&, const std::string&, PanelIncrement, bool) override { return false; }
    bool advancePanelNames(const std::string&, int, PanelIncrement, bool, bool) override { return false; }
    bool reorderPanelsNames(const std::string&, const std::vector<std::string>&, bool) override { return false; }

private:
    bool* m_destroyed;
};
