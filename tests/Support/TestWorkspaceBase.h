#pragma once
// A Workspace for tests that records what it is asked and answers message
// boxes from a scripted list. It does not run commands: the command
// operations only move them between the queues (execAndAddUndoPoint and
// addUndoPoint append, trimmed to the undoLimit preference of the current
// application, and clear the redo queue; undo and redo move the newest entry
// across). It needs nothing of the commands library, so the tests of the
// libraries below it use it; TestWorkspace runs the commands.

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Workspace.h"
#include "tests/Support/TestProgressIndicator.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class TestWorkspaceBase : public Workspace {
public:
    struct MsgBox {
        WorkspaceMsgBoxType type;
        std::string title;
        std::string text;
        std::string detailedText;
        std::string informativeText;
    };

    // One call of a canvasRendererAddToQueue form: the whole canvas (no
    // layer, no keys), one layer, or tile keys.
    struct RenderQueueEntry {
        const Canvas* canvas = nullptr;
        bool wholeCanvas = false;
        std::shared_ptr<Layer> layer;
        std::unordered_set<int> tileKeys;
    };

    // What execAndAddUndoPoint, undoCommand and redoCommand would show: the
    // command's label and its messages, when it failed or had a message.
    struct CommandReport {
        std::string label;
        bool success = true;
        std::string message;
    };

    void* getQtMainWindowPtr() override { return nullptr; }
    void* getQtWidgetPtr() override { return nullptr; }

    bool generateLayerPreview(std::shared_ptr<Layer>& layer) override
    {
        layerPreviews.push_back(layer);
        return Workspace::generateLayerPreview(layer, 50, 30, 1.0f);
    }
    using Workspace::generateLayerPreview;

    bool generatePanelPreview(std::shared_ptr<Panel>& panel, bool flag) override
    {
        panelPreviews.emplace_back(panel, flag);
        return panelPreviewResult;
    }
    void generatePanelStageLayer(std::shared_ptr<Panel>& panel) override { panelStageLayers.push_back(panel); }

    int showMsgBox(WorkspaceMsgBoxType type, const std::string& title, const std::string& text) override
    {
        return showMsgBox(type, title, text, std::string(), std::string());
    }
    int showMsgBox(WorkspaceMsgBoxType type, const std::string& title, const std::string& text,
                   const std::string& detailedText, const std::string& informativeText) override
    {
        msgBoxes.push_back({type, title, text, detailedText, informativeText});
        if (msgBoxAnswers.empty())
            return defaultMsgBoxAnswer;
        const int answer = msgBoxAnswers.front();
        msgBoxAnswers.pop_front();
        return answer;
    }

    void updateGL() override { ++updateGLCount; }
    void updateViewport(bool keepTextures) override { updateViewportCalls.push_back(keepTextures); }
    void updateViewportUI() override { ++updateViewportUICount; }

    void canvasRendererAddToQueue(const Canvas* canvas) override
    {
        if (!canvas)
            return;
        RenderQueueEntry entry;
        entry.canvas = canvas;
        entry.wholeCanvas = true;
        renderQueue.push_back(std::move(entry));
    }
    void canvasRendererAddToQueue(const Canvas* canvas, std::shared_ptr<Layer> layer) override
    {
        if (!canvas || !layer)
            return;
        RenderQueueEntry entry;
        entry.canvas = canvas;
        entry.layer = std::move(layer);
        renderQueue.push_back(std::move(entry));
    }
    void canvasRendererAddToQueue(const Canvas* canvas, const std::unordered_set<int>& tileKeys) override
    {
        if (!canvas)
            return;
        RenderQueueEntry entry;
        entry.canvas = canvas;
        entry.tileKeys = tileKeys;
        renderQueue.push_back(std::move(entry));
    }
    void canvasRendererAddToQueue(const Canvas* canvas, int tileKey) override
    {
        canvasRendererAddToQueue(canvas, std::unordered_set<int>{tileKey});
    }

    void completeTool(bool stopPlayback) override { completeToolCalls.push_back(stopPlayback); }
    void cancelTool() override { ++cancelToolCount; }

    void undoCommand() override
    {
        cancelTool();
        if (undoQueue().empty())
            return;
        redoQueue().push_back(undoQueue().back());
        undoQueue().pop_back();
    }

    void redoCommand() override
    {
        if (redoQueue().empty())
            return;
        undoQueue().push_back(redoQueue().back());
        redoQueue().pop_back();
    }

    void addUndoPoint(std::shared_ptr<Command> command, std::string editType) override
    {
        if (!command)
            return;
        editTypes.push_back(editType);
        record(std::move(command));
    }

    void execAndAddUndoPoint(std::shared_ptr<Command> command, const std::string& editType) override
    {
        if (!command)
            return;
        editTypes.push_back(editType);
        record(std::move(command));
    }

    // Answers of the next message boxes, first first; once used up every box
    // answers defaultMsgBoxAnswer (1, the default button).
    std::deque<int> msgBoxAnswers;
    int defaultMsgBoxAnswer = 1;
    bool panelPreviewResult = true;

    std::vector<MsgBox> msgBoxes;
    std::vector<std::shared_ptr<Layer>> layerPreviews;
    std::vector<std::pair<std::shared_ptr<Panel>, bool>> panelPreviews;
    std::vector<std::shared_ptr<Panel>> panelStageLayers;
    std::vector<RenderQueueEntry> renderQueue;
    std::vector<bool> updateViewportCalls;
    std::vector<bool> completeToolCalls;
    std::vector<CommandReport> reports;
    // The edit types given with each recorded command, oldest first.
    std::vector<std::string> editTypes;
    int updateGLCount = 0;
    int updateViewportUICount = 0;
    int cancelToolCount = 0;
    // Handed to the commands that ask for a progress sheet.
    TestProgressIndicator progress;

protected:
    // Appends to the undo queue, drops the oldest entries beyond the undo
    // limit and clears the redo queue.
    void record(std::shared_ptr<Command> command)
    {
        undoQueue().push_back(std::move(command));
        Application* app = Application::current();
        const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
        if (prefs) {
            const size_t limit = static_cast<size_t>(std::max(prefs->undoLimit(), 0));
            while (undoQueue().size() > limit)
                undoQueue().pop_front();
        }
        redoQueue().clear();
    }
};
