#pragma once
// The playback clock of a workspace: moves the project's current frame from
// where it stands towards an end time, clocked by the audio device while it
// mixes the audible clips of the timeline, or by the steady clock when there
// is no sound (muted, fixed timing, or no usable output device). Everything
// else that moves during playback follows the project's current frame.
//
// play, stop, setup and the setters run on the main thread; one playback
// thread per run; cubeb's own thread runs DataCallback and StateCallback.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <cubeb/cubeb.h>

class Clip;
class ClipData;
class Project;
class Track;

class TimeLinePlayback {
public:
    struct ClipInfo {
        std::shared_ptr<Clip> clip;
        std::shared_ptr<ClipData> clipData;
        std::shared_ptr<Track> track;
        // Positions in int16 values of interleaved stereo at 44,100 Hz;
        // always even.
        int64_t start = 0;
        int64_t end = 0;
        int64_t clipIn = 0;
    };

    // Gives the project to play, read at play(); by default the
    // application's open project.
    using ProjectSource = std::function<Project*()>;
    // Called on the playback thread each time it moves the current frame,
    // and once with -1 when the run ends by itself.
    using FrameListener = std::function<void(int frame)>;

    TimeLinePlayback();
    explicit TimeLinePlayback(ProjectSource source);
    virtual ~TimeLinePlayback();
    TimeLinePlayback(const TimeLinePlayback&) = delete;
    TimeLinePlayback& operator=(const TimeLinePlayback&) = delete;

    void play();
    void stop();

    void setCurrentTime(long long time) { m_currentTime = time; }
    long long currentTime() const { return m_currentTime; }
    void setEndTime(long long time) { m_endTime.store(time); }
    long long endTime() const { return m_endTime.load(); }
    void setLoop(bool loop) { m_loop.store(loop); }
    bool loop() const { return m_loop.load(); }
    void setPlayAudio(bool on) { m_playAudio = on; }
    bool playAudio() const { return m_playAudio; }
    bool playing() const { return m_playing.load(); }
    bool wasPlaying() const { return m_wasPlaying.load(); }
    // Set before play(); the listener must not call play or stop itself.
    void setFrameListener(FrameListener listener) { m_frameListener = std::move(listener); }
    const FrameListener& frameListener() const { return m_frameListener; }
    // Called on the playback thread, once per run of the program, when a
    // run asked for sound finds no audio output and plays silently; the
    // text says so and why, for the user.
    using SilentNoticeListener = std::function<void(const std::string& text)>;
    void setSilentNoticeListener(SilentNoticeListener listener) { m_silentNoticeListener = std::move(listener); }
    static constexpr const char* kNoOutputDeviceNotice = "Playing without sound: no audio output device was found.";
    static constexpr const char* kNoAudioSystemNotice = "Playing without sound: the audio system could not be opened.";

    const std::deque<ClipInfo>& clips() const { return m_clips; }
    long long mixPosition() const { return m_mixPosition.load(); }
    void setMixPosition(long long position) { m_mixPosition.store(position); }

    // Rebuilds the audible clips from the project; called by play.
    void setup();

    // The derived time units, from a rate below 1 taken as 1.
    static int samplesPerFrame(int fps);
    static int microsecondsPerFrame(int fps);
    // Microseconds on the timeline to an even int16 position.
    static int64_t samplePosition(long long time);

    static void playCubebAudioThread(TimeLinePlayback& playback);
    static void playNoAudioThread(TimeLinePlayback& playback);
    static long DataCallback(cubeb_stream* stream, void* user, void const* input, void* output, long frames);
    static void StateCallback(cubeb_stream* stream, void* user, cubeb_state state);
    static cubeb_stream* startCubebStream(cubeb_stream_params& params, TimeLinePlayback& playback);
    static void stopCubebStream(cubeb_stream* stream);

private:
    // The steady clock from the project's current frame on; the audio thread
    // falls back to it when it cannot open a stream.
    static void runSilentClock(TimeLinePlayback& playback, Project& project);
    void setFrame(Project& project, int frame);
    void finish();

    ProjectSource m_projectSource;
    // The project of the running playback, taken on the main thread at play.
    Project* m_project = nullptr;
    FrameListener m_frameListener;
    SilentNoticeListener m_silentNoticeListener;

    std::atomic<bool> m_wasPlaying{false};
    long long m_currentTime = 0;
    std::atomic<long long> m_endTime{0};
    std::atomic<bool> m_loop{false};
    bool m_playAudio = true;
    std::deque<ClipInfo> m_clips;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_stopRequest{false};
    std::thread m_thread;
    std::atomic<long long> m_mixPosition{0};
};
