#include "Core/Guid.h"

#include <gtest/gtest.h>

#include <regex>

namespace GuidTestCases {

TEST(GuidTest, FormWithAndWithoutBraces) {
    const std::regex plain("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::string a = "left over";
    Guid::create(a, false);
    EXPECT_TRUE(std::regex_match(a, plain)) << a;
    std::string b;
    Guid::create(b, true);
    ASSERT_EQ(b.size(), 38u);
    EXPECT_EQ(b.front(), '{');
    EXPECT_EQ(b.back(), '}');
    EXPECT_TRUE(std::regex_match(b.substr(1, 36), plain)) << b;
    EXPECT_NE(a, b.substr(1, 36));
}

// Every uuid is marked as a random one: version 4, variant bits 10. Unmarked
// random bytes would pass in one uuid of sixteen; sixteen times that many
// cannot all pass by chance.
TEST(GuidTest, MarkedAsRandomUuids) {
    for (int i = 0; i < 256; ++i) {
        std::string uuid;
        Guid::create(uuid, false);
        ASSERT_EQ(uuid.size(), 36u);
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
    }
}

} // namespace GuidTestCases
