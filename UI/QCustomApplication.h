#pragma once
// The process's one application object: the Qt application and the
// implementation of the Application interface through which the libraries
// below the interface reach it. It owns what lives as long as the process
// (preferences, cursors, plug-in loaders, the one-worker pool and the FFmpeg
// lock, the tool-tip window), the registries of palettes and palette windows,
// and fans every change notification out to the workspace widget first and
// then to the palettes in registry order.
//
// Created, used and deleted on the main thread; only devicePixelRatio may be
// called from other threads.

#include "App/App/Application.h"
#include "Core/DLLoader.h"
#include "UI/CustomCursors.h"

#include <QApplication>
#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

class ClipData;
class QAbstractButton;
class QMessageBox;
class QSettings;
class DrawSkiaStyle;
class QDocumentViewSettingsDialog;
class FileAccessUtils;
class ModelExportBase;
class QPaletteTabWidget;
class QPaletteWidget;
class QPaletteWindow;
class QQuickStartWizardBasicDialog;
class QSetPanelsNameDialog;
class QFindReplacePanelsNameDialog;
class QToolTipWindow;
class QVersionCheck;
class QWorkspaceWidget;
class QWorkspaceWindow;
class WindowCloseRequests;
class ScriptBaseInterpreter;
class StageRendererWarmUp;
class ThreadPool;

enum GPUType : int {
    GPUTypeWinIntel = 0,
    GPUTypeWinNvidia = 1,
    GPUTypeWinNvidiaOptimus = 2,
    GPUTypeWinAMD = 3,
    GPUTypeMacOS = 4,
    GPUTypeUnknown = 5,
};

class QCustomApplication : public QApplication, public Application {
    Q_OBJECT
public:
    QCustomApplication(int& argc, char** argv);
    ~QCustomApplication() override;

    // Application
    Workspace* currentWorkspace() override;
    void updateUI_projectChanged() override;
    void updateUI_assetsChanged() override;
    void updateUI_panelChanged() override;
    void updateUI_canvasChanged() override;
    void updateUI_stageChanged() override;
    void updateUI_stageSelectionChanged() override;
    void updateUI_currentColorChanged() override;
    void updateUI_toolsChanged() override;
    ApplicationPreferences* preferences() override;
    const ApplicationPreferences* preferences() const override;
    void* getQtPtr() override;

    // Null before the interface is prepared and after it is closed.
    QWorkspaceWidget* currentWorkSpaceWidget() const { return m_workspaceWidget; }
    QWidget* currentWorkSpaceWindow() const;
    QWorkspaceWindow* workspaceWindow() const { return m_mainWindow; }
    // The one project view settings window, made on the first call once the
    // main window exists and kept for the run; null before that.
    QDocumentViewSettingsDialog* documentViewSettingsDialog();

    QString appName() const { return QStringLiteral("Quarvel"); }
    // 1 for a null widget and for a widget whose centre lies on no screen; off
    // the application's thread, the widget's own ratio.
    static float devicePixelRatio(QWidget* widget);
    QString defaultDocumentFilePath() const;
    DrawSkiaStyle* drawSkiaStyle() const { return m_drawSkiaStyle.get(); }
    QColor highlightColor() const;
    bool shiftModifier() const;
    bool controlModifier() const;
    bool altModifier() const;
    bool metaModifier() const;
    // The modifiers the four queries above answer instead of the keyboard's
    // (QGuiApplication::queryKeyboardModifiers, which Qt Test cannot set);
    // nullopt asks the keyboard again. For tests of modifier-dependent modes.
    void setKeyboardModifiersOverride(std::optional<Qt::KeyboardModifiers> modifiers) {
        m_modifiersOverride = modifiers;
    }

    CustomCursors& cursors() { return m_cursors; }
    QToolTipWindow* toolTipWindow() const { return m_toolTipWindow; }
    FileAccessUtils* fileAccess() const { return m_fileAccess.get(); }
    void setFileAccess(std::shared_ptr<FileAccessUtils> access) { m_fileAccess = std::move(access); }

    // The one lock around every use of the FFmpeg libraries.
    std::mutex* libAVMutex() const { return m_libAVMutex.get(); }
    // Decodes the clip on the one-worker pool, one clip at a time in the order
    // queued, under the FFmpeg lock.
    void asyncBufferClipData(std::shared_ptr<ClipData>& clip);
    ThreadPool* threadPool() const { return m_threadPool.get(); }
    // Opens media files (ClipData::loadClip) beside the clip worker, a few at
    // a time: a file that stalls holds one of these workers, never the
    // decoding of other clips (UI/ClipDataOpening.h).
    ThreadPool* mediaOpeningPool() const { return m_mediaOpeningPool.get(); }
    // Reads the pictures users name for the interface's roads (imports,
    // pastes, previews), whose readers the interface thread never waits
    // for: a read that stalls holds one of these workers.
    ThreadPool* pictureReadingPool() const { return m_pictureReadingPool.get(); }

