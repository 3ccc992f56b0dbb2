#pragma once
// The body of the main window and the implementation of the Workspace
// interface: the undo and redo queues, message boxes, the locks of the open
// workspace, the splitters and docks, the views and their glue. One per
// process, created by the application object inside the main window.
//
// Lives on the GUI thread. Worker threads (progress jobs) reach it only
// through blocking queued signals; each request takes mainThreadSemaphore
// first, and the slot releases it once on every path, so one request finishes
// before the next starts.

#include "App/App/Workspace.h"
#include "Core/CanvasToolsSettings.h"
#include "UI/QMutexPlus.h"

#include <QSemaphore>
#include <QString>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <cstdint>

class Canvas;
class Command;
class CompoundCommand;
class AssetsDirectory;
class Panel;
class Project;
class QDialog;
class WorkspaceGL;
class ProgressIndicator;
class QAbstractButton;
class QMessageBox;
class QTimer;
class QWorkspaceSplitter;
class QWorkspaceWindow;
class Layer;
class QWelcomeWidget;
class QWorkspaceToolbarWidget;
class QWorkspaceMenuBar;
class QPaletteWidget;
class QPaletteWindow;
class QWorkspacePaletteDocks;
class ProjectSettings;
class QApplicationPreferences;
class Stage;
class StageEntry;
struct StageMapRead;
class StageEntryModel;
class StageModelReads;
struct ModelRefusal;
class StageEntryCamera;
class StageMaterial;
class TimeLinePlayback;
enum class LayerType : int32_t;
enum PanelIncrement : int;
enum PanelNumberingType : int;
enum CanvasToolMode : int;
enum StageToolMode : int;

// What a command job does with its command on the GUI thread.
enum QCommandProgressBarThreadRunMode : int {
    QCommandProgressBarThreadRunModeExec = 0,
    QCommandProgressBarThreadRunModeUndo = 1,
    QCommandProgressBarThreadRunModeRedo = 2,
};
Q_DECLARE_METATYPE(QCommandProgressBarThreadRunMode)

// Viewport the workspace shows.
enum ViewportMode : int {
    ViewportModeNone = 0,
    ViewportModeCanvas = 1,
    ViewportModeStage = 2,
};

class QWorkspaceWidget : public QWidget, public Workspace {
    Q_OBJECT
public:
    explicit QWorkspaceWidget(QWorkspaceWindow* window);
    ~QWorkspaceWidget() override;

    // Workspace: window and widget.
    void* getQtMainWindowPtr() override;
    void* getQtWidgetPtr() override;

    // Workspace: message boxes. Answers 1 for the default button, -1 for No
    // (type 10) and Discard (type 20), 0 for every other way of closing.
    int showMsgBox(WorkspaceMsgBoxType type, const std::string& title, const std::string& text) override;
    int showMsgBox(WorkspaceMsgBoxType type, const std::string& title, const std::string& text,
                   const std::string& detailedText, const std::string& informativeText) override;

    // Runs the box instead of its modal loop and returns the button it
    // "clicked" (null: closed without a button). Tests install one so that no
    // test waits on a modal loop; an empty function restores exec().
    using MessageBoxAnswerer = std::function<QAbstractButton*(QMessageBox& box)>;
    void setMessageBoxAnswerer(MessageBoxAnswerer answerer) { m_msgBoxAnswerer = std::move(answerer); }
    // The width of the spacer that widens a box whose longest line (of the
    // text, informative and detailed texts) has lineLength characters.
    static int messageBoxSpacerWidth(int lineLength);
    // The longest line, in characters, of the three texts.
    static int messageBoxLongestLine(const QString& text, const QString& informative, const QString& detailed);

