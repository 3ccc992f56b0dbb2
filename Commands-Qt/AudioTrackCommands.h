#pragma once
// Undoable edits of the open project's audio tracks and clips: import a
// media file as a clip on a track, remove a clip, move a clip to another
// track, change one of its times, move a track in the list, rename a track
// or clip, enable or lock a track. Each finds the project when it runs and
// does nothing without one; each exec and undo that finds what it needs
// ends with the project notification. Times are microseconds.

#include "Commands/Command.h"

#include <memory>
#include <string>

class Clip;

enum ClipTimingType : int {
    ClipTimingTypeTimelineIn = 0,
    ClipTimingTypeClipIn = 1,
    ClipTimingTypeTimelineOut = 2,
};

// A plain command without capture steps, the base of the track and clip edits.
class AudioCommand : public Command {
public:
    void captureUndo(QWorkspaceWidget*) override {}
    void captureRedo() override {}
};

class ImportClipTrackCommand : public AudioCommand {
public:
    // An empty clip uuid lets the clip make its own; an empty library takes
    // the file name as the path.
    ImportClipTrackCommand(const std::string& library, const std::string& fileName, const std::string& trackUuid,
                           const std::string& clipUuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Import Clip File"; }

    const std::string& createdClipUuid() const { return createdClipUuid_; }

private:
    std::string library_;
    std::string fileName_;
    std::string trackUuid_;
    std::string clipUuid_;
    std::string createdClipUuid_;
};

// Keeps the removed clip alive, so undo brings back the very same object.
class RemoveClipTrackCommand : public AudioCommand {
public:
    explicit RemoveClipTrackCommand(const std::string& clipUuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Remove Clip From Track"; }

private:
    std::string clipUuid_;
    std::string trackUuid_;
    std::shared_ptr<Clip> clip_;
};

class MoveClipTrackCommand : public AudioCommand {
public:
    MoveClipTrackCommand(const std::string& clipUuid, const std::string& targetTrackUuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Change Clip's Track"; }

    // Takes the clip off its track (its uuid into source) and onto target.
    void moveClipTrack(const std::string& target, std::string& source);

private:
    std::string clipUuid_;
    std::string targetTrackUuid_;
    std::string sourceTrackUuid_;
};

class SetTimingClipCommand : public AudioCommand {
public:
    SetTimingClipCommand(const std::string& clipUuid, long long time, ClipTimingType type);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Set Clip Timing"; }

private:
    void set(long long time, bool record);

    std::string clipUuid_;
    long long time_;
    ClipTimingType type_;
    long long oldTime_ = 0;
};

class ReorderTrackCommand : public AudioCommand {
public:
    // newIndex counts positions in the list before the track is taken out.
    ReorderTrackCommand(const std::string& trackUuid, int newIndex);

    void exec() override;
    void undo() override;
    void redo() override;
    // The very text the track removal command shows.
    void label(std::string& out) override { out = "Remove Audio Track"; }

private:
    std::string trackUuid_;
    int newIndex_;
    int oldIndex_ = -1;
};

class RenameTrackCommand : public AudioCommand {
public:
    RenameTrackCommand(const std::string& trackUuid, const std::string& label);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Rename Audio Track"; }

private:
    std::string trackUuid_;
    std::string label_;
    std::string oldLabel_;
};

class RenameClipCommand : public AudioCommand {
public:
    RenameClipCommand(const std::string& clipUuid, const std::string& label);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Rename Clip"; }

private:
    std::string clipUuid_;
    std::string label_;
    std::string oldLabel_;
};

class SetEnableTrackCommand : public AudioCommand {
public:
    SetEnableTrackCommand(const std::string& trackUuid, bool enabled);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Set Enable Track"; }

private:
    std::string trackUuid_;
    bool enabled_;
    bool oldEnabled_ = false;
};

class SetLockTrackCommand : public AudioCommand {
public:
    SetLockTrackCommand(const std::string& trackUuid, bool locked);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Set Lock Track"; }

private:
    std::string trackUuid_;
    bool locked_;
    bool oldLocked_ = false;
};
