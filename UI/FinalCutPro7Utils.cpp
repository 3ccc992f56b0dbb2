/*
 * Puts an Edit XML import's questions to the user, looks for the clips' media on disk and dumps
 * the parsed model to the log. Message boxes and the track dialog go through the current workspace
 * when there is one, and run modally otherwise. getFinalCut7XMLData fills the model first; the
 * track and media helpers then work on tracks and clips of that form. The list of search folders
 * ties the media helpers together: getMediaPaths appends the user's choices to the caller's list,
 * and findMedia searches that same list in order, so a later lookup needs the extended list to
 * find the same files.
 */
#include "UI/FinalCutPro7Utils.h"

#include "App/App/FileAccessUtils.h"
#include "Base/FileSystem.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"
#include "UI/QXmlStreamReaderPlus.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStringEncoder>
#include <QThread>

#include <algorithm>

namespace {

// Read as the folder dialog's starting point and written back after each choice, both in
// getMediaPaths.
constexpr const char* kClipMediaKey = "UI/FileDialogPaths/importFinalCutPro7XMLSequenceClipMedia";

// Through the workspace, which tests answer, or modally.
QAbstractButton* runEditXMLBox(QMessageBox& box) {
    if (QWorkspaceWidget* workspace = currentWorkspace())
        return workspace->runMessageBox(box);
    box.exec();
    return box.clickedButton();
}

int runEditXMLDialog(QDialog& dialog) {
    if (QWorkspaceWidget* workspace = currentWorkspace())
        return workspace->runDialog(dialog);
    return dialog.exec();
}

bool askOtherVersion() {
    // The file is read on a job's thread; the question is the interface's.
    QWorkspaceWidget* workspace = currentWorkspace();
    // Off the main thread the function hands itself to the main thread, where this test fails and
    // the box below is shown. The answer comes back through a captured reference, so this relies
    // on runOnMainThread returning only after the call has run.
    if (workspace && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        bool answer = false;
        workspace->runOnMainThread([&answer] { answer = askOtherVersion(); });
        return answer;
    }
    QMessageBox box(QMessageBox::Information, QString(),
                    QObject::tr("Selected file is not a genuine 'Final Cut Pro 7 XML' File.\nCompatibility may vary, "
                                "see documentation for more infomation."),
                    QMessageBox::Yes | QMessageBox::No);
    box.setInformativeText(QObject::tr("Are you sure you wish to continue?"));
    box.setDefaultButton(QMessageBox::Yes);
    // Anything but the Yes button, a null button included, counts as a refusal.
    return runEditXMLBox(box) == box.button(QMessageBox::Yes);
}

const char* flag(bool value) { return value ? "1" : "0"; }

// A value as UTF-8, cut after its first kDumpValueChars characters (never
// inside a surrogate pair), with its length when it was cut.
struct DumpText {
    // Refers to the caller's string without owning it, so a DumpText must not outlive that string;
    // the dump builds each one inside the statement that prints it.
    const QString& value;
};

std::ostream& operator<<(std::ostream& log, DumpText text) {
    // A value of 200 characters is written as its first 120 and then "... (200 characters)". If
    // the 120th is the first half of a surrogate pair, 119 are written instead.
    qsizetype shown = std::min(text.value.size(), FinalCutPro7Utils::kDumpValueChars);
    if (shown < text.value.size() && shown > 0 && text.value.at(shown - 1).isHighSurrogate())
        --shown;
    const QByteArray bytes = QStringView(text.value).left(shown).toUtf8();
    // Written by length, so a null character inside the value does not end it early.
    log.write(bytes.constData(), std::streamsize(bytes.size()));
    if (shown < text.value.size())
        log << "... (" << text.value.size() << " characters)";
    return log;
}

// The line that counts what a list leaves out of the dump.
void dumpLeftOut(std::ostream& log, size_t count, const char* what) {
    // Expects the full count, not the number printed: 13 tracks give "... 3 more tracks of 13",
    // while 10 or fewer give no line.
    if (count > FinalCutPro7Utils::kDumpEntries)
        log << "... " << count - FinalCutPro7Utils::kDumpEntries << " more " << what << " of " << count << "\n";
}

} // namespace

void FinalCutPro7Utils::getFinalCut7XMLData(QXmlStreamReaderPlus& reader, FinalCut7XML& xml) {
    // The scan calls askOtherVersion itself, and only for a root of another version in a document
    // that has read without error.
    readFinalCut7XMLData(reader, xml, askOtherVersion);
}

