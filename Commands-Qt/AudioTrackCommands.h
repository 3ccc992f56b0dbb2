#pragma once
// Undoable edits of the open project's audio tracks and clips: import a
// media file as a clip on a track, remove a clip, move a clip to another
// track, change one of its times, move a track in the list, rename a track
// or clip, enable or lock a track. Each finds the project when it runs and
// does nothing without one; each exec and undo that finds what it needs
// ends with the project notification. Times are microseconds. Also: add and
// remove a track, duplicate a clip, set a clip's volume, enabled state or
// media reference, and select a clip on its track.

#include "Commands/Command.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Clip;
class Project;
class Track;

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

// An edit of one value of a track or clip (Target): exec records the present
// value and sets the new one, undo sets the recorded value back, each only
// when the track or clip exists and then notifying; redo runs exec again.
template <class Target, class Value>
class AudioValueCommand : public AudioCommand {
public:
    void exec() override;
    void undo() override;
    void redo() override;

protected:
    // redoNotifiesAgain: redo sends the project notification once more after
    // exec's (the clip palette's edits).
    AudioValueCommand(const std::string& uuid, Value newValue, Value oldValue, bool redoNotifiesAgain);

    virtual Value value(const Target& target) const = 0;
    virtual void setValue(Target& target, const Value& value) const = 0;

    std::string uuid_;
    Value newValue_;
    Value oldValue_;

private:
    bool redoNotifiesAgain_;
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

class RenameTrackCommand : public AudioValueCommand<Track, std::string> {
public:
    RenameTrackCommand(const std::string& trackUuid, const std::string& label);
    void label(std::string& out) override { out = "Rename Audio Track"; }

protected:
    std::string value(const Track& track) const override;
    void setValue(Track& track, const std::string& label) const override;
};

class RenameClipCommand : public AudioValueCommand<Clip, std::string> {
public:
    RenameClipCommand(const std::string& clipUuid, const std::string& label);
    void label(std::string& out) override { out = "Rename Clip"; }

protected:
    std::string value(const Clip& clip) const override;
    void setValue(Clip& clip, const std::string& label) const override;
};

class SetEnableTrackCommand : public AudioValueCommand<Track, bool> {
public:
    SetEnableTrackCommand(const std::string& trackUuid, bool enabled);
    void label(std::string& out) override { out = "Set Enable Track"; }

protected:
    bool value(const Track& track) const override;
    void setValue(Track& track, const bool& enabled) const override;
};

class SetLockTrackCommand : public AudioValueCommand<Track, bool> {
public:
    SetLockTrackCommand(const std::string& trackUuid, bool locked);
    void label(std::string& out) override { out = "Set Lock Track"; }

protected:
    bool value(const Track& track) const override;
    void setValue(Track& track, const bool& locked) const override;
};

// Appends a new track. Redo puts the very same track back, so that later
// steps of the history that name it by uuid (a clip imported onto it) still
// find it.
class AddTrackCommand : public AudioCommand {
public:
    explicit AddTrackCommand(const std::string& trackLabel);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Add Audio Track"; }

    // Empty until exec and after undo.
    const std::string& trackUuid() const { return trackUuid_; }

private:
    std::string trackLabel_;
    std::string trackUuid_;
    std::shared_ptr<Track> track_;
};

// Keeps the removed track, with its clip list, until undo puts it back at
// its old position.
class RemoveTrackCommand : public AudioCommand {
public:
    explicit RemoveTrackCommand(const std::string& trackUuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Remove Audio Track"; }

private:
    std::string trackUuid_;
    int removedIndex_ = -1;
    std::shared_ptr<Track> removedTrack_;
};

// A copy of a clip lying exactly over it, appended to a track. Callers that
// go on to move or trim the copy in the same step pass its uuid, so that
// redo recreates it under that uuid.
class DuplicateClipTrackCommand : public AudioCommand {
public:
    DuplicateClipTrackCommand(const std::string& clipUuid, const std::string& trackUuid,
                              const std::string& newClipUuid);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Duplicate Clip"; }

    const std::string& createdClipUuid() const { return createdClipUuid_; }

private:
    std::string clipUuid_;
    std::string trackUuid_;
    std::string newClipUuid_;
    std::string createdClipUuid_;
};

// The Clip Information palette's edits of a clip: redo runs exec, then
// sends the project notification once more.
class ClipPaletteCommand : public AudioCommand {
public:
    void redo() override;
};

class SetVolumeClipCommand : public ClipPaletteCommand {
public:
    SetVolumeClipCommand(const std::string& clipUuid, float newVolume);

    void exec() override;
    // The recorded volume goes back to 1 after undo, clip or not.
    void undo() override;
    void label(std::string& out) override { out = "Set Volume Clip"; }

private:
    std::string clipUuid_;
    float newVolume_;
    float previousVolume_ = 1.0f;
};

class SetEnableClipCommand : public ClipPaletteCommand {
public:
    SetEnableClipCommand(const std::string& clipUuid, bool newEnabled);

    void exec() override;
    void undo() override;
    void label(std::string& out) override { out = "Set Enable Clip"; }

private:
    std::string clipUuid_;
    bool newEnabled_;
    bool previousEnabled_ = true;
};

// Points a clip at another media file and loads it (or reuses the audio the
// project already holds for that file). A missing file leaves the clip's
// duration as it was.
class SetReferenceClipCommand : public ClipPaletteCommand {
public:
    SetReferenceClipCommand(const std::string& clipUuid, const std::string& newLibrary,
                            const std::string& newFileName);

    void exec() override;
    void undo() override;
    void label(std::string& out) override { out = "Set Clip Reference"; }

private:
    std::string clipUuid_;
    std::string newLibrary_;
    std::string newFileName_;
    std::string previousLibrary_;
    std::string previousFileName_;
    // Undo puts it back also when the old file is gone and cannot give it.
    long long previousDuration_ = 0;
};

// Adds a clip to its track's selection, optionally clearing that track's and
// the other tracks' selections first. Undo clears them again as exec did and
// puts back only the first clip the track had selected before: selections
// exec cleared are not brought back whole.
class SelectClipCommand : public AudioCommand {
public:
    SelectClipCommand(const std::string& clipUuid, const std::string& trackUuid, bool deselectOtherTracks,
                      bool deselectTrack);

    void exec() override;
    void undo() override;
    void redo() override;
    void label(std::string& out) override { out = "Select Clip Track"; }

private:
    void clearOtherSelections(Project& project) const;

    std::string clipUuid_;
    std::string trackUuid_;
    bool deselectOtherTracks_;
    bool deselectTrack_;
    std::string previousClipUuid_;
};
