/*
 * Puts a 64 by 32 project and a panel manager into a fresh folder before each test and deletes the
 * folder afterwards. The manager gets raw pointers to the workspace and the project, so the set-up
 * and tear-down order matters. Test panels are painted through the first layer of their canvas,
 * saved by one object and read back by another, so a colour found later must have come through the
 * file. The stub workspace opens no windows and keeps the order of preview requests, which tests
 * compare with the panels they saved.
 */
#pragma once
// A project in a temporary folder with its panel manager, for the panel
// manager tests: panels saved as files in "Panels", each with one pixel of
// its own colour on its first layer, read back as header-only panels the
// way an opened project holds them.

#include "App/App/ProjectPanelManager.h"
#include "App/App/Workspace.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Records preview requests; every interface question is answered "no".
class RecordingWorkspace : public Workspace {
public:
    void* getQtMainWindowPtr() override { return nullptr; }
    void* getQtWidgetPtr() override { return nullptr; }
    bool generateLayerPreview(std::shared_ptr<Layer>&) override { return false; }
    bool generatePanelPreview(std::shared_ptr<Panel>& panel, bool) override
    {
        // A null panel is recorded as an empty string, so the list still shows that a request came
        // and at which position.
        previewed.push_back(panel ? panel->uuid() : std::string());
        return false;
    }
    void generatePanelStageLayer(std::shared_ptr<Panel>&) override {}
    int showMsgBox(WorkspaceMsgBoxType, const std::string&, const std::string&) override { return 0; }
    int showMsgBox(WorkspaceMsgBoxType, const std::string&, const std::string&, const std::string&,
                   const std::string&) override
    {
        return 0;
    }
    void updateGL() override {}
    void updateViewport(bool) override {}
    void updateViewportUI() override {}
    void canvasRendererAddToQueue(const Canvas*) override {}
    void canvasRendererAddToQueue(const Canvas*, std::shared_ptr<Layer>) override {}
    void canvasRendererAddToQueue(const Canvas*, const std::unordered_set<int>&) override {}
    void canvasRendererAddToQueue(const Canvas*, int) override {}
    void completeTool(bool) override {}
    void cancelTool() override {}
    void undoCommand() override {}
    void redoCommand() override {}
    void addUndoPoint(std::shared_ptr<Command>, std::string) override {}
    void execAndAddUndoPoint(std::shared_ptr<Command>, const std::string&) override {}

    std::vector<std::string> previewed;
};

// The interface's naming operations are not under test here.
class PlainPanelManager : public ProjectPanelManager {
public:
    using ProjectPanelManager::ProjectPanelManager;
    using ProjectPanelManager::advancePanelNames;
    using ProjectPanelManager::renamePanelName;
    // Overriding these names here would hide the base class's other overloads from callers; the
    // using lines above keep the forms that fill uuid and name lists callable through this type.
    bool renamePanelName(const std::string&, const std::string&, PanelIncrement, bool) override { return false; }
    bool advancePanelNames(const std::string&, int, PanelIncrement, bool, bool) override { return false; }
    bool reorderPanelsNames(const std::string&, const std::vector<std::string>&, bool) override { return false; }
};

using Rgba = std::array<uint8_t, 4>;

// For example, colourFor(5) is {15, 195, 15, 255}. Alpha stays 255, so no colour from here can
// equal the zeros pixelOf returns for a missing pixel. The casts wrap for large i: the third
// channel starts over at i = 86.
inline Rgba colourFor(int i)
{
    return Rgba{uint8_t(10 + i), uint8_t(200 - i), uint8_t(3 * i), 255};
}

// A panel without a canvas and a canvas without layers both give an empty pointer, so callers have
// one case to test.
inline std::shared_ptr<Layer> firstLayer(Panel& panel)
{
    Canvas* canvas = panel.canvas();
    if (!canvas || canvas->getLayers().empty())
        return {};
    return canvas->getLayers().front();
}