void FinalCutPro7Utils::printFinalCut7XMLData(const FinalCut7XML& xml) {
    std::ostream& log = logStream();
    const std::string rule(24, '-');
    log << "Project:\n";
    if (xml.project) {
        const FinalCut7XMLProject& p = *xml.project;
        for (const QString* value : {&p.id, &p.name, &p.uuid, &p.timebase, &p.width, &p.height})
            log << DumpText{*value} << "\n";
    }
    log << "Tracks:\n";
    size_t tracks = 0;
    for (const auto& track : xml.tracks) {
        // Null tracks are not counted. Past the bound the loop goes on without printing, because
        // dumpLeftOut needs the total.
        if (!track || ++tracks > kDumpEntries)
            continue;
        log << "enable       " << flag(track->enable) << "\n";
        log << "locked       " << flag(track->locked) << "\n";
        log << "type         " << track->type << "\n";
        for (size_t i = 0; i < std::min(track->clipUuids.size(), kDumpEntries); ++i)
            log << i << "    " << DumpText{track->clipUuids[i]} << "\n";
        dumpLeftOut(log, track->clipUuids.size(), "clip uuids");
        log << rule << "\n";
    }
    dumpLeftOut(log, tracks, "tracks");
    log << "Clips:\n";
    size_t clips = 0;
    // The map is ordered by uuid, so the clips printed are the first by uuid and not the first on
    // the timeline.
    for (const auto& [uuid, clip] : xml.clips) {
        if (!clip || ++clips > kDumpEntries)
            continue;
        log << "name       " << DumpText{clip->name} << "\n";
        log << "timeStart  " << DumpText{clip->timeStart} << "\n";
        log << "timeEnd    " << DumpText{clip->timeEnd} << "\n";
        log << "clipIn     " << DumpText{clip->clipIn} << "\n";
        log << "clipOut    " << DumpText{clip->clipOut} << "\n";
        log << "duration   " << DumpText{clip->duration} << "\n";
        log << "stillframe " << DumpText{clip->stillframe} << "\n";
        log << "pathurl    " << DumpText{clip->pathurl} << "\n";
        log << "uuid       " << DumpText{clip->uuid} << "\n";
        log << "scale      " << DumpText{clip->scale} << "\n";
        log << rule << "\n";
    }
    dumpLeftOut(log, clips, "clips");
}

// Both output arguments are overwritten. The returned items and positions run in parallel: a video
// track of 5 clips, an audio track and an empty video track give "Track 1 - 5 clips" and "Track 3
// - EMPTY", positions 0 and 2, and a largest count of 5.
QStringList FinalCutPro7Utils::trackItems(const std::deque<std::shared_ptr<FinalCut7XMLTrack>>& tracks,
                                          std::deque<int>& positions, int& largestClipCount) {
    QStringList items;
    positions.clear();
    largestClipCount = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const auto& track = tracks[i];
        if (!track || track->type != 1)
            continue;
        // Counted over all tracks, audio included, so no two items share a number; selectTrack
        // relies on that to find the chosen row by its text.
        const int n = int(i) + 1;
        const int count = int(track->clipUuids.size());
        largestClipCount = std::max(largestClipCount, count);
        items << (count > 0 ? QObject::tr("Track %1 - %2 clips").arg(n).arg(count)
                            : QObject::tr("Track %1 - EMPTY").arg(n));
        positions.push_back(int(i));
    }
    return items;
}

int FinalCutPro7Utils::selectTrack(const std::deque<std::shared_ptr<FinalCut7XMLTrack>>& tracks) {
    std::deque<int> positions;
    int largest = 0;
    const QStringList items = trackItems(tracks, positions, largest);
    QInputDialog dialog;
    dialog.setWindowTitle(QObject::tr("Select Track To Import:"));
    dialog.setLabelText(QObject::tr("Select Track To Import:"));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // The fullest video track is offered first (the first of equals).
    qsizetype fullest = 0;
    // Rows index positions, and positions index tracks. With no video track the loop does not run,
    // so positions[0] is never read.
    for (qsizetype row = 1; row < qsizetype(positions.size()); ++row)
        if (tracks[size_t(positions[size_t(row)])]->clipUuids.size() >
            tracks[size_t(positions[size_t(fullest)])]->clipUuids.size())
            fullest = row;
    if (!items.isEmpty())
        dialog.setTextValue(items.value(fullest));
    // The dialog is shown even when no video track holds a clip, but accepting it then still gives
    // -1. When some track has clips, an empty one can be chosen and its position is returned.
    if (runEditXMLDialog(dialog) != QDialog::Accepted || largest == 0)
        return -1;
    // The dialog gives back text, not a row, so the text is looked up among the items and the row
    // mapped to a track: "Track 3 - EMPTY" in row 1 above gives positions[1], which is 2.
    const int row = int(items.indexOf(dialog.textValue()));
    if (row < 0 || dialog.textValue().isEmpty())
        return -1;
    return positions[size_t(row)];
}

std::string FinalCutPro7Utils::findMedia(const std::deque<std::string>& folders, const QString& pathurl) {
    // The file where the edit says it is comes first: opening the media an
    // edit names is the import's job.
    const std::string given = pathurl.toStdString();
    // Only an absolute path is tried as written; for a relative one just the file name is used, in
    // the folders below.
    if (!given.empty() && given.front() == '/' && G3D::FileSystem::isFile(given))
        return given;
    const std::string name = G3D::FilePath::baseExt(pathurl.toStdString());
    if (!G3D::FilePath::isSingleName(name))
        return std::string();
    // Earlier folders win when several hold the name, so a folder appended later does not change
    // where an already found file resolves.
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + name;
        if (G3D::FileSystem::exists(path))
            return path;
    }
    return std::string();
}

