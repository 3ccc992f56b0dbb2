#pragma once
// Captures the usage events that menu slots record, for one test's lifetime:
// the statistics layer writes each event as a line to the engine base's
// diagnostic stream.

#include "Base/System.h"
#include "Base/UsageStatistics.h"

#include <sstream>
#include <string>

class MenuUsageCapture {
public:
    MenuUsageCapture() : m_previous(G3D::err) {
        G3D::err = &m_usage;
        auto& kit = cly::Countly::getInstance();
        kit.stop();
        kit.setLogger([](cly::LogLevel, const std::string&) {});
        kit.setMaxEvents(1);
        kit.start("test-key", "https://stats.invalid", -1, false);
    }
    ~MenuUsageCapture() {
        auto& kit = cly::Countly::getInstance();
        kit.stop();
        kit.setLogger(nullptr);
        G3D::err = m_previous;
    }
    // The events since the last call, and forget them.
    std::string take() {
        std::string text = m_usage.str();
        m_usage.str("");
        return text;
    }

private:
    std::ostringstream m_usage;
    std::ostream* m_previous;
};