    // Workspace: undo protocol.
    void undoCommand() override;
    void redoCommand() override;
    void addUndoPoint(std::shared_ptr<Command> command, std::string editType) override;
    // A command that reads outside files has them read first, off the
    // interface thread (readCommandFiles); one whose read was cancelled is
    // not run and leaves no step.
    void execAndAddUndoPoint(std::shared_ptr<Command> command, const std::string& editType) override;
    // Reads the command's files ahead of its run: on a worker under a sheet
    // with Cancel when called on the interface thread, else on the calling
    // thread. False when the user cancelled.
    bool readCommandFiles(const std::shared_ptr<Command>& command);
    // Runs a compound as execAndAddUndoPoint does, then reports in one box
    // what its children could not do: a compound keeps its children's
    // failures to them, and an import of several files must still name the
    // ones it left out.
    void execAndReportChildren(std::shared_ptr<CompoundCommand> command, const std::string& editType);
    // Runs work now on the interface thread or, while a command runs there,
    // once the outermost one has returned: a step that a view asks for as a
    // command lays it out is then a command of its own, never one nested in
    // it.
    void runAfterCommand(std::function<void()> work);
    // Take ownership of the command.
    void addUndoPoint(Command* command, std::string editType);
    void execAndAddUndoPoint(Command* command, const std::string& editType);
    // Undo points of direct edits (Commands-Qt/Legacy/LegacyUndoPoints.cpp): the
    // caller records the point, then makes the edit. Nothing is recorded when
    // the newest undo entry has the same non-empty edit type.
    void addRenameLayerUndoPoint(std::shared_ptr<Layer> layer, std::string editType);
    void addProjectPanelNamingSettingsUndoPoint(std::string editType);
    void addProjectPanelViewSettingsUndoPoint(std::string editType);
    void addProjectCanvasViewSettingsUndoPoint(std::string editType);
    void addProjectReorderPanelUndoUndoPoint(std::shared_ptr<Panel> panel, std::string editType);
    void addPanelInfoTextEditUndoPoint(std::shared_ptr<Panel> panel, std::string editType);
    // Before a wheel notch changes the panel camera
    // (Commands-Qt/Stage/SetStagePanelCameraScrollValuCommand.cpp).
    void addSetStagePanelCameraScrollValueUndoPoint(std::shared_ptr<StageEntryCamera> camera, std::string editType);
    // Before an attribute field changes the selected entry's transform,
    // camera or light values (Commands-Qt/Legacy/StageAttributeUndoPoints.cpp).
    void addSetStageEntryTransformUndoPoint(std::string editType);
    void addSetStageCameraValueUndoPoint(std::string editType);
    void addSetStageLightValueUndoPoint(std::string editType);
    // Before an edit of the selected stage material's or null's values
    // (Commands-Qt/Legacy/SetStageMaterialValueCommand.cpp and
    // SetStageNullValueCommand.cpp).
    void addSetStageMaterialValueUndoPoint(std::string editType);
    void addSetStageNullValueUndoPoint(std::string editType);

    // Change notifications, sent by the application object before the
    // palettes. The views' refresh is added where the views are built.
    virtual void updateUI_projectChanged();
    virtual void updateUI_assetsChanged() {}
    virtual void updateUI_panelChanged();
    virtual void updateUI_canvasChanged();
    virtual void updateUI_stageChanged();
    virtual void updateUI_stageSelectionChanged();
    virtual void updateUI_toolsChanged();
    virtual void updateUI_currentColorChanged();

    // Sets the window title from the mode, the project and the current panel.
    void updateWindowTitle();
    // The title updateWindowTitle sets.
    QString windowTitleText() const;
    // Fed by the progress sheet; there is no taskbar progress here.
    void setTaskbarButtonProgress(int) {}
    virtual void initTooltips();

    ViewportMode viewportMode() const { return m_viewportMode; }
    std::shared_ptr<Panel>& panel() { return m_panel; }

    // The canvas viewport (QWorkspaceWidgetViewport.cpp): the GL hub, null
    // until buildGLWidgets made it with the views under parent; the current
    // panel's canvas when it is loaded.
    WorkspaceGL* gl() const { return m_gl.get(); }
    void buildGLWidgets(QWidget* parent);
    Canvas* canvas() const;

