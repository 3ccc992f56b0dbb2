#pragma once
// The export job: makes the export folder and writes each kind the user
// ticked, in a fixed order (images, movie, project XML, Edit XML, 3D scene,
// PDF, project copy). A kind that fails adds its lines to the error text
// and clears the success flag; the later kinds still run.
//
// It runs on its own thread and reads only its copy of the settings, made
// on the GUI thread when the dialog was accepted. Panels are loaded and
// unloaded through the project's panel manager; the project itself is only
// read.

#include "App/Export/ModelExportBase.h"
#include "Core/ProjectSettings.h"
#include "UI/Dialogs/QProgressBarThread.h"
#include "UI/ExportSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Panel;
class Project;
class ProjectPanelManager;
class QWorkspaceWidget;

class QExportProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    // The three image kinds of one panel, in the order they are written.
    enum class ImageKind { Full, CanvasOnly, StageOnly };

    static constexpr const char* kCouldNotWrite = "Could not write files to disk!";
    static constexpr const char* kOverlaysLayerName = "Overlays & Guides Layer";
    // One file name as the file system takes it, with room for the ".temp"
    // it is first written under.
    static constexpr size_t kMaxFileNameBytes = 255 - 5;

    // The project and its panel manager are the application's at the time
    // the job is made; both must outlive the job.
    QExportProgressBarThread(QWorkspaceWidget* workspace, const ExportSettings& settings);
    ~QExportProgressBarThread() override;

    void exec() override;

    void exportImages();
    void exportVideo();
    void exportProjectXML();
    void exportFinalCutProXML();
    void export3DScene();
    void exportPDF();
    void exportProject();

    // The panels to export, by uuid (map) or in project order (vector).
    void getExportPanels(std::map<std::string, bool>& panels) const;
    void getExportPanels(std::vector<std::string>& panels) const;

    // The file name (without folder) of one panel's image: "%03d-" of the
    // 1-based position when asked, the prefix, the panel's legal name, the
    // kind's ending, the suffix, "." and the extension. The panel's name is
    // shortened so that the whole name fits kMaxFileNameBytes; empty when
    // even an empty panel name would not fit.
    static std::string imageFileName(const ExportSettings& settings, int position, const std::string& panelName,
                                     ImageKind kind, const std::string& extension);

    // The Edit XML's link from each exported panel's uuid to the name of the
    // image the image export writes for it with the same options, extension
    // included, so that every clip finds the file that was written.
    void editXMLImageNames(std::map<std::string, std::string>& names) const;
    // The kind of image the edit links: the full image, unless the image
    // export writes only canvas-only or stage-only ones.
    static ImageKind editXMLImageKind(const ExportSettings& settings);
    // The timing the edit's clips take: custom with the audio tracks or
    // when asked for, fixed otherwise.
    static ProjectPlaybackType editXMLTiming(const ExportSettings& settings);

    // Copies the folder source into target, folders first, then files.
    // Symbolic links are skipped (a copy never leaves the source tree), so
    // are hidden entries and the folders excluded (an export folder or the
    // copy itself inside the project folder). A file of the same name in
    // the target is replaced, a link at a target name is replaced by the
    // file or folder, and files of the target the source does not have are
    // left alone. False when a folder or file could not be written, with a
    // line each in errors.
    static bool copyPath(const QString& source, const QString& target, const QStringList& excluded,
                         std::string& errors);

    QWorkspaceWidget* workspace() const { return m_workspace; }
    const ExportSettings& settings() const { return m_settings; }
    Project* project() const { return m_project; }
    // The folder the files go into, made by exec().
    const std::string& exportFolder() const { return m_exportFolder; }

private:
    // A panel the image export writes, with its position in the project.
    struct KeptPanel {
        std::shared_ptr<Panel> panel;
        int position = 0;
    };
    // The panels to export in project order, without those of no duration
    // when they are skipped: lasting no frames as the project plays, nor in
    // the edit when an edit of the panels is written.
    std::vector<KeptPanel> imagePanels() const;
    // Makes the export folder when it is missing; false with the folder
    // that failed and the system's reason when it is not there to write in.
    bool prepareExportFolder(std::string& folder, std::string& reason) const;
    void fail(const std::string& line);
    // Loads the panel's canvas unless it is loaded, in flight (then it
    // waits) or has failed; true when it is there.
    bool waitForCanvas(const std::shared_ptr<Panel>& panel);
    // Unloads a panel the export loaded, unless it has changes or is current.
    void releasePanel(const std::shared_ptr<Panel>& panel);
    void writeRasterImage(std::shared_ptr<Panel>& panel, ImageKind kind, const std::string& path);
    void writePSD(std::shared_ptr<Panel>& panel, ImageKind kind, const std::string& path);

    QWorkspaceWidget* m_workspace = nullptr;
    ExportSettings m_settings;
    Project* m_project = nullptr;
    ProjectPanelManager* m_manager = nullptr;
    std::string m_exportFolder;
    // Read once on the GUI thread; the current panel does not change while
    // the modal progress sheet is up.
    std::string m_currentPanelUuid;
};
