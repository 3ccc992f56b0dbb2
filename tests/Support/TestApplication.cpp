#include "tests/Support/TestApplication.h"

#include <algorithm>
#include <memory>

TestApplicationPreferences::TestApplicationPreferences()
{
    canvas() = std::make_shared<TestCanvasPreferences>();
    stage() = std::make_shared<TestStagePreferences>();
}

TestApplication::TestApplication() = default;

TestApplication::~TestApplication() = default;

int TestApplication::notificationCount(const std::string& name) const
{
    return static_cast<int>(std::count(m_notifications.begin(), m_notifications.end(), name));
}
