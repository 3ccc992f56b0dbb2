#pragma once
// The main window's workspace as the libraries below the interface see it:
// the undo and redo queues, the operations commands and tools need from the
// interface (message boxes, previews, refresh, the canvas render queue, tool
// completion, undo and redo) and two concrete helpers, the layer thumbnail
// and the lookup of a stage model's file.
//
// The pure operations belong to the main thread.

#include "App/App/WorkspaceMsgBoxType.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_set>

class Canvas;
class CanvasBaseSettings;
class Command;
class Layer;
class Panel;
class Project;
class SimpleImage;
class StageEntryModel;
class WorkspaceData;

class Workspace {
public:
    using CommandQueue = std::deque<std::shared_ptr<Command>>;

    Workspace();

    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    virtual void* getQtMainWindowPtr() = 0;
    virtual void* getQtWidgetPtr() = 0;
    virtual ~Workspace();

    // The layers palette's thumbnail; the implementation calls the concrete
    // overload with a 50 x 30 point box at the screen's pixel ratio.
    virtual bool generateLayerPreview(std::shared_ptr<Layer>& layer) = 0;
    // Regenerates the panel's previews through the views; false, doing
    // nothing, before the views exist or off the main thread.
    virtual bool generatePanelPreview(std::shared_ptr<Panel>& panel, bool flag) = 0;
    virtual void generatePanelStageLayer(std::shared_ptr<Panel>& panel) = 0;
    // Draws a stage layer of the panel that is still waiting to be drawn,
    // before anything reads the panel's canvas (a save, its removal or
    // unloading); nothing when none waits.
    virtual void settlePanelStageLayer(const std::shared_ptr<Panel>& panel) { (void)panel; }
    // A panel going away (Remove Panels) has its waiting stage layer left
    // undrawn: nobody sees it. The panel keeps its stale mark.
    virtual void dropPanelStageLayer(const std::shared_ptr<Panel>& panel) { (void)panel; }

    virtual int showMsgBox(WorkspaceMsgBoxType type, const std::string& title,
                           const std::string& text) = 0;
    virtual int showMsgBox(WorkspaceMsgBoxType type, const std::string& title,
                           const std::string& text, const std::string& detailedText,
                           const std::string& informativeText) = 0;

    virtual void updateGL() = 0;
    // Marks the canvas views for a full refresh; with false also rebuilds
    // every tile texture.
    virtual void updateViewport(bool keepTextures) = 0;
    virtual void updateViewportUI() = 0;

    // Queue tiles for recompositing and upload; a null canvas is ignored.
    virtual void canvasRendererAddToQueue(const Canvas* canvas) = 0;
    // One layer; a group with everything inside it; an empty pointer is ignored.
    virtual void canvasRendererAddToQueue(const Canvas* canvas, std::shared_ptr<Layer> layer) = 0;
    virtual void canvasRendererAddToQueue(const Canvas* canvas,
                                          const std::unordered_set<int>& tileKeys) = 0;
    virtual void canvasRendererAddToQueue(const Canvas* canvas, int tileKey) = 0;

    // Commits the canvas and stage tools in progress; with true also stops
    // timeline playback.
    virtual void completeTool(bool stopPlayback) = 0;
    virtual void cancelTool() = 0;

    virtual void undoCommand() = 0;
    virtual void redoCommand() = 0;
    // Records a command whose state was captured rather than executed.
    virtual void addUndoPoint(std::shared_ptr<Command> command, std::string editType) = 0;
    // Runs the command and records it on the undo queue.
    virtual void execAndAddUndoPoint(std::shared_ptr<Command> command,
                                     const std::string& editType) = 0;

    // Oldest first.
    CommandQueue& undoQueue();
    CommandQueue& redoQueue();

    // Makes and stores the layer's thumbnail, fitted into maxWidth x
    // maxHeight on a checkerboard. False for a null layer (unchanged) and for
    // an empty bounding box (thumbnail cleared). Touches nothing but the
    // layer: any thread may call it for a layer no other thread changes.
    static bool generateLayerPreview(std::shared_ptr<Layer>& layer, int maxWidth, int maxHeight,
                                     float pixelRatio);

    // The finished image of one panel as exports write it: its canvas
    // flattened over the background, with the guides and text overlays the
    // settings ask for, at the settings' output size (0 keeps the canvas
    // size); RGB, or RGBA with the transparent-background flag. Empty when
    // the canvas is not loaded: it is never loaded here. Safe on export
    // threads; takes the panel's canvas lock, so the caller must not hold it.
    static std::shared_ptr<SimpleImage> generatePanelImage(const CanvasBaseSettings& settings, Project* project,
                                                           std::shared_ptr<Panel>& panel);

    // Resolves the model's reference file with Application::getAssetFilePath;
    // leaves both outputs untouched without a project or a model.
    void getStageEntryModelReferenceFilePath(const std::shared_ptr<StageEntryModel>& model,
                                             std::string& libraryPath, std::string& fullPath);

private:
    WorkspaceData* m_data = nullptr;
};
