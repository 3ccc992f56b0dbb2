/*
 * Carries out edits of the open project's tracks and clips, each as a command with exec, undo and
 * redo. Commands name tracks and clips by uuid and look them up again on each run, so a target
 * that has gone turns the step into nothing or into a partial edit instead of a dangling pointer.
 * exec records what undo will need before it changes anything, and redo runs exec again, so the
 * record is taken afresh each time. Edits of one value go through onTarget, which finds, edits and
 * notifies; edits of the track and clip lists do these steps themselves and notify last.
 */
#include "Commands-Qt/AudioTrackCommands.h"

#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "Core/Track.h"
#include "UI/ClipDataOpening.h"
#include "UI/CurrentApplication.h"
#include "UI/QCustomApplication.h"

#include <algorithm>

namespace {

void notifyProject()
{
    g_customApplication->updateUI_projectChanged();
}

// The unnamed pointer is never read. Its type alone picks the overload, so onTarget can pass a
// null const Target* and reach the track lookup or the clip lookup.
std::shared_ptr<Track> find(Project& project, const std::string& uuid, const Track*)
{
    return project.track(uuid);
}

std::shared_ptr<Clip> find(Project& project, const std::string& uuid, const Clip*)
{
    return project.clip(uuid);
}

// Runs edit on the track or clip (Target) of that uuid and notifies; nothing
// when there is no project or no such track or clip.
template <class Target, class Edit>
void onTarget(const std::string& uuid, Edit edit)
{
    Project* project = openProject();
    // No project and an unknown uuid both end as a null target, so one test covers them. The
    // shared_ptr keeps the target alive while edit runs.
    std::shared_ptr<Target> target = project ? find(*project, uuid, static_cast<const Target*>(nullptr)) : nullptr;
    if (!target)
        return;
    edit(*target);
    notifyProject();
}

// Goes over every track because its caller knows the clip but not the track that lists it. Tracks
// list clips by uuid, hence the project argument.
void reorderClipsOfAllTracks(Project& project)
{
    for (const auto& track : project.tracks())
        if (track)
            track->updateClipOrder(&project);
}

} // namespace

// oldValue only fills the field until exec overwrites it with the value found on the target.
template <class Target, class Value>
AudioValueCommand<Target, Value>::AudioValueCommand(const std::string& uuid, Value newValue, Value oldValue,
                                                    bool redoNotifiesAgain)
    : uuid_(uuid), newValue_(std::move(newValue)), oldValue_(std::move(oldValue)),
      redoNotifiesAgain_(redoNotifiesAgain)
{
}

template <class Target, class Value>
void AudioValueCommand<Target, Value>::exec()
{
    // The present value has to be read before the new one is set, or undo would put back the new
    // value. When the target is missing the lambda does not run and oldValue_ keeps what it had.
    onTarget<Target>(uuid_, [this](Target& target) {
        oldValue_ = value(target);
        setValue(target, newValue_);
    });
}

template <class Target, class Value>
void AudioValueCommand<Target, Value>::undo()
{
    onTarget<Target>(uuid_, [this](Target& target) { setValue(target, oldValue_); });
}

template <class Target, class Value>
void AudioValueCommand<Target, Value>::redo()
{
    exec();
    // Asks only for an open project, not for the target, so this extra notification goes out even
    // when exec found nothing to edit.
    if (redoNotifiesAgain_ && openProject())
        notifyProject();
}

// The member bodies live in this source file, so other files can link only against the
// combinations instantiated here. A command on another pair, such as a clip and a bool, needs its
// own line.
template class AudioValueCommand<Track, std::string>;
template class AudioValueCommand<Track, bool>;
template class AudioValueCommand<Clip, std::string>;

ImportClipTrackCommand::ImportClipTrackCommand(const std::string& library, const std::string& fileName,
                                               const std::string& trackUuid, const std::string& clipUuid)
    : library_(library), fileName_(fileName), trackUuid_(trackUuid), clipUuid_(clipUuid)
{
}

