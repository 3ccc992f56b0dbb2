#pragma once
// The "&File" menu: new, open, open recent, close and save of the project,
// each a thin slot that records its usage event and takes the workspace's
// project road, and the imports. Entries whose operations are not in this
// program yet (the scene dump) are present and stay disabled.

#include "UI/Workspaces/QWorkspaceMenu.h"

#include <map>
#include <string>

class QAction;

class QWorkspaceFileMenu : public QWorkspaceMenu {
    Q_OBJECT
public:
    QWorkspaceFileMenu(QWidget* parent, QWorkspaceWidget* workspace);
    ~QWorkspaceFileMenu() override = default;

    QMenu* openRecentMenu() const { return m_openRecentMenu; }
    QAction* newProjectAction() const { return m_newProject; }
    QAction* newImageAction() const { return m_newImage; }
    QAction* openProjectFolderAction() const { return m_openProjectFolder; }
    QAction* closeAction() const { return m_close; }
    QAction* saveAllAction() const { return m_saveAll; }
    QAction* saveAllAsAction() const { return m_saveAllAs; }
    QAction* exportAction() const { return m_export; }
    QAction* importXMLSequenceAction() const { return m_importXMLTrack; }
    QAction* importXMLAudioAction() const { return m_importXMLAudio; }
    QAction* importXMLTimingAction() const { return m_importXMLTiming; }
    QAction* saveProjectAction() const { return m_saveProject; }
    QAction* savePanelAction() const { return m_savePanel; }
    QAction* runPythonScriptAction() const { return m_runPythonScript; }
    QAction* quitAction() const { return m_quit; }
    QAction* importProjectPanelsAction() const { return m_importProjectPanels; }
    QAction* importPanelsAction() const { return m_importPanels; }
    QAction* importImagesAsPanelsAction() const { return m_importImagesAsPanels; }
    QAction* importImageAsLayerAction() const { return m_importImageAsLayer; }
    // Development entries: null unless development features are shown.
    QAction* importGeometryAction() const { return m_importGeometry; }
    QAction* importAudioClipAction() const { return m_importAudioClip; }

public slots:
    void updateMenuShow() override;
    void updateMenuHide() override;

    void setFileNewProjectMenuAction();
    // Asks for a size and adds a panel "Untitled 1" of it after the current
    // panel, made current.
    void setFileNewImageMenuAction();
    void setFileOpenProjectFolderMenuAction();
    void setFileOpenRecentMenuAction();
    void setFileClearOpenRecentAction();
    void setFileCloseMenuAction();
    void setFileSaveAllMenuAction();
    void setFileSaveAllAsMenuAction();
    void setFileExportAction();
    void setFileImportXMLSequenceAction();
    void setFileImportXMLAudioAction();
    void setFileImportXMLTimingAction();
    void setFileSaveProjectMenuAction();
    void setFileSavePanelMenuAction();
    // Runs a Python script file the user chooses in the application's
    // interpreter; says so when the plug-in is not there.
    void setRunPythonScriptAction();
    // Development feature: reads a scene dump the user chooses into the
    // current panel's stage; a dump that does not read changes nothing and
    // says why.
    void setFileImportLumbrelSceneAction();
    // Development feature: writes the current panel's stage as a scene dump.
    void setFileExportLumbrelSceneAction();

    // The imports: each completes the running tool, asks for the files in
    // the folder it remembers and brings them into the open project. The
    // panel imports run as progress jobs; the others are one undo step.
    void setFileImportProjectPanelFilesAction();
    void setFileImportPanelsAction();
    void setFileImportImagesAsPanelsAction();
    void setFileImportImageAsLayerAction();
    void setFileImportGeometryAction();
    void setFileImportAudioClipAction();

public:
    // One new panel per chosen image file, the first made current.
    void importImagesAsPanels();
    // The types each file dialog offers: extension to description.
    static std::map<std::string, std::string> imageFileTypes();
    static std::map<std::string, std::string> geometryFileTypes();
    static std::map<std::string, std::string> audioFileTypes();

private:
    void rebuildOpenRecent();
    bool projectOpen() const;

    QMenu* m_openRecentMenu = nullptr;
    QMenu* m_importMenu = nullptr;
    QAction* m_newProject = nullptr;
    QAction* m_newImage = nullptr;
    QAction* m_openProjectFolder = nullptr;
    QAction* m_close = nullptr;
    QAction* m_saveAll = nullptr;
    QAction* m_saveAllAs = nullptr;
    QAction* m_saveProject = nullptr;
    QAction* m_savePanel = nullptr;
    QAction* m_export = nullptr;
    QAction* m_importXMLTrack = nullptr;
    QAction* m_importXMLAudio = nullptr;
    QAction* m_importXMLTiming = nullptr;
    QAction* m_runPythonScript = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_importLumbrelScene = nullptr;
    QAction* m_exportLumbrelScene = nullptr;
    QAction* m_importProjectPanels = nullptr;
    QAction* m_importPanels = nullptr;
    QAction* m_importImagesAsPanels = nullptr;
    QAction* m_importImageAsLayer = nullptr;
    QAction* m_importGeometry = nullptr;
    QAction* m_importAudioClip = nullptr;
};