    // Viewport mode, layout and refresh (QWorkspaceWidgetViewMode.cpp): the
    // welcome page in mode none, the current panel's canvas view in mode
    // canvas; the GL views are built on the first canvas or stage mode.
    void setViewportMode(ViewportMode mode);
    // Leaves the current workspace layout (saving it) for the one named id,
    // keeping the current panel, as one undo step; nothing for the current id
    // (QWorkspaceWidgetWorkspaceUI.cpp).
    void switchWorkspaceUI(const std::string& id);
    void updateViewportUI() override;
    void updateGL() override;
    void updateViewport(bool refreshOnly) override;
    void updateUI();
    void canvasRendererAddToQueue(const Canvas* canvas) override;
    void canvasRendererAddToQueue(const Canvas* canvas, std::shared_ptr<Layer> layer) override;
    void canvasRendererAddToQueue(const Canvas* canvas, const std::unordered_set<int>& tileKeys) override;
    void canvasRendererAddToQueue(const Canvas* canvas, int tileKey) override;
    void completeTool(bool stopPlayback) override;
    void cancelTool() override;
    // The label of the step cancelTool records before an undo takes it back
    // (a pending move's); false when it records none.
    bool pendingToolStepLabel(std::string& label) const;
    bool generatePanelPreview(std::shared_ptr<Panel>& panel, bool flag) override;
    // Previews of many panels in one round of drawing; how many were stored.
    size_t generatePanelPreviews(const std::vector<std::shared_ptr<Panel>>& panels);
    bool generateLayerPreview(std::shared_ptr<Layer>& layer) override;
    // The same at a device pixel ratio read before, from any thread, for a
    // layer no other thread changes meanwhile.
    static bool generateLayerPreview(std::shared_ptr<Layer>& layer, float ratio);
    void generatePanelStageLayer(std::shared_ptr<Panel>& panel) override;
    // True when the stage viewport is showing, its renderer exists and the
    // panel's stage changed since its stage layer was drawn: the layer must
    // be drawn again before the panel is left, saved or copied.
    bool stageLayerStale(const std::shared_ptr<Panel>& panel) const;
    // The stage layer of a panel left in the Stage view is drawn after the
    // step that left it, in a later turn of the event loop, so that the step
    // shows the new panel at once. Whatever reads such a panel's canvas
    // first (a save, an export's or another job's start, its preview, a
    // canvas view, its removal or unloading) draws it here before reading.
    void settlePanelStageLayer(const std::shared_ptr<Panel>& panel) override;
    void dropPanelStageLayer(const std::shared_ptr<Panel>& panel) override;
    // Every stage layer still waiting, in the order the panels were left.
    void settlePendingStageLayers();
    // Told by a job's progress sheet as its job starts and once it has
    // ended: the queued drawing of the waiting stage layers is held
    // meanwhile (the job may read any panel on its own thread) and runs
    // after the last job.
    void jobDialogStarting();
    void jobDialogEnded();
    // Tool switches: the running tool is completed first, the views and
    // palettes hear of the change.
    void setCurrentCanvasTool(CanvasToolMode tool);
    void setCurrentStageTool(StageToolMode tool);

    // Canvas layer operations of the current panel (QWorkspaceWidgetLayers.cpp),
    // each one undo step. The creating ones are refused with a message once
    // the canvas holds the maxLayers preference's count of layers.
    void newLayer(LayerType type);
    void newLayerViaCut(std::shared_ptr<Layer> layer);
    void newLayerViaCopy(std::shared_ptr<Layer> layer);
    void newLayerGroup(const std::vector<std::string>& layerUuids);
    // An empty panel pointer stands for the current panel.
    void duplicateLayer(const std::vector<std::string>& layerUuids, std::shared_ptr<Panel> panel);
    // False, changing nothing, for the present label, an empty one or one
    // that another layer of the canvas has.
    bool renameLayer(std::shared_ptr<Layer> layer, const QString& name, bool notify);
    void deleteLayers(const std::vector<std::string>& layerUuids);
    void deleteHiddenLayers();
    // The maxLayers preference (128 without preferences).
    static int maxLayers();