void ImportClipTrackCommand::exec()
{
    Project* project = openProject();
    if (!project)
        return;
    auto clip = std::make_shared<Clip>(library_, fileName_);
    // A uuid given by the caller makes each redo recreate the clip under that same uuid. Without
    // one, every exec keeps the uuid the new Clip came with, and createdClipUuid_ follows it.
    if (!clipUuid_.empty())
        clip->setUuid(clipUuid_);
    createdClipUuid_ = clip->uuid();
    std::string folder;
    std::string path;
    g_customApplication->getAssetFilePath(library_, fileName_, folder, path);
    clip->setFullFilepath(path);
    // The media opens off the interface thread; the clip takes the audio's
    // length once it is known.
    std::shared_ptr<ClipData> data = ClipDataOpening::forProject(*project, path);
    // Without data the clip starts with a duration of 1 as a placeholder.
    clip->setDuration(data ? data->duration() : 1);
    project->addClip(clip);
    // The call names the clip by uuid, so the clip is added to the project first.
    ClipDataOpening::takeDuration(*project, clip->uuid(), data, false);
    // When the track no longer exists the clip still joins the project, only on no track; undo
    // removes it from there all the same.
    if (std::shared_ptr<Track> track = project->track(trackUuid_))
        track->addClip(clip->uuid());
    notifyProject();
}

void ImportClipTrackCommand::undo()
{
    Project* project = openProject();
    if (!project)
        return;
    // Takes the uuid off the track before the clip leaves the project, so the track does not list
    // a clip that is no longer there.
    if (std::shared_ptr<Track> track = project->track(trackUuid_))
        track->removeClip(createdClipUuid_);
    project->removeClip(createdClipUuid_);
    notifyProject();
}

void ImportClipTrackCommand::redo()
{
    // Builds a new Clip from the library and file name; the object that undo took out is not
    // reused.
    exec();
}

RemoveClipTrackCommand::RemoveClipTrackCommand(const std::string& clipUuid) : clipUuid_(clipUuid) {}

void RemoveClipTrackCommand::exec()
{
    Project* project = openProject();
    if (!project)
        return;
    // Stops at the first track that lists the clip. If none does, trackUuid_ is not written and
    // the clip is only taken out of the project.
    for (const auto& track : project->tracks()) {
        if (!track)
            continue;
        const auto& clips = track->clips();
        if (std::find(clips.begin(), clips.end(), clipUuid_) == clips.end())
            continue;
        trackUuid_ = track->uuid();
        track->removeClip(clipUuid_);
        track->updateClipOrder(project);
        break;
    }
    // Has to come before removeClip: afterwards the project can no longer hand the clip out, and
    // clip_ is what keeps it alive for undo.
    clip_ = project->clip(clipUuid_);
    project->removeClip(clipUuid_);
    notifyProject();
}

void RemoveClipTrackCommand::undo()
{
    Project* project = openProject();
    if (!project)
        return;
    // The clip returns to the project before its uuid returns to the track, so that the project
    // already holds it when updateClipOrder runs.
    if (clip_)
        project->addClip(clip_);
    if (std::shared_ptr<Track> track = project->track(trackUuid_)) {
        track->addClip(clipUuid_);
        track->updateClipOrder(project);
    }
    // exec writes trackUuid_ only when it finds the clip on a track, so a value left here could
    // send the clip to an old track at a later undo.
    trackUuid_.clear();
    clip_.reset();
    notifyProject();
}

void RemoveClipTrackCommand::redo()
{
    exec();
}

MoveClipTrackCommand::MoveClipTrackCommand(const std::string& clipUuid, const std::string& targetTrackUuid)
    : clipUuid_(clipUuid), targetTrackUuid_(targetTrackUuid)
{
}

