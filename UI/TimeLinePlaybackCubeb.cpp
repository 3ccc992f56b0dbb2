/*
 * Plays the timeline on a thread of its own, mixing the clips' decoded sound through cubeb and
 * moving the project's current frame along with it. play() builds the clip list and starts the
 * thread; the cubeb callback mixes from that list at m_mixPosition, while the thread polls the
 * stream position and turns it into frame numbers. With audio off, or when no stream can be
 * started, a steady clock drives the frames instead. Each path ends in finish(), which resets the
 * shared position and flags.
 */
#include "UI/TimeLinePlaybackCubeb.h"

#include "App/App/Application.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/CubebContext.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/CurrentApplication.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kMinimumLatencyFrames = 512;
constexpr auto kPollInterval = std::chrono::milliseconds(10);
const char* const kStreamName = "Quarvel Audio Output";

// Said once per run of the program, so a machine without sound does not
// fill the log with one line per press of play.
std::atomic<bool> g_silentClockLogged{false};

// DataCallback writes interleaved 16-bit stereo and the factors of 2 in the position arithmetic
// count its channels, so neither format nor channel count can change here alone.
cubeb_stream_params outputParams() {
    cubeb_stream_params params{};
    params.format = CUBEB_SAMPLE_S16LE;
    params.rate = kSampleRate;
    params.channels = 2;
    params.layout = CUBEB_LAYOUT_STEREO;
    params.prefs = CUBEB_STREAM_PREF_NONE;
    return params;
}