    // Stage side of the current panel (QWorkspaceWidgetStage.cpp). The
    // loaded stage, never loading it; the entry (or camera) the selection
    // starts with; the selected material.
    Stage* stage() const;
    std::shared_ptr<StageEntry> selectedStageEntry() const;
    std::shared_ptr<StageMaterial> selectedStageMaterial() const;
    // Asks whether to go on when model files of the panel's stage are
    // missing; false when the user cancels or the stage cannot load.
    bool checkStageAssetReferences(std::shared_ptr<Panel> panel);
    // One line per model entry whose reference file is missing.
    QString missingStageAssetLines(Stage& stage);
    void updateStageElements(std::shared_ptr<Panel> panel, bool withProgress);
    // How the material maps a stage update begins are read: each on the
    // picture-reading pool, made a texture here once it has answered (the
    // window answering meanwhile, the map shown once it comes), or all of
    // them behind the stage-model sheet, before the update returns (a stage
    // layer drawn next has them).
    enum class StageMapReads { InBackground, Awaited };
    void updateStageElements(std::shared_ptr<Panel> panel, bool withProgress, StageMapReads mapReads);
    // The model entries whose references are not loaded, split into one
    // entry per file not yet cached (read in parallel) and the rest (taken
    // from the cache afterwards).
    struct StageModelLoadPlan {
        std::vector<std::shared_ptr<StageEntryModel>> all;
        std::vector<std::shared_ptr<StageEntryModel>> unique;
        std::vector<std::shared_ptr<StageEntryModel>> waiting;
    };
    using PathOf = std::function<std::string(const std::shared_ptr<StageEntryModel>&)>;
    static StageModelLoadPlan planStageModelLoads(Stage& stage, const PathOf& pathOf,
                                                  const std::set<std::string>& cachedPaths);
    static StageModelLoadPlan planStageModelLoads(const std::vector<std::shared_ptr<StageEntryModel>>& models,
                                                  const PathOf& pathOf, const std::set<std::string>& cachedPaths);
    // Loads the plan of the stage (files in parallel, shared ones after
    // the join) and returns every entry it loaded, for the engine scene.
    // With withProgress the parallel reads run behind a progress sheet.
    std::vector<std::shared_ptr<StageEntryModel>> loadStageModelReferences(Stage& stage, bool withProgress = false);
    // The same for the given entries of a stage; the files that could not
    // be read are said only with reportRefusals.
    std::vector<std::shared_ptr<StageEntryModel>>
    loadStageModelReferences(const std::vector<std::shared_ptr<StageEntryModel>>& models, bool withProgress,
                             bool reportRefusals);
    // Reads the models on the stage-model job behind "Loading Stage Model
    // References..." with its Cancel, the window answering meanwhile: each
    // by load, or by its reference when load is empty. False when cancelled:
    // the models not read then stay empty.
    using StageModelLoad = std::function<void(Project*, const std::shared_ptr<StageEntryModel>&, StageModelReads*)>;
    bool readStageModels(std::vector<std::shared_ptr<StageEntryModel>>& models, StageModelReads* reads,
                         const StageModelLoad& load = {});
    // A model entry and the file it is read from, whatever its reference.
    struct StageModelFile {
        std::shared_ptr<StageEntryModel> model;
        std::string folder;
        std::string path;
        float unitScale = 1.0f;
    };
    // Reads the files into their entries (and the project's cache) as
    // readStageModels does, one read a file: the entries of a file cached
    // or read already take it (or its refusal) from there after the sheet.
    // False when cancelled.
    bool readStageModelFiles(const std::vector<StageModelFile>& files, StageModelReads* reads = nullptr);
    // True while a progress sheet's job writes models into stage entries:
    // the sheet's event loop still paints, and the stage views then draw
    // none of those entries.
    bool stageModelReferencesLoading() const { return m_stageModelReferencesLoading > 0; }
    // With reads, a file that load refused already is not read again.
    void loadStageModelReference(Project* project, const std::shared_ptr<StageEntryModel>& model,
                                 StageModelReads* reads = nullptr);
    // The box of the stage's files that could not be read: one line a
    // reason, the entries sharing one counted and named in the details.
    void showStageModelRefusals(const std::vector<ModelRefusal>& refusals);
    // Runs an import of model files (and other assets) as
    // execAndReportChildren does, the files that could not be read said
    // once a reason.
    void execAndReportModelImports(std::shared_ptr<CompoundCommand> command, const std::string& editType);
    // Runs a command that imports model files (an ImportGeometryCommand, or
    // a compound holding some, reported as execAndReportModelImports does)
    // once its files have been read on the sheet's job, with its Cancel, into
    // the project's cache: the command then takes each model from there, or
    // its refusal from the reads the imports share, and the interface thread
    // waits on no reader. Cancelled, nothing is run and nothing is kept.
    void execModelImports(const std::shared_ptr<Command>& command, const std::string& editType);
    // The unit scale a model file is read with: the preference of its
    // format ("obj", "3ds"), 1 for every other file.
    static float stageModelUnitScale(const std::string& filePath);

    // Playback glue. The times a timeline clock runs between, in
    // microseconds, from the project's timing settings.
    struct PlaybackTimes {
        int64_t currentTime = 0;
        int64_t endTime = 0;
        bool loop = false;
        bool audio = false;
    };
    static PlaybackTimes playbackTimes(ProjectSettings& settings, size_t panelCount);
    bool playbackActive() const;
    void setPlaybackActive(bool active);
    // Ends a running play: the clock stops, the canvas view leaves its
    // playback mode, and with selectShownPanel the panel last shown becomes
    // current; the palettes are told. setPlaybackActive(false) and a
    // completed tool end a play this way.
    void stopPlayback(bool selectShownPanel);
    // A run that reached its end by itself stops; the next play starts over
    // from the first frame unless the user moved the frame in between.
    void endPlayback();
    // The panel the running playback shows (its index), -1 when not playing.
    int playbackShownPanelIndex() const { return m_playbackShownIndex; }
    // The times of the last playback start; a clock plays them.
    const PlaybackTimes& lastPlaybackTimes() const { return m_playbackTimes; }
    void updateTimeLinePlayback();
    // The workspace's playback clock; never null.
    TimeLinePlayback* timeLinePlayback() const { return m_timeLinePlayback.get(); }