// Returns void because the ASSERT macros need that. A failed one leaves this function before the
// write through a null pointer, but the calling test carries on with the failure recorded.
inline void paint(Panel& panel, int x, int y, const Rgba& colour)
{
    std::shared_ptr<Layer> layer = firstLayer(panel);
    ASSERT_TRUE(layer);
    uint8_t* pixel = layer->getPixel(x, y, true, true);
    ASSERT_NE(pixel, nullptr);
    for (int k = 0; k < 4; ++k)
        pixel[k] = colour[size_t(k)];
}

// The pixel of a loaded canvas; zeros when it is missing.
inline Rgba pixelOf(Panel& panel, int x, int y)
{
    std::shared_ptr<Layer> layer = firstLayer(panel);
    const uint8_t* pixel = layer ? layer->getPixel(x, y) : nullptr;
    if (!pixel)
        return Rgba{0, 0, 0, 0};
    return Rgba{pixel[0], pixel[1], pixel[2], pixel[3]};
}

class PanelManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The suite and test names make the folder differ from test to test, so tests running side
        // by side in separate processes do not delete each other's files.
        folder = std::filesystem::temp_directory_path() /
                 (std::string("PanelManager_") + info->test_suite_name() + "_" + info->name());
        // An earlier run that was cut short may have left files here, and they would upset the
        // checks on which files exist.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Panels");
        project = std::make_unique<Project>(64, 32);
        // The manager's folders follow from this path, so it has to be set although no project
        // file is written.
        project->setCurrentFilePath((folder / "Story.zqz").string());
        manager = std::make_unique<PlainPanelManager>(&workspace, project.get());
    }
    void TearDown() override
    {
        // The manager goes first because it was given a raw pointer to the project; the folder
        // goes last, when neither object remains to use it.
        manager.reset();
        project.reset();
        std::filesystem::remove_all(folder);
    }

    // A panel named name saved to its file, pixel (i, i) in colourFor(i),
    // then put into the project header-only, as an opened project holds it.
    std::shared_ptr<Panel> addSavedPanel(const std::string& name, int i)
    {
        auto made = std::make_shared<Panel>(name, 64, 32, project->defaults());
        // The remainders keep the pixel inside the 64 by 32 canvas: i = 40 paints (40, 8).
        paint(*made, i % 64, i % 32, colourFor(i));
        made->setCurrentFilePath(manager->panelFilePathForName(name));
        std::string errors;
        EXPECT_TRUE(made->save(errors, false)) << errors;
        // A second object takes its path from the saved one and reads the header only. The painted
        // object is dropped on return, so its pixels cannot be mistaken for loaded ones.
        auto panel = std::make_shared<Panel>();
        panel->setCurrentFilePath(made->currentFilePath());
        panel->loadHeader(errors);
        project->panels().push_back(panel);
        return panel;
    }

    std::vector<std::shared_ptr<Panel>> addSavedPanels(const std::vector<std::string>& names)
    {
        // The result follows the order of the names, and the index also picks the colour: the
        // panel at index 2 holds colourFor(2).
        std::vector<std::shared_ptr<Panel>> panels;
        for (size_t i = 0; i < names.size(); ++i)
            panels.push_back(addSavedPanel(names[i], int(i)));
        return panels;
    }

    // Panels in memory only, never saved.
    void addNamedPanels(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            project->panels().push_back(std::make_shared<Panel>(name, 8, 8, project->defaults()));
    }

    std::vector<std::string> panelNames() const
    {
        std::vector<std::string> names;
        for (const auto& panel : project->panels())
            names.push_back(panel->name());
        return names;
    }

    std::string file(const std::string& relative) const { return (folder / relative).string(); }
    bool exists(const std::string& relative) const { return std::filesystem::exists(folder / relative); }
    void writeFile(const std::string& relative, const std::string& bytes) const
    {
        // Replaces an existing file, and binary mode writes the bytes unchanged. The stream closes
        // on return, so the file is complete for the caller.
        std::ofstream out(folder / relative, std::ios::binary);
        out << bytes;
    }

    std::filesystem::path folder;
    // Declared ahead of the manager that points to it, so it is destroyed after the manager.
    RecordingWorkspace workspace;
    std::unique_ptr<Project> project;
    std::unique_ptr<PlainPanelManager> manager;
};