// True does not mean that every file was found: skipped clips stay missing. Folders added before a
// cancel remain in the caller's list.
bool FinalCutPro7Utils::getMediaPaths(const std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips,
                                      std::deque<std::string>& folders) {
    // The missing files of the whole list change only when a folder is
    // added: counted again then, not for every question of a long list.
    // A clip without a media file name (a nested sequence, a generator)
    // names nothing to look for: it is never asked about, and the import
    // reports it as an image not found.
    auto named = [](const FinalCut7XMLClip& clip) {
        return !G3D::FilePath::baseExt(clip.pathurl.toStdString()).empty();
    };
    // -1 means not counted yet; the count is made when a box first needs it and kept until a
    // folder is added.
    int counted = -1;
    auto missing = [&]() {
        if (counted < 0) {
            counted = 0;
            // Counts clips rather than distinct files: two clips naming the same missing file add
            // 2.
            for (const auto& clip : clips)
                if (clip && named(*clip) && findMedia(folders, clip->pathurl).empty())
                    ++counted;
        }
        return counted;
    };
    for (const auto& clip : clips) {
        if (!clip || !named(*clip))
            continue;
        const QString name = QString::fromStdString(G3D::FilePath::baseExt(clip->pathurl.toStdString()));
        // Each pass either leaves the loop or adds a folder and looks again, so the user is asked
        // about the same clip until a folder holds its file or the clip is given up.
        while (findMedia(folders, clip->pathurl).empty()) {
            QMessageBox box(QMessageBox::Warning, QString(),
                            QObject::tr("Source Image file \"") + name + QObject::tr("\" could not be found."));
            QPushButton* add = box.addButton(QObject::tr("Add Location..."), QMessageBox::YesRole);
            // Skip and Skip All share a role, so the answer is told apart by comparing button
            // pointers.
            QPushButton* skip = box.addButton(QObject::tr("Skip"), QMessageBox::NoRole);
            QPushButton* skipAll = box.addButton(QObject::tr("Skip All"), QMessageBox::NoRole);
            QPushButton* cancel = box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
            box.setDefaultButton(add);
            box.setInformativeText(QString::number(missing()) + QObject::tr(" Missing files remaining."));
            QAbstractButton* answer = runEditXMLBox(box);
            // A box closed without a button counts as Cancel.
            if (answer == cancel || answer == nullptr)
                return false;
            if (answer == skipAll)
                return true;
            // Leaves only the inner loop: the next clip is still checked, and is asked about even
            // if it names the same file.
            if (answer == skip)
                break;
            QSettings settings;
            const QString fallback = g_customApplication ? g_customApplication->defaultDocumentFilePath() : QString();
            const std::string start = settings.value(kClipMediaKey, fallback).toString().toStdString();
            FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
            std::string chosen;
            const std::string title =
                (QObject::tr("Select Directory containing Clip media \"") + name + QObject::tr("\".")).toStdString();
            // With no file access, or a folder dialog that is declined, the clip is treated as
            // skipped and the import goes on.
            if (!access || !access->openFolder(start, chosen, title, false))
                break;
            if (QWorkspaceWidget* workspace = currentWorkspace()) {
                // Pending events are handled with the command lock paused; the lock is resumed
                // only if this call was the one that paused it.
                const bool paused = workspace->commandLock.pauseLock();
                QCoreApplication::processEvents();
                if (paused)
                    workspace->commandLock.continueLock();
            }
            if (chosen.empty())
                break;
            // findMedia puts its own "/" between folder and name.
            chosen = G3D::FilePath::removeTrailingSlash(chosen);
            settings.setValue(kClipMediaKey, QString::fromStdString(chosen));
            folders.push_back(chosen);
            // The new folder may hold files of other clips too, so the next box must count afresh.
            counted = -1;
        }
    }
    return true;
}

bool FinalCutPro7Utils::getLocalAssetPath(const std::string& folder, const std::string& path, std::string& name) {
    const QString file = QString::fromStdString(G3D::FilePath::baseExt(path));
    if (file.isEmpty())
        return false;
    // The file name acts as a wildcard pattern, and without QDir::CaseSensitive it matches in any
    // case: "SHOT.PNG" finds "shot.png". The list is unsorted, so among several matches the one
    // taken depends on the directory's own order.
    const QStringList entries = QDir(QString::fromStdString(folder)).entryList({file}, QDir::Files, QDir::Unsorted);
    // A folder that does not exist also gives an empty list; name is left untouched on failure.
    if (entries.isEmpty())
        return false;
    name = entries.front().toStdString();
    return true;
}