// Serves both directions: exec passes the new track as target, undo the recorded one. source is
// written only when some track lists the clip.
void MoveClipTrackCommand::moveClipTrack(const std::string& target, std::string& source)
{
    Project* project = openProject();
    // A uuid without a clip behind it must not be put on a track, so the clip is checked before
    // any track is touched.
    if (!project || !project->clip(clipUuid_))
        return;
    for (const auto& track : project->tracks()) {
        if (!track)
            continue;
        const auto& clips = track->clips();
        if (std::find(clips.begin(), clips.end(), clipUuid_) == clips.end())
            continue;
        source = track->uuid();
        logStream() << " " << source << "\n";
        track->removeClip(clipUuid_);
        track->updateClipOrder(project);
        break;
    }
    if (std::shared_ptr<Track> track = project->track(target)) {
        track->addClip(clipUuid_);
        track->updateClipOrder(project);
    }
    notifyProject();
}

void MoveClipTrackCommand::exec()
{
    moveClipTrack(targetTrackUuid_, sourceTrackUuid_);
}

void MoveClipTrackCommand::undo()
{
    // target is a reference, so passing sourceTrackUuid_ for both arguments would overwrite the
    // target halfway through. After a move from A to B, undo would read B as the source, then look
    // up B as the target and leave the clip there. The scratch string also keeps A on record.
    std::string scratch;
    moveClipTrack(sourceTrackUuid_, scratch);
}

void MoveClipTrackCommand::redo()
{
    exec();
}

SetTimingClipCommand::SetTimingClipCommand(const std::string& clipUuid, long long time, ClipTimingType type)
    : clipUuid_(clipUuid), time_(time), type_(type)
{
}

// record is true from exec and false from undo. If undo recorded too, it would replace oldTime_
// with the very time it is taking back.
void SetTimingClipCommand::set(long long time, bool record)
{
    Project* project = openProject();
    std::shared_ptr<Clip> clip = project ? project->clip(clipUuid_) : nullptr;
    if (!clip)
        return;
    // type_ picks one of the three times, and the same one is read and written, so oldTime_ always
    // belongs to the time that undo sets.
    switch (type_) {
    case ClipTimingTypeTimelineIn:
        if (record)
            oldTime_ = clip->timelineIn();
        clip->setTimelineIn(time);
        break;
    case ClipTimingTypeClipIn:
        if (record)
            oldTime_ = clip->clipIn();
        clip->setClipIn(time);
        break;
    case ClipTimingTypeTimelineOut:
        if (record)
            oldTime_ = clip->timelineOut();
        clip->setTimelineOut(time);
        break;
    }
    // Runs after the new time is set, so that the order is worked out from it.
    reorderClipsOfAllTracks(*project);
    notifyProject();
}

void SetTimingClipCommand::exec()
{
    set(time_, true);
}

void SetTimingClipCommand::undo()
{
    set(oldTime_, false);
}

void SetTimingClipCommand::redo()
{
    exec();
}

ReorderTrackCommand::ReorderTrackCommand(const std::string& trackUuid, int newIndex)
    : trackUuid_(trackUuid), newIndex_(newIndex)
{
}

void ReorderTrackCommand::exec()
{
    Project* project = openProject();
    if (!project)
        return;
    const auto& tracks = project->tracks();
    // The list size stands for "not found". It is only a fallback, since the move below happens
    // only when the project knows the track.
    oldIndex_ = int(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i] && tracks[i]->uuid() == trackUuid_) {
            oldIndex_ = int(i);
            break;
        }
    // newIndex_ counts with the track still in the list, while addTrack runs after it is out, so a
    // move down the list shifts by one. In A B C D, moving A (0) to 2 inserts at 1 and gives B A C
    // D; moving D (3) to 1 needs no shift and gives A D B C.
    const int insertion = oldIndex_ < newIndex_ ? newIndex_ - 1 : newIndex_;
    // The local shared_ptr keeps the track alive between its removal and its return to the list.
    if (std::shared_ptr<Track> track = project->track(trackUuid_)) {
        project->removeTrack(trackUuid_);
        project->addTrack(track, insertion);
    }
    notifyProject();
}