    // What the last copy of the Edit menu put on the system clipboard.
    void setClipboardLastCopyIsImage(bool image) { m_lastCopyIsImage = image; }
    bool clipboardLastCopyIsImage() const { return m_lastCopyIsImage; }
    void setClipboardExpectedImageDimensions(const QSize& size) { m_expectedImageDimensions = size; }
    QSize clipboardExpectedImageDimensions() const { return m_expectedImageDimensions; }
    void setClipboardImageOffset(const QPoint& offset) { m_imageOffset = offset; }
    QPoint clipboardImageOffset() const { return m_imageOffset; }

    // A new instance on every call; empty when the plug-in is missing.
    std::shared_ptr<ScriptBaseInterpreter> scriptPythonInterpreter();
    // An interpreter handed out instead of the plug-in's (tests bring their
    // own); null goes back to the plug-in.
    void setScriptPythonInterpreter(std::shared_ptr<ScriptBaseInterpreter> interpreter) {
        m_scriptInterpreterOverride = std::move(interpreter);
    }
    // True hands out no interpreter at all, as when the plug-in is missing
    // (tests of that road, in a tree that builds the plug-in).
    void setScriptPythonPluginHidden(bool hidden) { m_scriptPluginHidden = hidden; }
    std::shared_ptr<ModelExportBase> modelAlembicExport();
    // An exporter handed out instead of the plug-in's (tests bring their
    // own); null goes back to the plug-in.
    void setModelAlembicExport(std::shared_ptr<ModelExportBase> exporter) {
        m_alembicExportOverride = std::move(exporter);
    }
    std::shared_ptr<ModelExportBase> modelUSDExport();
    // "<folder>/lib<name>.so" when folder is absolute; empty (refused) for an
    // empty or relative folder, so no plug-in is ever searched for on the
    // loader's path or in the working folder.
    static std::string pluginLibraryPath(const std::string& folder, const std::string& name);
    // Points the loader at the plug-in in folder and opens it; false (the
    // loader stays closed) when the path is refused or the library does not open.
    template <class T>
    static bool openPlugin(dlloader::DLLoader<T>& loader, const std::string& folder,
                           const std::string& name, const std::string& allocator,
                           const std::string& deleter) {
        const std::string path = pluginLibraryPath(folder, name);
        if (path.empty())
            return false;
        loader.setLibrary(path, allocator, deleter);
        loader.DLOpenLib();
        return loader.isOpen();
    }

    // Palette registry, ordered by name; every walk skips null entries.
    void addPaletteWidget(QPaletteWidget* palette);
    // Null when none is registered; the name is then kept as a null entry.
    QPaletteWidget* paletteWidget(QString name);
    bool paletteWidgetVisible(QPaletteWidget* palette);
    const std::map<QString, QPaletteWidget*>& paletteWidgets() const { return m_paletteWidgets; }

    // Palette window registry, keyed by braced lower-case uuid.
    QPaletteWindow* createPaletteWindow(QPaletteTabWidget* tabs);
    QPaletteWindow* createPaletteWindow(QPaletteTabWidget* tabs, const std::string& uuid, bool reuse);
    void removePaletteWindow(QString uuid);
    QPaletteWindow* paletteWindow(QString uuid);
    void closeAllPaletteWindows();
    // True while closeAllPaletteWindows runs: a window closing then leaves
    // the interface's refresh to the end of the whole close.
    bool closingAllPaletteWindows() const { return m_closingAllPaletteWindows; }
    const std::map<QString, QPaletteWindow*>& paletteWindows() const { return m_paletteWindows; }

    // Installs the main window and its workspace widget (the interface start
    // does this; tests too). Neither is owned here: closing the interface
    // deletes the window, and the widget with it. It replaces the interface,
    // a closed one too: the application is open again afterwards.
    void setWorkspace(QWorkspaceWindow* window, QWorkspaceWidget* widget);

    // The interface was closed for good.
    bool isClosed() const { return m_closed; }
    // The main window's close was accepted: the program is to end.
    bool quitAsked() const { return m_quitAsked; }

    // 5 until the program's entry names the platform.
    GPUType gpuType = GPUTypeUnknown;