    // Made on the first layout or mode switch; null before.
    QWelcomeWidget* welcomeWidget() const { return m_welcomeWidget; }
    QWorkspaceToolbarWidget* toolbarWidget() const { return m_toolbarWidget; }

    QWorkspaceWindow* workspaceWindow() const { return m_window; }
    // The window's menu bar, made by the constructor; null without a window.
    QWorkspaceMenuBar* workspaceMenuBar() const { return m_menuBar; }
    QWorkspaceSplitter* horizontalSplitter() const { return m_horizontalSplitter; }
    QWorkspaceSplitter* verticalSplitter() const { return m_verticalSplitter; }
    QWidget* centralWidget() const { return m_centralWidget; }
    // The four palette docks around the central widget and their
    // arrangement in the two splitters; made by the constructor.
    QWorkspacePaletteDocks* paletteDocks() const { return m_paletteDocks; }
    // The splitter that spans the whole area below the toolbar: the vertical
    // one when the top and bottom docks are prominent, else the horizontal.
    QWorkspaceSplitter* outerSplitter() const;
    // The interface's preferences (palette docks, window layouts); null
    // without the application object.
    static QApplicationPreferences* interfacePreferences();
    // Shows or hides the docks and the central widget with the outer splitter.
    void setSplittersVisible(bool visible);
    void setPaletteDocksHorizontalProminent(bool prominent);
    bool paletteDocksHorizontalProminent() const;
    void updatePaletteDocksHorizontalProminent();
    bool leftWidgetIsCollapsed() const;
    bool rightWidgetIsCollapsed() const;
    bool topWidgetIsCollapsed() const;
    bool bottomWidgetIsCollapsed() const;
    void setLeftWidgetIsCollapsed(bool collapsed);
    void setRighttWidgetIsCollapsed(bool collapsed);
    void setTopWidgetIsCollapsed(bool collapsed);
    void setBottomWidgetIsCollapsed(bool collapsed);
    // Shows a palette in a new floating window (force: also when it is shown
    // already), hides it, and routes a floating window's drag and drop to
    // the docks.
    QPaletteWindow* paletteShow(QPaletteWidget* palette, bool force);
    void paletteHide(QPaletteWidget* palette);
    void paletteDrag(const QPoint& globalPos, QPaletteWindow* window);
    void paletteDrop(const QPoint& globalPos, QPaletteWindow* window);

    // Auto-save: one tick a second while running; the tick that reaches the
    // autoSaveSeconds preference saves everything.
    void startAutoSaveTimer();
    void stopAutoSaveTimer();
    void pauseAutoSaveTimer();
    void continueAutoSaveTimer();
    bool autoSaveTimerRunning() const { return m_autoSaveTimer != nullptr; }
    int autoSaveCounter() const { return m_autoSaveCounter; }

    // A worker thread's request for work on the GUI thread, by the same
    // protocol as the request signals: take the permit, have the GUI thread
    // run the work (which gives the permit back on every path, an exception
    // included, then logged), wait for the permit and hand it back. Runs the
    // work directly when called on the GUI thread.
    void runOnMainThread(const std::function<void()>& work);

