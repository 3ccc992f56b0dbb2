#pragma once
// Our usage-statistics layer with the calls of an analytics kit: a session
// that the program starts and stops, and events with a key, a segmentation
// and a count. Nothing leaves the machine: a started session writes its
// events to the engine base's diagnostic stream (G3D::err) and nowhere else.
// A session starts only with an application key and a server address, which
// come from the settings or the build and are empty by default, so the
// statistics stay off unless someone configures them.
//
// Thread safety: every call may come from any thread; the session state and
// the event queue are guarded by one mutex. The logger is called with that
// mutex released.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cly {

enum LogLevel : int { DEBUG = 1, INFO = 2, WARNING = 3, ERROR = 4, FATAL = 5 };

class Countly {
public:
    using LoggerFunction = std::function<void(LogLevel, const std::string&)>;
    using Segmentation = std::map<std::string, std::string>;

    static Countly& getInstance();

    // Settings of the session; refused (with a warning) once it has started.
    void setMetrics(const std::string& os, const std::string& osVersion, const std::string& device,
                    const std::string& resolution, const std::string& carrier, const std::string& appVersion);
    void setDeviceID(const std::string& id, bool sameUser);
    void setLogger(LoggerFunction logger);
    void setSalt(const std::string& salt);
    // These two may change at any time. Queued events are written out once
    // maxEvents of them have gathered.
    void setMaxEvents(size_t count);
    void setUpdateInterval(size_t milliseconds);

    // Starts the session; false (and a warning) when the key or the server is
    // empty or a session already runs. Writing a log line needs no worker, so
    // no update thread is started whatever ownThread says.
    bool start(const std::string& appKey, const std::string& server, int port, bool ownThread);
    // Writes the queued events and ends the session; harmless without one.
    void stop();
    bool isStarted() const;

    // Events are kept only while a session runs.
    void RecordEvent(const std::string& key, int count);
    void RecordEvent(const std::string& key, const Segmentation& segmentation, int count);
    // Writes the queued events at once; never waits for the timeout, which
    // is kept only for callers written against a kit that sends.
    void flushEvents(std::chrono::seconds timeout = std::chrono::seconds(30));

    // The line written for one event: "Usage event: " + key, the segmentation
    // as " {a=b, c=d}" when not empty, and " x" + count.
    static std::string eventLine(const std::string& key, const Segmentation& segmentation, int count);

    Countly(const Countly&) = delete;
    Countly& operator=(const Countly&) = delete;

private:
    Countly() = default;
    struct Event {
        std::string key;
        Segmentation segmentation;
        int count = 0;
    };
    // Call with mutex held; returns the lines to write.
    std::vector<std::string> takeQueuedLines();
    void writeLines(const std::vector<std::string>& lines);
    void warn(const std::string& message);

    mutable std::mutex mutex; // guards every member below
    bool started = false;
    LoggerFunction logger;
    size_t maxEvents = 100;
    size_t updateIntervalMs = 60000;
    std::string deviceID;
    std::string salt;
    std::vector<std::string> metrics;
    std::vector<Event> queued;
};

} // namespace cly
