#pragma once
// The Edit XML imports of the File menu: a new project from a sequence's
// still-image track, and the audio tracks of a sequence into the open
// project. Static operations only, on the GUI thread; the sequence's panels
// are made on a progress job.

#include "UI/Dialogs/QProgressBarThread.h"
#include "UI/FinalCutPro7Utils.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

class Panel;
class Project;
class QIODevice;
class QProjectPanelManager;
class QWorkspaceWidget;
class fipImage;

class FinalCutPro7Import {
public:
    static constexpr const char* kSequenceFolderKey = "UI/FileDialogPaths/importFinalCutPro7XMLSequence";

    static constexpr const char* kTimingFolderKey = "UI/FileDialogPaths/importFinalCutPro7UtilsXMLTiming";

    static void importXMLPanelSequence(QWorkspaceWidget* workspace);
    // Not undoable; asks first.
    static void importXMLPanelTiming(QWorkspaceWidget* workspace);
    static void importXMLAudioTracks(QWorkspaceWidget* workspace);

    // Asks for an Edit XML file (its folder remembered under key) and reads
    // it; false when none was chosen, or (with a message shown) when it
    // cannot be opened or is not a well-formed document within the reader's
    // bounds; xmlError is then "XML error: " and the reason with its line
    // and column, else empty.
    static bool openEditXML(const char* key, FinalCut7XML& xml, std::string& path, QString& xmlError);
    // Reads the opened file into xml once the whole document passes the
    // reader's checks; empty, else the problem with its line and column.
    static QString readEditXML(QIODevice& file, FinalCut7XML& xml);

    // A clip's [start, end) in sequence frames. -1 marks a cut inside a
    // transition: the end then comes from the next clip (its start, or the
    // middle of the two clips), a start from position. end is never before
    // start.
    struct CutPoints {
        int64_t start = 0;
        int64_t end = 0;
    };
    static CutPoints resolveCutPoints(const FinalCut7XMLClip& clip, const FinalCut7XMLClip* next, int64_t position);
    // A frame count as a panel duration: negative counts give 0, counts
    // beyond int give its largest value.
    static int clampFrames(int64_t frames);

    // The names of the panels one import makes: short, and unique down to
    // their panel file names, however often a clip name repeats.
    class PanelNames {
    public:
        // Longest name kept from a clip, in bytes: room is left for a
        // number and for the panel file's extensions.
        static constexpr size_t kMaxBaseBytes = 120;
        // name (cut to kMaxBaseBytes on a character boundary) when no
        // panel of this import has it yet, else name + "_" + the first
        // free number from 2.
        std::string take(const std::string& name);

    private:
        bool free(const std::string& name) const;
        std::set<std::string> m_files;
        std::map<std::string, int> m_next;
    };
    // The clip name without its image extension (one of 3, then one of 4
    // characters), taken from names.
    static std::string panelName(const std::string& clipName, PanelNames& names);

    // The timing import's automatic matches (kinds 0, 2, 1, 4, in that
    // order of rules) of each clip against the project's panels.
    static void matchClips(std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips,
                           const std::map<std::string, std::shared_ptr<Panel>>& panelsByUuid,
                           const std::map<std::string, std::shared_ptr<Panel>>& panelsByName);
    // The clips in timeline order with a blank clip for every gap, their
    // cut points resolved and written back.
    static std::deque<std::shared_ptr<FinalCut7XMLClip>>
    withBlankClips(const std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips);

    // Puts the image, centred, on the panel's top layer, scaled about the
    // canvas centre by scale percent when scale reads as a number other
    // than 0.
    static void placeImage(Panel& panel, fipImage& image, const QString& scale);

    // Frames at timebase frames per second as microseconds; timebase > 0.
    // An NTSC timebase runs at timebase x 1000 / 1001 frames per second.
    static int64_t microseconds(int64_t frames, int timebase, bool ntsc = false);
};

// What the new-project dialog said, read on the GUI thread before the job.
struct SequenceImportSettings {
    std::string projectFolder;
    std::string projectFile;
    std::string panelFolder;
    std::string localAssetsFolder;
    int width = 0;
    int height = 0;
    int framesPerSecond = 0;
    float previewSize = 0.0f;
    bool previewUnits = false;
};

// The jobs of the imports: the project and the views are the GUI thread's,
// so every call on them is handed over there and waited for.
class QFinalCut7XMLImportProgressBarThread : public QProgressBarThread {
    Q_OBJECT
public:
    explicit QFinalCut7XMLImportProgressBarThread(QWorkspaceWidget* workspace);

signals:
    // Answered on the GUI thread (blocking); the sender holds a permit of
    // the workspace's mainThreadSemaphore, which the slot gives back.
    void generatePanelPreview(std::shared_ptr<Panel>* panel);

protected:
    // Runs work on the GUI thread and waits for it (the workspace's
    // runOnMainThread, under the same semaphore).
    void onMainThread(const std::function<void()>& work);
    void requestPanelPreview(std::shared_ptr<Panel>& panel);
    // Reports a refused folder and answers false.
    bool folderAllowed(const std::string& folder);
    // The report of a refused folder; empty when it may be written.
    static std::string folderRefusal(const std::string& folder);

    QWorkspaceWidget* m_workspace = nullptr;
};

class QImportFinalCut7XMLSequenceProgressBarThread : public QFinalCut7XMLImportProgressBarThread {
    Q_OBJECT
public:
    QImportFinalCut7XMLSequenceProgressBarThread(QWorkspaceWidget* workspace, int track, FinalCut7XML* xml,
                                                 const SequenceImportSettings& settings,
                                                 const std::deque<std::string>& folders);

    void exec() override;

private:
    // Gives the open project the dialog's settings and saves it; false
    // (with the reason) when the job ends there.
    bool setUpProject(bool validate, Project*& project, QProjectPanelManager*& manager);
    // The panels' batches of one run (FinalCutPro7SequenceStages.h).
    class Run;

    int m_track = -1;
    FinalCut7XML* m_xml = nullptr;
    SequenceImportSettings m_settings;
    std::deque<std::string> m_folders;
};

// Rebuilds the open project's panel order from the clips of an edit (the
// caller has emptied it): matched panels are renamed and re-used, a panel
// taken twice is duplicated, clip images become new panels, the rest blank
// panels; every panel takes its clip's length. Files renamed or made are
// written under ".temp" names that the caller moves into place.
class QImportFinalCut7XMLTimingProgressBarThread : public QFinalCut7XMLImportProgressBarThread {
    Q_OBJECT
public:
    QImportFinalCut7XMLTimingProgressBarThread(QWorkspaceWidget* workspace,
                                               std::deque<std::shared_ptr<FinalCut7XMLClip>>* clips,
                                               std::map<std::string, std::shared_ptr<Panel>>* panelsByUuid,
                                               std::map<std::shared_ptr<Panel>, bool>* usedPanels,
                                               std::deque<std::shared_ptr<Panel>>* temporaryPanels,
                                               std::deque<std::string>* folders);

    void exec() override;

private:
    std::deque<std::shared_ptr<FinalCut7XMLClip>>* m_clips = nullptr;
    std::map<std::string, std::shared_ptr<Panel>>* m_panelsByUuid = nullptr;
    std::map<std::shared_ptr<Panel>, bool>* m_usedPanels = nullptr;
    std::deque<std::shared_ptr<Panel>>* m_temporaryPanels = nullptr;
    std::deque<std::string>* m_folders = nullptr;
};