    // Projects (QWorkspaceWidgetProjects.cpp): opening, creating, saving and
    // closing the project, the recent list, the current panel and its loads.
    bool openProject(const std::string& path, bool inJob);
    bool openProject(bool ask);
    bool openProjectFolder(bool ask);
    bool closeProject(bool ask, bool hideWindow);
    // True while opening, saving, exporting or closing the project runs on
    // this thread, nested event loops included: closing the project then
    // would free what that code still uses.
    bool projectOperationRunning() const { return m_projectOperations > 0; }
    // Newest first, at most kMaxRecentProjects; entries are told apart by
    // their whole path.
    static void addToRecentLoadedProjects(const std::string& path);
    static constexpr size_t kMaxRecentProjects = 10;
    bool newProject();
    // Writes the project file when it changed. recordRecent false leaves
    // the recent-projects list alone, which only the interface thread edits:
    // a job that saves records the project after it ends.
    bool saveProject(std::string& errors, bool recordRecent = true);
    bool saveProject(bool ask);
    bool saveAll(bool ask, bool allowCancel);
    // Writes the whole project into parentFolder/projectName under a
    // progress sheet and continues there; false (with an "Error" box) when
    // the folder is refused or a file could not be written.
    bool saveAllAs(const QString& parentFolder, const QString& projectName);
    // Asks for the new name and parent folder, then saves the copy there;
    // true once it is saved.
    bool saveAllAs();
    // Offers to save, runs the export of the project and reports its
    // remarks, then makes the panel current again; false without a project
    // or a current panel.
    bool exportProject();
    void setPanel(std::shared_ptr<Panel> panel, bool refreshLeftStage, bool unused, bool deferFullView,
                  bool hideWindowIfNone);
    // Ready-made panels inserted after the panel of uuid after (each named by
    // the panel manager after it), their libraries merged, previews made and
    // the last made current as asked; false without a project or panels.
    bool addPanels(const std::vector<std::shared_ptr<Panel>>& panels, const std::string& after, bool mergeLibraries,
                   bool makePreviews, bool makeCurrent, bool keepNames);
    // The one-panel form: the panel when added, else empty.
    std::shared_ptr<Panel> addPanel(std::shared_ptr<Panel> panel, std::shared_ptr<Panel> after, bool mergeLibraries,
                                    bool makePreviews, bool makeCurrent, bool keepNames);
    // Selection changes of the panel views: folded into the newest undo
    // entry when it is a panel selection, otherwise a new "Select Panels"
    // step. Nothing without panels.
    void setPanelsUndoable(const std::deque<std::string>& uuids, const std::string& currentUuid,
                           bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback, bool deferFullView);
    void setPanelsUndoable(const std::vector<std::string>& uuids, const std::string& currentUuid,
                           bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback, bool deferFullView);
    void setPanelUndoable(const std::string& uuid, bool movePlaybackFrame, bool scrollSplitView, bool stopPlayback,
                          bool deferFullView);
    // Renumbering of the current and selected panels (adjust, set) or of the
    // selected ones (incremental), saved first and renamed as one undo step;
    // nothing without the interface's panel manager.
    void adjustNamePanels(const std::map<std::string, bool>& selection, PanelIncrement level, bool increase);
    void setPanelsName(const std::map<std::string, bool>& selection, PanelNumberingType type, unsigned number);
    void setPanelsNameIncremental(const std::map<std::string, bool>& selection, unsigned firstNumber,
                                  bool restartPerShot);
    // Renames the panels with their files under a progress sheet; the job's
    // success. ask is not used by any caller.
    bool renamePanelsFast(const std::vector<std::string>& uuids, const std::vector<std::string>& names, bool ask);
    // Runs a box of the project roads through the message-box answerer (or
    // its modal loop) and returns the button clicked, null when closed.
    QAbstractButton* runMessageBox(QMessageBox& box);
    bool loadPanelCanvas(std::shared_ptr<Panel>& panel, std::shared_ptr<Panel>& previous, bool deferFullView);
    bool loadPanelStage(std::shared_ptr<Panel>& panel);
    // Adds onion-skin neighbours whose canvases were requested to the
    // onion-skin poll, starting it when needed.
    void watchOnionskinLoads(const std::vector<std::shared_ptr<Panel>>& waiting);
    // Runs the modal dialogs of the project roads (new project); tests
    // install one that fills the dialog and answers, so that no test waits on
    // a modal loop. An empty function restores exec().
    using DialogRunner = std::function<int(QDialog& dialog)>;
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    // Runs a modal dialog through the installed runner, or exec() without one.
    int runDialog(QDialog& dialog);
    // Whether the process may write into a project's folder, asked when a
    // project opens. Running as root every folder reads as writable, so tests
    // install their own answer; an empty function restores the system's.
    using FolderWritableCheck = std::function<bool(const std::string& folder)>;
    void setFolderWritableCheck(FolderWritableCheck check) { m_folderWritableCheck = std::move(check); }
    // Reconciles the asset libraries that incoming panels' stages use with
    // the project's: merged into a matching library (the panels' models are
    // re-pointed to it) or added, asking where uuid, path or label match.
    void mergeAssetLibraries(const std::deque<std::shared_ptr<AssetsDirectory>>& libraries,
                             std::deque<std::shared_ptr<Panel>>& panels);
    // Runs the asset library manager on the open project; with reloadModels
    // the current panel's models of libraries that moved or went are read
    // again from where their library is now.
    void mangeAssetLibraries(bool reloadModels);

