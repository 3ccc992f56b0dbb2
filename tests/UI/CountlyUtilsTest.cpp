/*
 * Checks the text and settings helpers around the Countly usage statistics: the screen
 * description, the log lines, the stored device id, and a start with no service configured. The
 * log tests point the global stream out at a local string stream and must restore it before that
 * stream goes away. The id and start tests work on the application's QSettings, so they clear the
 * keys they depend on first.
 */
#include "UI/CountlyUtils.h"

#include "Core/Log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

#include <sstream>

namespace CountlyUtilsTestCases {

TEST(CountlyUtilsTest, ScreenTextWithoutAndWithAScreen)
{
    // Without a screen the size falls back to 100x100 at scale 1, and the renderer's name is
    // appended even when empty.
    EXPECT_EQ(CountlyUtils::screenText(nullptr, "llvmpipe"), "100x100x1.000000  :  llvmpipe");
    EXPECT_EQ(CountlyUtils::screenText(nullptr, ""), "100x100x1.000000  :  ");

    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect g = screen->geometry();
    const std::string expected = std::to_string(g.width()) + "x" + std::to_string(g.height()) + "x";
    // rfind with position 0 tests for a prefix. The scale that follows is left out because it
    // depends on the display.
    EXPECT_EQ(CountlyUtils::screenText(screen, "R").rfind(expected, 0), 0u);
}

TEST(CountlyUtilsTest, OnlyWarningsAndWorseAreLogged)
{
    struct Row {
        int level;
        const char* line;
    };
    // Levels 1 and 2 give an empty line. The unknown level 9 is still logged, with nothing in
    // place of its name, hence the two spaces.
    const Row rows[] = {
        {1, ""},
        {2, ""},
        {3, "Countly: WARNING \"m\"\n"},
        {4, "Countly: ERROR \"m\"\n"},
        {5, "Countly: FATAL \"m\"\n"},
        {9, "Countly:  \"m\"\n"},
    };
    std::ostringstream log;
    std::ostream* previous = out;
    out = &log;
    std::string all;
    for (const Row& r : rows) {
        EXPECT_EQ(CountlyUtils::logLine(static_cast<cly::LogLevel>(r.level), "m"), r.line) << r.level;
        countlyLogger(static_cast<cly::LogLevel>(r.level), "m");
        all += r.line;
    }
    out = previous;
    // Comparing the whole log shows that the suppressed levels write nothing, not even a line end.
    EXPECT_EQ(log.str(), all);
}

TEST(CountlyUtilsTest, DeviceIdIsMadeOnceAndKept)
{
    QSettings().remove(CountlyUtils::kDeviceIdKey);
    const std::string id = CountlyUtils::deviceID();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(CountlyUtils::deviceID(), id);
    EXPECT_EQ(QSettings().value(CountlyUtils::kDeviceIdKey).toString().toStdString(), id);

    QSettings().setValue(CountlyUtils::kDeviceIdKey, "not an id");
    EXPECT_NE(CountlyUtils::deviceID(), "not an id") << "a damaged id is replaced";
}

TEST(CountlyUtilsTest, StartWithoutAServiceLogsNothingOfItAndStartsNothing)
{
    std::ostringstream log;
    std::ostream* previous = out;
    out = &log;
    QSettings().remove(CountlyUtils::kAppKeyKey);
    // Set only so that the last search can show that the salt stays out of the log.
    QSettings().setValue(CountlyUtils::kSaltKey, "qwer");
    CountlyUtils::startCountly();
    EXPECT_FALSE(cly::Countly::getInstance().isStarted());
    CountlyUtils::stopCountly(); // a stop without a session only tells the layer
    out = previous;
    EXPECT_NE(log.str().find("START COUNTLY ANALYTICS...\n"), std::string::npos);
    EXPECT_NE(log.str().find("Countly: WARNING \"No usage statistics service is configured"), std::string::npos);
    EXPECT_EQ(log.str().find("qwer"), std::string::npos);
    QSettings().remove(CountlyUtils::kSaltKey);
}

} // namespace CountlyUtilsTestCases
