#pragma once
// What the tool and brush palette tests share: a workspace in the canvas
// viewport mode with an open project whose one panel is current, fresh tool
// settings and brush libraries for each test, and a usage-statistics session
// whose events are written, one by one, into a string.

#include "../TestWorkspaceWidget.h"

#include "Base/System.h"
#include "Base/UsageStatistics.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "tests/Support/TestPanelManager.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <memory>
#include <sstream>
#include <string>

class TestCanvasToolsSettings : public CanvasToolsSettings {
public:
    void load(const std::string&) override { ++loads; }
    void save(const std::string&) override { ++saves; }
    int loads = 0;
    int saves = 0;
};

// A control of a form by its object name; fails the test when missing.
template <class T>
T* child(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ToolPalettesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        app = g_customApplication;
        previousTools = app->canvasToolsSettings();
        previousLibrary = app->brushPresets();
        tools = std::make_shared<TestCanvasToolsSettings>();
        tools->reset();
        app->canvasToolsSettings() = tools;
        app->brushPresets() = std::make_shared<BrushPresets>();

        workspace = std::make_unique<TestWorkspaceWidget>(&window);
        workspace->setViewportMode(ViewportModeCanvas);
        project = std::make_unique<Project>(64, 64);
        auto panel = std::make_shared<Panel>("P1", 64, 64, project->defaults());
        project->panels().push_back(panel);
        project->setCurrentPanelUuid(panel->uuid(), false, true);
        manager = std::make_unique<TestPanelManager>(project.get(), nullptr, workspace.get());
        app->setProjectPanelManager(manager.get(), false);

        previousErr = G3D::err;
        G3D::err = &usage;
        auto& kit = cly::Countly::getInstance();
        kit.stop();
        kit.setLogger([](cly::LogLevel, const std::string&) {});
        kit.setMaxEvents(1);
        kit.start("test-key", "https://stats.invalid", -1, false);
        usage.str("");
    }

    void TearDown() override {
        auto& kit = cly::Countly::getInstance();
        kit.stop();
        kit.setLogger(nullptr);
        G3D::err = previousErr;
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(app->paletteWidgets());
        registry.clear();
        app->setProjectPanelManager(nullptr, false);
        manager.reset();
        project.reset();
        workspace.reset();
        app->canvasToolsSettings() = previousTools;
        app->brushPresets() = previousLibrary;
    }

    // The usage events written since the last call, and forget them.
    std::string takeUsage() {
        std::string text = usage.str();
        usage.str("");
        return text;
    }

    QCustomApplication* app = nullptr;
    QWorkspaceWindow window;
    std::unique_ptr<TestWorkspaceWidget> workspace;
    std::unique_ptr<Project> project;
    std::unique_ptr<TestPanelManager> manager;
    std::shared_ptr<TestCanvasToolsSettings> tools;
    std::shared_ptr<CanvasToolsSettings> previousTools;
    std::shared_ptr<BrushPresets> previousLibrary;
    std::ostringstream usage;
    std::ostream* previousErr = nullptr;
};
