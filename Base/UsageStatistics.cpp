#include "Base/UsageStatistics.h"

#include "Base/System.h"

#include <sstream>

namespace cly {

Countly& Countly::getInstance() {
    static Countly instance;
    return instance;
}

void Countly::warn(const std::string& message) {
    LoggerFunction target;
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = logger;
    }
    if (target)
        target(WARNING, message);
}

void Countly::setMetrics(const std::string& os, const std::string& osVersion, const std::string& device,
                         const std::string& resolution, const std::string& carrier, const std::string& appVersion) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) {
            metrics = {os, osVersion, device, resolution, carrier, appVersion};
            return;
        }
    }
    warn("Metrics can only be set before the session starts.");
}

void Countly::setDeviceID(const std::string& id, bool) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) {
            deviceID = id;
            return;
        }
    }
    warn("The device id can only be set before the session starts.");
}

void Countly::setLogger(LoggerFunction newLogger) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) {
            logger = std::move(newLogger);
            return;
        }
    }
    warn("The logger can only be set before the session starts.");
}

void Countly::setSalt(const std::string& newSalt) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) {
            salt = newSalt;
            return;
        }
    }
    warn("The salt can only be set before the session starts.");
}

void Countly::setMaxEvents(size_t count) {
    std::lock_guard<std::mutex> lock(mutex);
    maxEvents = count == 0 ? 1 : count;
}

void Countly::setUpdateInterval(size_t milliseconds) {
    std::lock_guard<std::mutex> lock(mutex);
    updateIntervalMs = milliseconds;
}

bool Countly::start(const std::string& appKey, const std::string& server, int, bool) {
    std::string refusal;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (started)
            refusal = "A usage statistics session is already running.";
        else if (appKey.empty() || server.empty())
            refusal = "No usage statistics service is configured; the session is not started.";
        else
            started = true;
    }
    if (!refusal.empty()) {
        warn(refusal);
        return false;
    }
    writeLines({"Usage statistics session started; events are written to this log only."});
    return true;
}

void Countly::stop() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started)
            return;
        lines = takeQueuedLines();
        started = false;
    }
    lines.push_back("Usage statistics session stopped.");
    writeLines(lines);
}

bool Countly::isStarted() const {
    std::lock_guard<std::mutex> lock(mutex);
    return started;
}

void Countly::RecordEvent(const std::string& key, int count) { RecordEvent(key, Segmentation(), count); }

void Countly::RecordEvent(const std::string& key, const Segmentation& segmentation, int count) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started)
            return;
        queued.push_back(Event{key, segmentation, count});
        if (queued.size() >= maxEvents)
            lines = takeQueuedLines();
    }
    writeLines(lines);
}

void Countly::flushEvents(std::chrono::seconds) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines = takeQueuedLines();
    }
    writeLines(lines);
}

std::string Countly::eventLine(const std::string& key, const Segmentation& segmentation, int count) {
    std::ostringstream line;
    line << "Usage event: " << key;
    if (!segmentation.empty()) {
        line << " {";
        bool first = true;
        for (const auto& [name, value] : segmentation) {
            line << (first ? "" : ", ") << name << "=" << value;
            first = false;
        }
        line << "}";
    }
    line << " x" << count;
    return line.str();
}

std::vector<std::string> Countly::takeQueuedLines() {
    std::vector<std::string> lines;
    lines.reserve(queued.size());
    for (const Event& e : queued)
        lines.push_back(eventLine(e.key, e.segmentation, e.count));
    queued.clear();
    return lines;
}

void Countly::writeLines(const std::vector<std::string>& lines) {
    // The stream is shared with the rest of the process, which writes from
    // the main thread; events are recorded there too.
    if (lines.empty() || !G3D::err)
        return;
    for (const std::string& line : lines)
        *G3D::err << line << "\n";
    G3D::err->flush();
}

} // namespace cly