    // One permit: serialises worker-thread requests to the GUI thread.
    QSemaphore mainThreadSemaphore{1};
    // Held by the progress sheet from its job's start to its end.
    QMutexPlus jobLock;
    // Held while a command executes and while auto-save saves.
    QMutexPlus commandLock;
    // Held around every read and write of the packed project file.
    QMutexPlus projectFileLock;
    int m_projectOperations = 0;
    int m_stageModelReferencesLoading = 0;
    // Material maps (QWorkspaceWidgetStage.cpp): begins the reads of the
    // stage's maps whose files are not loaded nor read already (a map whose
    // file is gone is cleared at once), and returns how many maps it began
    // or cleared; a map's answer is made its texture by applyStageMapReads
    // (with the stage context current), the stage then redrawn: its views,
    // and, for an answer that came late, the stage layer of a panel not
    // shown in the Stage view, which was drawn without the map.
    int readStageMaterialMaps(const std::shared_ptr<Panel>& panel, Stage& stage, StageMapReads how);
    void applyStageMapReads(std::vector<StageMapRead>& reads, bool late);
    // The model entries a stage-model sheet is loading.
    std::set<std::shared_ptr<StageEntryModel>> m_stageModelsReading;
    // Commands running on the interface thread, and what waits for the
    // outermost to return (runAfterCommand).
    int m_commandsRunning = 0;
    std::vector<std::function<void()>> m_afterCommand;

public slots:
    // The GUI-thread half of a command job; releases mainThreadSemaphore once
    // on every path.
    void commandMainThreadSlot(std::shared_ptr<Command> command, const QCommandProgressBarThreadRunMode mode,
                               ProgressIndicator* progress);
    // One auto-save tick.
    void setAutoSaveTimer();
    // The GUI-thread finish of opening a project; owns the project. Releases
    // mainThreadSemaphore once on every path.
    void openProjectSlot(Project* project, std::string& errors, bool& ok);
    // The polls of the current panel's canvas and of its onion-skin
    // neighbours, and the end of a deferred full view.
    void setCanvasLoadingTimer();
    void setCanvasOnionskinLoadingTimer();
    void setCanvasDelayedFullViewTimer();
    // The import job's request of mergeAssetLibraries; releases
    // mainThreadSemaphore once.
    void mergeAssetLibrariesSlot(std::deque<std::shared_ptr<AssetsDirectory>>* libraries,
                                 std::deque<std::shared_ptr<Panel>>* panels);
    // The progress jobs' preview requests; each releases mainThreadSemaphore
    // once on every path, also before the GL views exist.
    void generatePanelPreviewSlot(std::shared_ptr<Panel>* panel);
    void generateLayerPreviewSlot(std::shared_ptr<Layer>* layer);
    // The regeneration job's request to draw a panel's stage into a layer;
    // releases mainThreadSemaphore once on every path.
    void generatePanelStageLayerSlot(std::shared_ptr<Panel>* panel, std::shared_ptr<Layer>* layer);

signals:
    // Playback started or stopped, by the user or by reaching its end.
    void playbackActiveChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Keeps the view containers at the central widget's size when the
    // splitters resize it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void execAndAddUndoPointOnGuiThread(const std::shared_ptr<Command>& command, const std::string& editType,
                                        bool logRun);
    // Runs the command's exec, undo or redo behind a progress sheet.
    void runCommandJob(const std::shared_ptr<Command>& command, QCommandProgressBarThreadRunMode mode);
    void pushUndo(const std::shared_ptr<Command>& command);
    void refreshUndoHistory();
    // The message box after a command's run: title prefix ("Quarvel Command: \""
    // and the like), the ending of the messages line and of the unknown-error
    // text.
    void reportCommandResult(const std::string& label, bool success, const std::string& message,
                             const char* titlePrefix, const char* messagesEnding, const char* unknownEnding);
    unsigned undoLimit() const;

protected:
    ViewportMode m_viewportMode = ViewportModeNone;
    std::shared_ptr<Panel> m_panel;
    // Made and deleted by the viewport glue; shared so that its deleter is
    // fixed where the hub is complete.
    std::shared_ptr<WorkspaceGL> m_gl;

