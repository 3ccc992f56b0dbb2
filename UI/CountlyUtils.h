#pragma once
// The program's usage-statistics session: describes the machine to our
// statistics layer (Base/UsageStatistics) and starts and stops it. The
// service's key, salt and server are settings, empty unless configured, and
// without them no session starts. The device id is a random id made once per
// installation and kept in the settings, never derived from the hardware.

#include "Base/UsageStatistics.h"

#include <string>

class QScreen;

class CountlyUtils {
public:
    static void startCountly();
    static void stopCountly();

    // "<width>x<height>x<ratio with six decimals>  :  <renderer>"; without a
    // screen 100 x 100 at ratio 1.
    static std::string screenText(const QScreen* screen, const std::string& renderer);
    // The log line for a message of the layer, or empty when the level is
    // not printed (debug and info).
    static std::string logLine(cly::LogLevel level, const std::string& message);
    // 32 lowercase hexadecimal digits, made on first use and kept under
    // kDeviceIdKey.
    static std::string deviceID();

    static constexpr const char* kDeviceIdKey = "App/usageStatisticsDeviceId";
    static constexpr const char* kAppKeyKey = "App/usageStatisticsAppKey";
    static constexpr const char* kSaltKey = "App/usageStatisticsSalt";
    static constexpr const char* kServerKey = "App/usageStatisticsServer";
};

// Routes the layer's own messages into the diagnostic stream.
void countlyLogger(cly::LogLevel level, const std::string& message);