void ReorderTrackCommand::undo()
{
    Project* project = openProject();
    // -1 means that exec has not yet recorded a position.
    if (!project || oldIndex_ == -1)
        return;
    if (std::shared_ptr<Track> track = project->track(trackUuid_)) {
        project->removeTrack(trackUuid_);
        // oldIndex_ needs no shift, because the track is out of the list again at this point. From
        // B A C D, taking A out leaves B C D, and inserting at 0 gives A B C D.
        project->addTrack(track, oldIndex_);
    }
    notifyProject();
}

void ReorderTrackCommand::redo()
{
    exec();
}

// The empty string is only the starting oldValue_; exec replaces it with the track's present
// label.
RenameTrackCommand::RenameTrackCommand(const std::string& trackUuid, const std::string& label)
    : AudioValueCommand(trackUuid, label, std::string(), false)
{
}

std::string RenameTrackCommand::value(const Track& track) const
{
    return track.label();
}

void RenameTrackCommand::setValue(Track& track, const std::string& label) const
{
    track.setLabel(label);
}

RenameClipCommand::RenameClipCommand(const std::string& clipUuid, const std::string& label)
    : AudioValueCommand(clipUuid, label, std::string(), false)
{
}

std::string RenameClipCommand::value(const Clip& clip) const
{
    return clip.label();
}

void RenameClipCommand::setValue(Clip& clip, const std::string& label) const
{
    clip.setLabel(label);
}

// The first false is the starting oldValue_, replaced by exec; the second turns off the extra
// notification in redo.
SetEnableTrackCommand::SetEnableTrackCommand(const std::string& trackUuid, bool enabled)
    : AudioValueCommand(trackUuid, enabled, false, false)
{
}

bool SetEnableTrackCommand::value(const Track& track) const
{
    return track.enabled();
}

void SetEnableTrackCommand::setValue(Track& track, const bool& enabled) const
{
    track.setEnabled(enabled);
}

SetLockTrackCommand::SetLockTrackCommand(const std::string& trackUuid, bool locked)
    : AudioValueCommand(trackUuid, locked, false, false)
{
}

bool SetLockTrackCommand::value(const Track& track) const
{
    return track.locked();
}

void SetLockTrackCommand::setValue(Track& track, const bool& locked) const
{
    track.setLocked(locked);
}

AddTrackCommand::AddTrackCommand(const std::string& trackLabel) : trackLabel_(trackLabel) {}

void AddTrackCommand::exec()
{
    Project* project = openProject();
    if (!project)
        return;
    // Only the first exec creates the track. Undo leaves track_ set, so a redo adds the same
    // object with the same uuid.
    if (!track_)
        track_ = std::make_shared<Track>(trackLabel_);
    std::shared_ptr<Track> track = track_;
    // Index -1 appends the track at the end of the list.
    project->addTrack(track, -1);
    // Written on each exec, because undo empties it.
    trackUuid_ = track_->uuid();
    notifyProject();
}

void AddTrackCommand::undo()
{
    Project* project = openProject();
    if (!project)
        return;
    project->removeTrack(trackUuid_);
    trackUuid_.clear();
    notifyProject();
}

void AddTrackCommand::redo()
{
    exec();
}

RemoveTrackCommand::RemoveTrackCommand(const std::string& trackUuid) : trackUuid_(trackUuid) {}

void RemoveTrackCommand::exec()
{
    Project* project = openProject();
    if (!project)
        return;
    const auto& tracks = project->tracks();
    removedIndex_ = int(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i] && tracks[i]->uuid() == trackUuid_) {
            removedIndex_ = int(i);
            break;
        }
    // The track is held before it leaves the project, so that undo has an object to put back.
    removedTrack_ = project->track(trackUuid_);
    if (removedTrack_)
        project->removeTrack(trackUuid_);
    notifyProject();
}