    // Settings file and workspace layout list (UI/QCustomApplicationSettings.cpp).
    // The version of the settings layout this build writes; older files
    // (below 201, or none) are reset once the interface is built.
    static constexpr unsigned settingsVersion = 600;
    // The settings, the preferences, the workspace list, recent projects,
    // favourite swatches and the brush and swatch files beside the settings.
    void loadSettings();
    // False when a brush or swatch file could not be written; the previous
    // file is then kept and the user told through the workspace.
    bool saveSettings();
    // Removes the stored settings and stores the preference defaults; the
    // brush and swatch files are kept.
    void resetSettings();
    // Resets and reloads everything and writes the default layouts of every
    // workspace layout; needs the workspace widget.
    void resetAllSettings();
    // Writes the default layout of every workspace layout in the list: its
    // palette windows, the workspace widget's part and every palette's.
    void resetWorkspaceUILayouts();
    bool settingsResetPending() const { return m_settingsResetPending; }
    // The configuration folder and file stem of the data files beside the
    // settings; empty without a configuration folder.
    static std::string settingsDataFileStem();

    const std::deque<std::string>& workspaceUIs() const { return m_workspaceUIIds; }
    const std::deque<std::string>& workspaceUIIds() const { return m_workspaceUIIds; }
    void setWorkspaceUIs(const std::deque<std::string>& ids);
    const std::map<std::string, std::string>& workspaceUILabels() const { return m_workspaceUILabels; }
    void setWorkspaceUILabels(const std::map<std::string, std::string>& labels);
    const std::string& currentWorkspaceUI() const { return m_currentWorkspaceUI; }
    const std::string& previousWorkspaceUI() const { return m_previousWorkspaceUI; }
    const std::string& primaryWorkspaceUI() const { return m_primaryWorkspaceUI; }
    // The current layout becomes the previous one, also when id is the same;
    // the caller loads the layout.
    void setCurrentWorkspaceUI(const std::string& id);
    void setPrimaryWorkspaceUI(const std::string& id);

    // Palette windows of a workspace layout: the built-in arrangement, the
    // registered windows as the layout's arrangement, and the windows rebuilt
    // from it (then the workspace widget restores the rest of the layout).
    void resetUISettings(const std::string& id);
    void saveUISettings(const std::string& id);
    void loadUISettings(const std::string& id);

    std::string& pendingOpenFile() { return m_pendingOpenFile; }

    // The brush library's own actions (UI/QCustomApplicationBrushes.cpp).
    // Asks for a name through the workspace's dialog runner; false when
    // cancelled or when there is no workspace.
    bool askText(const QString& title, const QString& label, QString& text);
    // While the paint or eraser tool is current: a copy of its brush under a
    // new uuid and the name asked for, appended to the library's root.
    void brushPresetsAddBrush();
    // A new empty folder with the name asked for, appended to the root.
    void brushPresetsAddGroup();
    // Asks for a brush file and how to merge it, loads it and reports the
    // loader's issues.
    void brushPresetsImport();
    // Writes the whole library to a file asked for; a failed write is
    // reported.
    void brushPresetsExport();
    // The issues box's texts for a loader's error text: the text itself, or
    // for more than kBrushIssuesListed line breaks their count less one
    // with the whole text as details.
    static constexpr int kBrushIssuesListed = 20;
    struct BrushIssuesReport {
        QString informativeText;
        QString detailedText;
    };
    static BrushIssuesReport brushIssuesReport(const std::string& errors);
    // Runs a box through the workspace's answerer when there is a
    // workspace, else modally; the button clicked, null when closed.
    QAbstractButton* runMessageBox(QMessageBox& box);

    // Interface start and stop (defined in UI/QCustomApplicationGUI.cpp).
    void prepareGUI();
    // The file showGUI hands to openFile.
    void setOpenFileWithShowGUI(const std::string& path);
    // The information windows (UI/QCustomApplicationInfoWindows.cpp).
    // The introduction wizard, modal; true without showing it once it was
    // accepted with its don't-show-again box ticked, unless forced.
    bool welecomeWizardGUI(bool force);
    // The quick-start hints, modeless and made once per run; false without
    // showing them once they were dismissed for good, unless forced.
    bool quickStartHintsGUI(bool force);
    // The known-issues and version-history notes of this build, modal; true
    // without showing them once their key exists, unless forced.
    bool knownIssuesGUI(bool force);
    bool versionHistoryGUI(bool force);
    // The panel-name tool windows (UI/QCustomApplicationToolWindows.cpp):
    // made hidden on the first request, also before the interface is built,
    // and kept for the run; the caller shows them.
    QSetPanelsNameDialog* setPanelsNameDialog();
    QFindReplacePanelsNameDialog* findReplacePanelsNameDialog();
    static constexpr const char* kWelcomeWizardViewedKey = "UI/welecomeWizardViewed-080000";
    static constexpr const char* kQuickStartHintsViewedKey = "UI/quickStartHintsViewed-080000";
    static QString knownIssuesKey();
    static QString versionHistoryKey();
    // The script that loads the bonus tools from the folder; the folder is a
    // Python string literal in it, never code.
    static std::string bonusToolsScript(const std::string& toolsFolder);
    static std::string pythonStringLiteral(const std::string& text);

