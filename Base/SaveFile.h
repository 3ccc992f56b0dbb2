#pragma once
// Writes a file so that a failed save never damages the file it replaces.
//
// The bytes go to "<target>.temp" beside the target, a file made afresh
// (never one that was there, nor anything a link there leads to). commit()
// checks that every write landed, syncs the temporary file, optionally lets
// the caller read it back, then renames it over the target in one step. On
// any failure, and when the object is destroyed without a commit, the
// temporary file is removed and the target is left as it was.

#include "Base/Platform.h"

#include <functional>
#include <string>
#include <vector>

namespace G3D {

class BinaryOutput;

class SaveFile {
public:
    static constexpr const char* kTempSuffix = ".temp";

    // What a kill in the middle of a save leaves: the temporary file of each
    // kind of file the program saves into a project's folders (the project
    // file, panels and the default panel, the waste bin's restore list, the
    // local assets' images), as name patterns. Opening the project removes
    // them; a writer that saves a new kind there adds it here.
    static const std::vector<std::string>& leftoverPatterns();
    // Removes the regular files of folder whose names match a leftover
    // pattern; with below, those in every folder under it too. Links are
    // neither followed nor removed, nor is anything of another name. Returns
    // the paths removed.
    static std::vector<std::string> removeLeftovers(const std::string& folder, bool below);

    // Makes path afresh for writing: whatever non-folder entry has that name
    // (a killed save's file, a planted link, a FIFO) is removed without being
    // opened or followed, then a new file is created there with O_EXCL and
    // O_NOFOLLOW, so no byte written to it lands anywhere else. The open
    // descriptor, or -1 with the system's reason in reason ("Is a directory"
    // for a folder at the name, which is left as it is). Every writer of a
    // ".temp" file makes it here.
    static int createFresh(const std::string& path, std::string& reason);

    enum class Result {
        Saved,
        // The temporary file could not be created or a write, flush or sync failed.
        WriteFailed,
        // The validator refused the written file.
        ValidationFailed,
        // The finished file could not replace the target.
        RenameFailed,
    };

    // Makes "<target>.temp" afresh (createFresh); an empty target fails every
    // step.
    explicit SaveFile(const std::string& target);
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    ~SaveFile();

    const std::string& target() const { return m_target; }
    const std::string& tempPath() const { return m_tempPath; }
    // False once anything has failed; later writes are skipped.
    bool ok() const { return m_fd >= 0 && !m_failed; }
    int64 written() const { return m_written; }
    // The system's reason for the first failed step ("Permission denied"),
    // empty when none failed or a validator refused the file.
    const std::string& failureReason() const { return m_reason; }

    bool write(const void* bytes, int64 count);
    // The stream's bytes as they are in memory.
    bool write(const BinaryOutput& stream);

    // Finishes the file as described above. validate, when given, is called
    // with the temporary path after it is synced and before the rename.
    Result commit(const std::function<bool(const std::string& tempPath)>& validate = nullptr);

    // When finish() waits for the disk. Later leaves the finished file open
    // and unsynced, for many files to be synced at once (syncAll): one sync
    // after another costs a journal commit each, while syncs made together
    // share them. The file stays open until it is synced or dropped, so a
    // caller bounds how many it holds.
    enum class Sync { Now, Later };

    // commit() in two steps, for saves of several files that must all be
    // written before any of them replaces its target. finish() does all
    // but the rename (Saved meaning ready); replaceTarget() then syncs the
    // file when finish() left that for later, and renames. Any failure
    // discards the temporary file.
    Result finish(const std::function<bool(const std::string& tempPath)>& validate = nullptr,
                  Sync sync = Sync::Now);
    Result replaceTarget();
    // Syncs and closes a file finished with Sync::Later; Saved at once for
    // a file finished and synced already. A failure discards the file.
    Result sync();
    // sync() of each file, all at once on the threads of the parallel loop;
    // each file keeps its own result (replaceTarget reports it).
    static void syncAll(const std::vector<SaveFile*>& files);
    // Makes the names a folder holds, the renames into it among them,
    // durable. False with the system's reason when the folder cannot be
    // synced; a file system that syncs no folders counts as synced.
    static bool syncFolder(const std::string& folder, std::string& reason);

private:
    // Closes and removes the temporary file.
    void discard();
    // Records errno's text for the first failure.
    void noteFailure(int error);

    std::string m_target;
    std::string m_tempPath;
    int m_fd = -1;
    // The temporary file is ours to remove only once we created it.
    bool m_opened = false;
    bool m_failed = false;
    // finish() succeeded: the temporary file waits for its rename, still
    // open while its sync is left for later.
    bool m_finished = false;
    int64 m_written = 0;
    std::string m_reason;
};

} // namespace G3D
