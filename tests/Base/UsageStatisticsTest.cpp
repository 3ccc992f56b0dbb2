/*
 * Runs the usage statistics singleton with G3D::err pointed at a string and checks when its event
 * lines appear there. Events count only during a session; they are held until the batch is full,
 * flushEvents is called or the session stops. Since the singleton outlives each test, the fixture
 * stops it both before and after.
 */
#include "Base/UsageStatistics.h"

#include "Base/System.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace UsageStatisticsTestCases {

namespace {

// Points the engine base's stream at a string for one test and leaves the
// singleton stopped with a silent logger afterwards.
class UsageStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = G3D::err;
        G3D::err = &log;
        auto& kit = cly::Countly::getInstance();
        // Stopping comes first, because the logger set next would be refused while a session runs.
        kit.stop();
        // The logger holds a pointer to this fixture, so TearDown has to take it away before the
        // fixture is destroyed.
        kit.setLogger(
            [this](cly::LogLevel level, const std::string& message) { messages.emplace_back(level, message); });
        kit.setMaxEvents(3);
    }
    void TearDown() override {
        auto& kit = cly::Countly::getInstance();
        // Stopping writes out queued events, so it must happen while G3D::err still points at log;
        // it also lets the logger be changed.
        kit.stop();
        kit.setLogger(nullptr);
        G3D::err = previous;
    }

    std::ostream* previous = nullptr;
    std::ostringstream log;
    // What the singleton tells its logger; the event lines themselves go to log.
    std::vector<std::pair<cly::LogLevel, std::string>> messages;
};

} // namespace

TEST_F(UsageStatisticsTest, SessionNeedsKeyAndServer) {
    auto& kit = cly::Countly::getInstance();
    const std::pair<std::string, std::string> missing[] = {{"", ""}, {"key", ""}, {"", "https://stats.invalid"}};
    for (const auto& [key, server] : missing) {
        EXPECT_FALSE(kit.start(key, server, -1, true)) << key << " " << server;
        EXPECT_FALSE(kit.isStarted());
    }
    // One message for each of the three refused starts.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].first, cly::WARNING);

    kit.RecordEvent("Toolbar", {{"Windows", "HidePalettes"}}, 1);
    kit.flushEvents();
    EXPECT_EQ(log.str(), "") << "no session, nothing recorded";
}

TEST_F(UsageStatisticsTest, EventsGoToTheLogInBatchesAndAtFlush) {
    auto& kit = cly::Countly::getInstance();
    ASSERT_TRUE(kit.start("k3y", "https://stats.invalid", -1, true));
    EXPECT_EQ(log.str().find("k3y"), std::string::npos) << "the key is never written";
    // Drops whatever start wrote, so that the comparisons below see event lines only.
    log.str("");

    kit.RecordEvent("Toolbar", {{"Windows", "HidePalettes"}}, 1);
    kit.RecordEvent("Menu", 2);
    EXPECT_EQ(log.str(), "") << "held until three events have gathered";
    // The third event fills the batch and sends all three out in the order recorded. Its segments
    // are written by key, a before b, though given the other way round.
    kit.RecordEvent("Toolbar", {{"b", "2"}, {"a", "1"}}, 1);
    EXPECT_EQ(log.str(), "Usage event: Toolbar {Windows=HidePalettes} x1\n"
                         "Usage event: Menu x2\n"
                         "Usage event: Toolbar {a=1, b=2} x1\n");

    log.str("");
    kit.RecordEvent("Last", 1);
    kit.flushEvents(std::chrono::seconds(30));
    EXPECT_EQ(log.str(), "Usage event: Last x1\n");
}

TEST_F(UsageStatisticsTest, StopWritesQueuedEventsAndSettingsWaitForTheNextSession) {
    auto& kit = cly::Countly::getInstance();
    ASSERT_TRUE(kit.start("key", "https://stats.invalid", -1, true));
    EXPECT_FALSE(kit.start("key", "https://stats.invalid", -1, true)) << "one session at a time";

    std::vector<cly::LogLevel> late;
    kit.setLogger([&late](cly::LogLevel level, const std::string&) { late.push_back(level); });
    EXPECT_TRUE(late.empty()) << "a logger set during a session is refused";
    // Taken after the refused logger, so the difference of one belongs to setSalt alone.
    const size_t before = messages.size();
    kit.setSalt("abcd");
    EXPECT_EQ(messages.size(), before + 1) << "the refusal reaches the session's own logger";

    kit.RecordEvent("Pending", 1);
    // One event is below the batch size of 3, so only the stop can have written it.
    kit.stop();
    EXPECT_FALSE(kit.isStarted());
    EXPECT_NE(log.str().find("Usage event: Pending x1\n"), std::string::npos);
    kit.stop(); // a second stop is harmless
    kit.RecordEvent("AfterStop", 1);
    kit.flushEvents();
    EXPECT_EQ(log.str().find("AfterStop"), std::string::npos);
}

} // namespace UsageStatisticsTestCases
