#pragma once
// An Application for tests: preference records that keep their values in
// memory, a workspace the test installs, and a log of every change
// notification in the order it was sent.

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "App/App/Preferences/StagePreferences.h"

#include <string>
#include <vector>

class TestCanvasPreferences : public CanvasPreferences {
public:
    bool load() override { return true; }
    bool save() override { return true; }
};

class TestStagePreferences : public StagePreferences {
public:
    bool load() override { return true; }
    bool save() override { return true; }
};

// Comes with a canvas and a stage record installed.
class TestApplicationPreferences : public ApplicationPreferences {
public:
    TestApplicationPreferences();
    bool load() override { return true; }
    bool save() override { return true; }
};

class TestApplication : public Application {
public:
    TestApplication();
    ~TestApplication() override;

    // Not owned; null until the test installs one.
    void setWorkspace(Workspace* workspace) { m_workspace = workspace; }
    Workspace* currentWorkspace() override { return m_workspace; }

    void updateUI_projectChanged() override { m_notifications.push_back("projectChanged"); }
    void updateUI_assetsChanged() override { m_notifications.push_back("assetsChanged"); }
    void updateUI_panelChanged() override { m_notifications.push_back("panelChanged"); }
    void updateUI_canvasChanged() override { m_notifications.push_back("canvasChanged"); }
    void updateUI_stageChanged() override { m_notifications.push_back("stageChanged"); }
    void updateUI_stageSelectionChanged() override { m_notifications.push_back("stageSelectionChanged"); }
    void updateUI_currentColorChanged() override { m_notifications.push_back("currentColorChanged"); }
    void updateUI_toolsChanged() override { m_notifications.push_back("toolsChanged"); }

    ApplicationPreferences* preferences() override { return &m_preferences; }
    const ApplicationPreferences* preferences() const override { return &m_preferences; }
    void* getQtPtr() override { return this; }

    TestApplicationPreferences& testPreferences() { return m_preferences; }

    // Notification names without the "updateUI_" prefix, oldest first.
    const std::vector<std::string>& notifications() const { return m_notifications; }
    int notificationCount(const std::string& name) const;
    void clearNotifications() { m_notifications.clear(); }

private:
    Workspace* m_workspace = nullptr;
    TestApplicationPreferences m_preferences;
    std::vector<std::string> m_notifications;
};