private:
    QWorkspaceWindow* m_window = nullptr;
    QWorkspaceMenuBar* m_menuBar = nullptr;
    QWidget* m_centralWidget = nullptr;
    QWorkspaceSplitter* m_horizontalSplitter = nullptr;
    QWorkspaceSplitter* m_verticalSplitter = nullptr;
    QWorkspacePaletteDocks* m_paletteDocks = nullptr;
    QTimer* m_autoSaveTimer = nullptr;
    int m_autoSaveCounter = 0;
    MessageBoxAnswerer m_msgBoxAnswerer;
    // Project roads (QWorkspaceWidgetProjects.cpp).
    // The merge question: true for "Merge", false for "Add New".
    bool askMergeLibrary(const QString& title, const QString& text);
    // The export dialog and job: true when the export succeeded or the
    // dialog was cancelled; the job's error lines appended to remarks.
    bool runExport(std::string& remarks);
    void showAddLibraryNotice(const QString& text);
    void deleteLoadingTimers();
    DialogRunner m_dialogRunner;
    FolderWritableCheck m_folderWritableCheck;
    QTimer* m_canvasLoadingTimer = nullptr;
    std::deque<std::shared_ptr<Panel>> m_canvasLoadingQueue;
    QTimer* m_onionskinLoadingTimer = nullptr;
    std::deque<std::shared_ptr<Panel>> m_onionskinLoadingQueue;
    QTimer* m_delayedFullViewTimer = nullptr;
    std::shared_ptr<Panel> m_panelBeforeCurrent;
    // Panels left in the Stage view whose stage layer waits to be drawn;
    // pinned in the manager meanwhile, so that no trim unloads them first.
    std::vector<std::shared_ptr<Panel>> m_pendingStageLayers;
    bool m_pendingStageLayersQueued = false;
    int m_jobDialogsRunning = 0;
    bool m_stageLayersAfterJobs = false;
    void queuePendingStageLayersDrawing();
    void queueStageLayer(const std::shared_ptr<Panel>& panel);
    void drawPendingStageLayer(std::shared_ptr<Panel> panel);
    void dropPendingStageLayers();
    // View mode glue (QWorkspaceWidgetViewMode.cpp). The mode whose widgets
    // are shown: the project roads may store m_viewportMode directly, and
    // the next layout then shows what it names.
    void ensureViewModeWidgets();
    void showViewportMode();
    // Shows the canvas, stage and windows toolbars of the toolbar strip.
    void showToolbars(bool canvas, bool stage, bool windows);
    void closeFloatingPaletteWindows();
    // Brings the docks' visibility and scroll bars in line with the
    // preferences.
    void applyPaletteDockPreferences();
    // The outer splitter below the toolbar, and the handles.
    void layoutSplitters();
    // Gives the view containers the central widget's rectangle.
    void layoutViewsInCentralWidget();
    QWelcomeWidget* m_welcomeWidget = nullptr;
    QWorkspaceToolbarWidget* m_toolbarWidget = nullptr;
    int m_shownViewportMode = -1;
    // The shown canvas or stage mode hid its views for want of a current
    // panel; the first panel shown in that mode brings them back.
    bool m_viewsHiddenForWantOfPanel = false;
    // Whether the widgets shown are those of the mode and the current panel.
    bool viewportShown() const;
    // The quick-start hints open by themselves once, at the first layout
    // that shows a canvas or stage with its docks.
    bool m_quickStartHintsPending = true;
    PlaybackTimes m_playbackTimes;
    std::shared_ptr<TimeLinePlayback> m_timeLinePlayback;
    // The clock's newest frame, and whether a turn of the event loop is
    // already asked to show it: frames the views could not draw in time are
    // skipped instead of queueing up behind each other.
    std::atomic<int> m_playbackFrameToShow{0};
    std::atomic<bool> m_playbackFramePosted{false};
    // The frame the last run ended at by itself, -1 after any other stop.
    int m_playbackEndFrame = -1;
    // What the running playback shows, followed by the title and the
    // palettes' current-panel marks; -1 when not playing.
    int m_playbackShownIndex = -1;
    void followPlayingPanel(int frame);
    // On the main thread after the clock moved the frame; -1 when the run
    // ended by itself.
    void playbackFrameMoved(int frame);
    // The limit box of the creating layer operations; true when refused.
    bool layerLimitReached(const Canvas* canvas);
};