void RemoveTrackCommand::undo()
{
    Project* project = openProject();
    // Without a held track there is nothing to restore, and no notification is sent. This also
    // makes a second undo in a row do nothing.
    if (!project || !removedTrack_)
        return;
    // The index was taken with the track still in the list, and inserting there restores the
    // order: B removed from A B C had index 1, and adding it to A C at 1 gives A B C.
    project->addTrack(removedTrack_, removedIndex_);
    removedIndex_ = -1;
    removedTrack_.reset();
    notifyProject();
}

void RemoveTrackCommand::redo()
{
    exec();
}

DuplicateClipTrackCommand::DuplicateClipTrackCommand(const std::string& clipUuid, const std::string& trackUuid,
                                                     const std::string& newClipUuid)
    : clipUuid_(clipUuid), trackUuid_(trackUuid), newClipUuid_(newClipUuid)
{
}

void DuplicateClipTrackCommand::exec()
{
    Project* project = openProject();
    std::shared_ptr<Clip> source = project ? project->clip(clipUuid_) : nullptr;
    if (!source)
        return;
    auto copy = std::make_shared<Clip>(*source, false);
    // With a given uuid the copy has the same identity after each redo; otherwise it keeps the one
    // it was built with.
    if (!newClipUuid_.empty())
        copy->setUuid(newClipUuid_);
    project->addClip(copy);
    createdClipUuid_ = copy->uuid();
    // If no track has the uuid, the copy stays in the project without being listed on a track.
    for (const auto& track : project->tracks()) {
        if (!track || track->uuid() != trackUuid_)
            continue;
        track->addClip(createdClipUuid_);
        track->updateClipOrder(project);
        logStream() << "DuplicateClipTrackCommand " << createdClipUuid_ << " " << track->uuid() << "\n";
        break;
    }
    notifyProject();
}

void DuplicateClipTrackCommand::undo()
{
    Project* project = openProject();
    // Once the copy is gone from the project undo changes nothing, and createdClipUuid_ stays as
    // it is.
    if (!project || !project->clip(createdClipUuid_))
        return;
    for (const auto& track : project->tracks())
        if (track && track->uuid() == trackUuid_)
            track->removeClip(createdClipUuid_);
    project->removeClip(createdClipUuid_);
    createdClipUuid_.clear();
    notifyProject();
}

void DuplicateClipTrackCommand::redo()
{
    exec();
}

namespace {

// exec of a palette edit of one value of a clip: the clip's present value
// kept in previous, then next set; nothing without the clip.
template <class Value, class Get, class Set>
void setClipValue(const std::string& clipUuid, const Value& next, Value& previous, Get get, Set set)
{
    // Capturing by reference is fine here because onTarget calls the lambda before it returns. The
    // getter and setter come in as member pointers, so volume and enabled state share this code.
    onTarget<Clip>(clipUuid, [&](Clip& clip) {
        previous = (clip.*get)();
        (clip.*set)(next);
    });
}

} // namespace

void ClipPaletteCommand::redo()
{
    exec();
    // exec stays silent when the clip is missing, but this notification still goes out as long as
    // a project is open.
    if (openProject())
        notifyProject();
}

SetVolumeClipCommand::SetVolumeClipCommand(const std::string& clipUuid, float newVolume)
    : clipUuid_(clipUuid), newVolume_(newVolume)
{
}

void SetVolumeClipCommand::exec()
{
    setClipValue(clipUuid_, newVolume_, previousVolume_, &Clip::volume, &Clip::setVolume);
}

void SetVolumeClipCommand::undo()
{
    onTarget<Clip>(clipUuid_, [this](Clip& clip) { clip.setVolume(previousVolume_); });
    previousVolume_ = 1.0f;
}

SetEnableClipCommand::SetEnableClipCommand(const std::string& clipUuid, bool newEnabled)
    : clipUuid_(clipUuid), newEnabled_(newEnabled)
{
}

void SetEnableClipCommand::exec()
{
    setClipValue(clipUuid_, newEnabled_, previousEnabled_, &Clip::enabled, &Clip::setEnabled);
}