int16_t saturatingAdd(int16_t a, int16_t b) {
    // Added in 32 bits and clamped: 30000 + 10000 gives 32767, where 16 bits would wrap to -25536.
    const int32_t sum = int32_t(a) + int32_t(b);
    return int16_t(std::clamp<int32_t>(sum, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

} // namespace

TimeLinePlayback::TimeLinePlayback() : TimeLinePlayback(ProjectSource(projectOfApplication)) {}

TimeLinePlayback::TimeLinePlayback(ProjectSource source) : m_projectSource(std::move(source)) {}

TimeLinePlayback::~TimeLinePlayback() {
    stop();
}

// Whole sample frames per video frame: 30 fps gives 1470, 24 fps gives 1837 with the half dropped.
// An fps of zero or less counts as 1, which avoids a division by zero.
int TimeLinePlayback::samplesPerFrame(int fps) {
    return kSampleRate / std::max(1, fps);
}

int TimeLinePlayback::microsecondsPerFrame(int fps) {
    return 1000000 / std::max(1, fps);
}

// Turns microseconds into an index into interleaved stereo samples. Dividing before doubling keeps
// the result even, so it names a left sample: 50 gives 2 sample frames and index 4, a full second
// gives 88200.
int64_t TimeLinePlayback::samplePosition(long long time) {
    return int64_t(time) * kSampleRate / 1000000 * 2;
}

void TimeLinePlayback::setup() {
    Project* project = m_projectSource ? m_projectSource() : nullptr;
    if (!project || !m_playAudio)
        return;
    std::multimap<long long, ClipInfo> sorted;
    for (const std::shared_ptr<Track>& track : project->tracks()) {
        if (!track || !track->enabled())
            continue;
        for (const std::string& uuid : track->clips()) {
            std::shared_ptr<Clip> clip = project->clip(uuid);
            // The list is fixed for the whole run: a clip left out here stays silent until the
            // next play(), whereas DataCallback reads the volume and enabled flags of listed clips
            // afresh.
            if (!clip || !clip->enabled() || !(clip->volume() > 0.0f))
                continue;
            std::shared_ptr<ClipData> data = project->clipData(clip->fullFilepath());
            if (!data)
                continue;
            ClipInfo info;
            info.clip = clip;
            info.clipData = data;
            info.track = track;
            info.start = samplePosition(clip->timelineIn());
            info.end = samplePosition(clip->timelineOut());
            info.clipIn = samplePosition(clip->clipIn());
            sorted.emplace(clip->timelineIn(), std::move(info));
        }
    }
    logStream() << "sortedClips " << sorted.size() << "\n";
    m_clips.clear();
    for (auto& entry : sorted)
        m_clips.push_back(std::move(entry.second));
}

void TimeLinePlayback::play() {
    // The old thread must be gone before setup() rewrites m_clips, and assigning to a std::thread
    // that is still joinable would end the program.
    stop();
    setup();
    logStream() << "TimeLinePlayback: play\n";
    m_project = m_projectSource ? m_projectSource() : nullptr;
    m_wasPlaying.store(true);
    // The flags are set before the thread starts, since a run that finishes at once clears
    // m_playing itself and stop() may have left m_stopRequest true.
    m_playing.store(true);
    m_stopRequest.store(false);
    if (m_playAudio)
        m_thread = std::thread(playCubebAudioThread, std::ref(*this));
    else
        m_thread = std::thread(playNoAudioThread, std::ref(*this));
}

void TimeLinePlayback::stop() {
    logStream() << "TimeLinePlayback::stop\n";
    m_stopRequest.store(true);
    // A run that ended by itself still has to be joined. The frame listener is called on the
    // playback thread, so a stop() from there only sets the request, as a thread can't join
    // itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
        logStream() << "  Joined\n";
    }
    logStream() << "  Done.\n";
}

void TimeLinePlayback::setFrame(Project& project, int frame) {
    project.settings()->setCurrentFrame(frame);
    if (m_frameListener)
        m_frameListener(frame);
}

void TimeLinePlayback::finish() {
    m_mixPosition.store(0);
    // A run that ended by itself tells the views; a stopped one was ended
    // by them.
    const bool requested = m_stopRequest.exchange(false);
    logStream() << "  Done.\n";
    // Last, so a caller that waits for the end finds the thread silent.
    m_playing.store(false);
    if (!requested && m_frameListener)
        m_frameListener(-1);
}

void TimeLinePlayback::runSilentClock(TimeLinePlayback& playback, Project& project) {
    using Clock = std::chrono::steady_clock;
    const std::chrono::microseconds period(microsecondsPerFrame(project.settings()->framesPerSecond()));
    int startFrame = project.settings()->currentFrame();
    Clock::time_point start = Clock::now();
    // Frame startFrame + n is due at start + n periods; deadlines are
    // absolute so the time spent painting never adds up to drift.
    int64_t n = 1;
    while (!playback.m_stopRequest.load()) {
        const Clock::time_point deadline = start + period * n;
        while (!playback.m_stopRequest.load()) {
            const Clock::time_point now = Clock::now();
            if (now >= deadline)
                break;
            // Sleeps in slices of at most 10 ms, so a stop request is noticed soon even at a low
            // frame rate.
            std::this_thread::sleep_until(std::min(deadline, now + kPollInterval));
        }
        if (playback.m_stopRequest.load())
            break;
        // Every frame is shown in turn. Behind by more than a frame (a
        // stalled machine), the clock takes the late frame as its new start
        // rather than catching up with a burst of frames nobody sees.
        Clock::time_point due = deadline;
        const Clock::time_point now = Clock::now();
        if (now - deadline > period) {
            // With startFrame 10 and n 4 at 30 fps, frame 14 waking 200 ms late is shown now and
            // becomes the new origin, so 15 follows one period later.
            startFrame += int(n);
            start = due = now;
            n = 0;
        }
        int64_t frame = startFrame + n;
        // An end time of 1000000 at 30 fps lets frame 30 through (999990) and stops or loops at 31
        // (1033323).
        if (frame * period.count() > playback.endTime()) {
            if (!playback.loop())
                break;
            frame = 0;
            startFrame = 0;
            // Counting from the due time keeps the loop point free of drift; ++n below then makes
            // frame 1 due one period later.
            start = due;
            n = 0;
        }
        playback.setFrame(project, int(frame));
        ++n;
    }
}

void TimeLinePlayback::playNoAudioThread(TimeLinePlayback& playback) {
    logStream() << "TimeLinePlayback::playNoAudioThread\n";
    if (playback.m_project)
        runSilentClock(playback, *playback.m_project);
    playback.finish();
}

void TimeLinePlayback::playCubebAudioThread(TimeLinePlayback& playback) {
    logStream() << "TimeLinePlayback::playCubebAudioThread\n";
    Project* project = playback.m_project;
    if (!project) {
        playback.finish();
        return;
    }
    const int fps = project->settings()->framesPerSecond();
    const int64_t samples = samplesPerFrame(fps);
    const int64_t micros = microsecondsPerFrame(fps);
    int64_t startFrame = project->settings()->currentFrame();
    // Set before the stream starts, as the callback may ask for sound at once. Starting at frame
    // 10 with 30 fps gives 10 * 1470 * 2 = 29400.
    playback.m_mixPosition.store(startFrame * samples * 2);

    cubeb_stream_params params = outputParams();
    cubeb_stream* stream = nullptr;
    const char* notice = TimeLinePlayback::kNoOutputDeviceNotice;
    if (!CubebContext::Context()) {
        logStream() << "  Error getting Cubeb Context.\n";
        notice = TimeLinePlayback::kNoAudioSystemNotice;
    } else if (!(stream = startCubebStream(params, playback))) {
        logStream() << "  Failed to start Cubeb Audio Stream.\n";
    }
    if (!stream) {
        // No sound here (no device, a test machine): the frames still move,
        // and the user is told once why nothing is heard.
        if (!g_silentClockLogged.exchange(true)) {
            logStream() << "  No audio output: playing on the silent clock.\n";
            if (playback.m_silentNoticeListener)
                playback.m_silentNoticeListener(notice);
        }
        runSilentClock(playback, *project);
        playback.finish();
        return;
    }
    if (playback.m_stopRequest.load()) {
        stopCubebStream(stream);
        playback.finish();
        return;
    }
    int64_t lastFrame = 0;
    while (true) {
        uint64_t position = 0;
        if (cubeb_stream_get_position(stream, &position) == CUBEB_OK) {
            // The position counts sample frames from the stream's start, so startFrame is added:
            // 4410 at 30 fps is 3 frames on, or 13 when starting from 10. A slow poll skips
            // frames, which keeps the picture with the sound.
            int64_t frame = int64_t(position / uint64_t(samples)) + startFrame;
            if (frame != lastFrame) {
                if (frame * micros > playback.endTime()) {
                    if (!playback.loop()) {
                        stopCubebStream(stream);
                        stream = nullptr;
                        break;
                    }
                    project->settings()->setCurrentFrame(0);
                    // A new stream makes the reported position count from zero again. The old one
                    // is destroyed first, so that none of its callbacks moves m_mixPosition after
                    // the reset.
                    stopCubebStream(stream);
                    playback.m_mixPosition.store(0);
                    stream = startCubebStream(params, playback);
                    if (!stream) {
                        logStream() << "  Failed to start Cubeb Audio Stream.\n";
                        break;
                    }
                    frame = 0;
                    startFrame = 0;
                }
                playback.setFrame(*project, int(frame));
                lastFrame = frame;
            }
        }
        std::this_thread::sleep_for(kPollInterval);
        if (playback.m_stopRequest.load()) {
            stopCubebStream(stream);
            stream = nullptr;
            break;
        }
    }
    playback.finish();
}

long TimeLinePlayback::DataCallback(cubeb_stream*, void* user, void const*, void* output, long frames) {
    auto* playback = static_cast<TimeLinePlayback*>(user);
    if (!output || frames <= 0)
        return frames < 0 ? 0 : frames;
    auto* out = static_cast<int16_t*>(output);
    const int64_t count = int64_t(frames) * 2;
    // Returning fewer frames than asked tells cubeb to drain the stream, so silence too is handed
    // back as a full buffer.
    std::memset(out, 0, size_t(count) * sizeof(int16_t));
    if (!playback)
        return frames;
    const int64_t p = playback->m_mixPosition.load();
    for (const ClipInfo& info : playback->m_clips) {
        if (!info.track || !info.clip || !info.clipData)
            continue;
        if (!info.track->enabled() || !info.clip->enabled() || p < info.start || p >= info.end)
            continue;
        // Never wait here: a clip still decoding has no published size and
        // stays silent until it is ready.
        // The size first: it is published after the last block.
        const int64_t size = int64_t(info.clipData->bufferSize(false, 0));
        const int16_t* samples = info.clipData->buffer(false, 0);
        if (!samples || size <= 0 || info.clipIn >= size)
            continue;
        for (int64_t i = 0; i < count; ++i) {
            // The terms other than i are even, so left and right stay in place. A clip starting at
            // 88200 with clipIn 44100 reads index 45900 when p is 90000 and i is 0.
            const int64_t index = info.clipIn + p + i - info.start;
            if (index < 0 || index >= size)
                continue;
            // Volumes of 1 and 1 give a gain of 32767, and after the shift by 16 a sample of 10000
            // adds 4999.
            const int32_t gain = int32_t(info.track->volume() * info.clip->volume() * 32767.0f);
            // In 64 bits and clamped: volumes above 100 % on both the track
            // and the clip would overflow 32 bits and wrap into noise.
            const int64_t scaled = (int64_t(gain) * samples[index]) >> 16;
            const int16_t contribution = int16_t(std::clamp<int64_t>(scaled, std::numeric_limits<int16_t>::min(),
                                                                     std::numeric_limits<int16_t>::max()));
            out[i] = saturatingAdd(out[i], contribution);
        }
    }
    playback->m_mixPosition.fetch_add(count);
    return frames;
}

// cubeb refuses a stream without a state callback; state changes are ignored, as playback follows
// the polled position.
void TimeLinePlayback::StateCallback(cubeb_stream*, void*, cubeb_state) {}

// Returns a running stream that the caller must hand to stopCubebStream, or null on failure. The
// stream keeps a pointer to playback, which has to outlive it.
cubeb_stream* TimeLinePlayback::startCubebStream(cubeb_stream_params& params, TimeLinePlayback& playback) {
    cubeb* context = CubebContext::Context();
    if (!context) {
        logStream() << "  Error getting Cubeb Context.\n";
        return nullptr;
    }
    uint32_t latency = 0;
    if (cubeb_get_min_latency(context, &params, &latency) != CUBEB_OK) {
        logStream() << "  Error getting minimum latency.\n";
        return nullptr;
    }
    logStream() << "  Minimum latency: " << latency << " frames.\n";
    // At least 512 frames, about 11.6 ms at 44100 Hz: a reported 256 becomes 512, while 1024
    // stays.
    latency = std::max<uint32_t>(latency, kMinimumLatencyFrames);
    cubeb_stream* stream = nullptr;
    if (cubeb_stream_init(context, &stream, kStreamName, nullptr, nullptr, nullptr, &params, latency, DataCallback,
                          StateCallback, &playback) != CUBEB_OK ||
        !stream) {
        logStream() << "  Error init stream.\n";
        return nullptr;
    }
    if (cubeb_stream_start(stream) != CUBEB_OK) {
        logStream() << "  Error Starting stream.\n";
        cubeb_stream_destroy(stream);
        return nullptr;
    }
    return stream;
}

void TimeLinePlayback::stopCubebStream(cubeb_stream* stream) {
    if (!stream)
        return;
    // A failed stop is only logged, and the stream is destroyed all the same.
    if (cubeb_stream_stop(stream) != CUBEB_OK)
        logStream() << "  Error Stoping stream.\n";
    cubeb_stream_destroy(stream);
}
