#pragma once
// Opening a clip's media file reads and probes outside bytes, which can take
// long or never end (a damaged or huge file, a stalled mount, a pipe without
// a writer). It runs on the application's media-opening pool, without the
// FFmpeg lock: FFmpeg keeps no shared state for an opening, and a file that
// stalls then holds one opening worker, not the clip worker nor the lock
// that the decoding of other clips, previews and movie export wait for. The
// clip's decoding is queued on the clip worker once it has opened; the
// interface thread hears of the result through its event queue and never
// waits for it.
//
// The pending openings and their waiters live on the interface thread only.

#include <functional>
#include <memory>
#include <string>

class ClipData;
class Project;
class QObject;

namespace ClipDataOpening {

// Runs data's opening (ClipData::loadClip) on the media-opening pool, then
// then on that worker. Without the application's pools (some tests) both
// run at once on the calling thread, under the FFmpeg lock.
void openOnPool(const std::shared_ptr<ClipData>& data, std::function<void()> then);

// Queues the opening of data and, with buffer, its buffering once it has
// opened. Called once per data, on the interface thread.
void open(const std::shared_ptr<ClipData>& data, bool buffer);

// True from open until the interface thread has heard that the opening of
// data is over, whether the media was opened or refused.
bool isOpening(const ClipData& data);

// Runs then on the interface thread when the pending opening of data is
// over, in the order the waiters were added, unless context has gone by
// then. False, and then is not kept, when no opening of data is pending.
bool whenOpened(const std::shared_ptr<ClipData>& data, QObject* context, std::function<void()> then);

// The project's audio for path, or new audio for it that is added to the
// project and opened and buffered as above; null when no file is at path.
std::shared_ptr<ClipData> forProject(Project& project, const std::string& path);

// Gives the project's clip of that uuid the length of data's audio: now
// when data is not opening, else once it has opened, provided the clip and
// data then still belong to the open project. keepWhenRefused leaves a
// clip whose media was refused with the length it has. A later change
// notifies the interface (updateUI_projectChanged).
void takeDuration(Project& project, const std::string& clipUuid, const std::shared_ptr<ClipData>& data,
                  bool keepWhenRefused);

} // namespace ClipDataOpening