    // Application events and files handed over (UI/QCustomApplicationEvents.cpp).
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Logs and swallows an exception that leaves an event handler.
    bool notify(QObject* receiver, QEvent* e) override;
    // A project file (extension "zqz") opens through the workspace after the
    // open project is closed; every other file is refused with a message.
    static void openFile(const std::string& path);
    struct HandedOverFile {
        bool isProject = false;
        QString refusal; // the message text when refused
    };
    static HandedOverFile handedOverFile(const std::string& path);

    // Makes the stage renderer's shader code on a worker thread from now on
    // (StageRendererWarmUp); when it is made, the stage views are drawn
    // again. The program starts it once the OpenGL check has passed; it
    // ends with the interface.
    void startStageRendererWarmUp();

public slots:
    void showGUI();
    // Saves the settings and tears the interface down, once.
    void closeGUI();

public:

private:
    void installPreferences();
    void installDefaultWorkspaceUIs();
    void loadSettingsBrushes();
    void loadSettingsSwatches(QSettings& settings);
    // The paths that could not be written.
    std::vector<std::string> saveSettingsBrushes();
    // Null for a name that is not registered (and registers nothing).
    QPaletteWidget* registeredPalette(const QString& name) const;
    void registerResourceFonts(const std::string& resourceFolder);

    CustomCursors m_cursors;
    std::shared_ptr<DrawSkiaStyle> m_drawSkiaStyle;
    bool m_lastCopyIsImage = false;
    QSize m_expectedImageDimensions{-1, -1};
    QPoint m_imageOffset{0, 0};
    std::shared_ptr<FileAccessUtils> m_fileAccess;
    std::shared_ptr<ScriptBaseInterpreter> m_scriptInterpreterOverride;
    std::shared_ptr<ModelExportBase> m_alembicExportOverride;
    bool m_scriptPluginHidden = false;
    std::shared_ptr<std::mutex> m_libAVMutex;
    std::shared_ptr<ThreadPool> m_threadPool;
    std::shared_ptr<ThreadPool> m_mediaOpeningPool;
    std::shared_ptr<ThreadPool> m_pictureReadingPool;
    dlloader::DLLoader<ScriptBaseInterpreter> m_pythonLoader;
    dlloader::DLLoader<ModelExportBase> m_alembicLoader;
    dlloader::DLLoader<ModelExportBase> m_usdLoader;
    bool m_closed = false;
    // A close of the main window asked while the busy sheet ran, which Qt
    // drops; honoured once the sheet has gone.
    std::unique_ptr<WindowCloseRequests> m_closeRequests;
    std::unique_ptr<StageRendererWarmUp> m_stageRendererWarmUp;
    bool m_closePending = false;
    // A close that reached the main window while a project operation still
    // ran below it; asked again once that operation has returned.
    QMetaObject::Connection m_closeWhenIdle;
    void closeWhenIdle();
    bool m_quitAsked = false;
    std::string m_pendingOpenFile;
    QToolTipWindow* m_toolTipWindow = nullptr;
    QWorkspaceWindow* m_mainWindow = nullptr;
    QWorkspaceWidget* m_workspaceWidget = nullptr;
    std::optional<Qt::KeyboardModifiers> m_modifiersOverride;
    std::map<QString, QPaletteWindow*> m_paletteWindows;
    bool m_closingAllPaletteWindows = false;
    std::map<QString, QPaletteWidget*> m_paletteWidgets;
    QDocumentViewSettingsDialog* m_documentViewSettingsDialog = nullptr;
    QFindReplacePanelsNameDialog* m_findReplacePanelsNameDialog = nullptr;
    QSetPanelsNameDialog* m_setPanelNamesDialog = nullptr;
    QQuickStartWizardBasicDialog* m_quickStartHintsDialog = nullptr;
    // Shows the hints only while no modal window is up (a child object).
    QObject* m_quickStartHintsGate = nullptr;
    std::string m_currentWorkspaceUI = "Canvas";
    std::string m_previousWorkspaceUI = "Thumbnailing";
    std::string m_primaryWorkspaceUI = "Canvas";
    std::deque<std::string> m_workspaceUIIds;
    std::map<std::string, std::string> m_workspaceUILabels;
    bool m_settingsResetPending = true;
    QVersionCheck* m_versionCheck = nullptr;
    // Owned; deleted by the destructor before the members go.
    ApplicationPreferences* m_preferences = nullptr;
};

// The application object; null before the program's entry stores it and
// after it is deleted.
extern QCustomApplication* g_customApplication;