void SetEnableClipCommand::undo()
{
    onTarget<Clip>(clipUuid_, [this](Clip& clip) { clip.setEnabled(previousEnabled_); });
}

namespace {

// Resolves the clip's reference to a path and takes the audio's duration
// when the file exists.
void loadClip(Project& project, Clip& clip)
{
    // The path comes from the clip's library and file name, so callers set both before they call
    // this.
    std::string folder;
    std::string path;
    g_customApplication->getAssetFilePath(clip.referenceLibraryUuid(), clip.referenceFilename(), folder, path);
    clip.setFullFilepath(path);
    ClipDataOpening::takeDuration(project, clip.uuid(), ClipDataOpening::forProject(project, path), false);
}

} // namespace

SetReferenceClipCommand::SetReferenceClipCommand(const std::string& clipUuid, const std::string& newLibrary,
                                                 const std::string& newFileName)
    : clipUuid_(clipUuid), newLibrary_(newLibrary), newFileName_(newFileName)
{
}

void SetReferenceClipCommand::exec()
{
    Project* project = openProject();
    // onTarget runs the lambda only when it has found an open project and the clip, so project is
    // not null where it is dereferenced.
    onTarget<Clip>(clipUuid_, [this, project](Clip& clip) {
        previousLibrary_ = clip.referenceLibraryUuid();
        previousFileName_ = clip.referenceFilename();
        previousDuration_ = clip.duration();
        clip.setReferenceLibraryUuid(newLibrary_);
        clip.setReferenceFilename(newFileName_);
        loadClip(*project, clip);
    });
}

void SetReferenceClipCommand::undo()
{
    Project* project = openProject();
    onTarget<Clip>(clipUuid_, [this, project](Clip& clip) {
        clip.setReferenceLibraryUuid(previousLibrary_);
        clip.setReferenceFilename(previousFileName_);
        // Set before loadClip, so that a duration taken from the reopened file replaces this one
        // and not the other way round.
        clip.setDuration(previousDuration_);
        loadClip(*project, clip);
    });
}

SelectClipCommand::SelectClipCommand(const std::string& clipUuid, const std::string& trackUuid,
                                     bool deselectOtherTracks, bool deselectTrack)
    : clipUuid_(clipUuid), trackUuid_(trackUuid), deselectOtherTracks_(deselectOtherTracks),
      deselectTrack_(deselectTrack)
{
}

void SelectClipCommand::exec()
{
    Project* project = openProject();
    if (!project)
        return;
    // The first selected clip is noted before any selection is cleared, since afterwards it could
    // no longer be read.
    std::shared_ptr<Track> selected = project->track(trackUuid_);
    if (selected && !selected->selectedClips().empty())
        previousClipUuid_ = selected->selectedClips().front();
    clearOtherSelections(*project);
    if (selected) {
        if (deselectTrack_)
            selected->clearSelection();
        selected->addSelectedClip(clipUuid_);
    }
    notifyProject();
}

void SelectClipCommand::undo()
{
    Project* project = openProject();
    if (!project)
        return;
    clearOtherSelections(*project);
    if (std::shared_ptr<Track> selected = project->track(trackUuid_)) {
        if (deselectTrack_)
            selected->clearSelection();
        // Empty when the track had no selection: an entry that selects nothing.
        selected->addSelectedClip(previousClipUuid_);
    }
    notifyProject();
    // exec writes this only when the track has a selection, so an old uuid left here would be
    // selected by a later undo that should select nothing.
    previousClipUuid_.clear();
}

void SelectClipCommand::clearOtherSelections(Project& project) const
{
    if (!deselectOtherTracks_)
        return;
    // Passes over the command's own track, whose selection is governed by deselectTrack_ alone.
    for (const auto& track : project.tracks())
        if (track && track->uuid() != trackUuid_)
            track->clearSelection();
}

void SelectClipCommand::redo()
{
    exec();
}
