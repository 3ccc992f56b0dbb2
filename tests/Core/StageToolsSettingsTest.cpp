/*
 * Holds a settings record to one fixed list of defaults, both when it is newly made and after
 * reset(). The list is written once, in a helper run before and after several fields are changed,
 * so construction and reset cannot drift apart unnoticed.
 */
#include "Core/StageToolsSettings.h"

#include <gtest/gtest.h>

namespace StageToolsSettingsTestCases {

namespace {
// Gives load and save trivial bodies, so a record can be made without any storage; load ignores
// its argument and falls back to the defaults.
class Settings : public StageToolsSettings {
public:
    void load(const std::string&) override { reset(); }
    void save(const std::string&) override {}
};

void expectDefaults(const StageToolsSettings& s) {
    EXPECT_EQ(s.currentTool(), StageToolModeMove);
    EXPECT_EQ(s.translateAxisMode(), StageToolAxisModeObject);
    EXPECT_EQ(s.rotateAxisMode(), StageToolAxisModeObject);
    EXPECT_EQ(s.scaleAxisMode(), StageToolAxisModeObject);
    EXPECT_EQ(s.lookAtAxisMode(), StageToolAxisModeWorld);
    EXPECT_EQ(s.translateManipTransformMode(), StageToolTransformModeAsGroup);
    EXPECT_EQ(s.rotateManipTransformMode(), StageToolTransformModeAsGroup);
    EXPECT_EQ(s.scaleManipTransformMode(), StageToolTransformModeAsObjects);
    EXPECT_EQ(s.translateManipLocationMode(), StageToolManipLocationModeLastSelected);
    EXPECT_EQ(s.rotateManipLocationMode(), StageToolManipLocationModeLastSelected);
    EXPECT_EQ(s.scaleManipLocationMode(), StageToolManipLocationModeLastSelected);
    EXPECT_EQ(s.translateNudgeMode(), StageToolNudgeModeXZ);
    EXPECT_EQ(s.translateNudgeValue(), 1.0f);
    EXPECT_EQ(s.moveLookAtMode(), StageToolMoveLookAtModeLookAtPoint);
    EXPECT_FALSE(s.magicTransformActive());
    EXPECT_FALSE(s.magicTransformLock());
    EXPECT_TRUE(s.magicTransformTranslate());
    EXPECT_FALSE(s.magicTransformRotate());
    EXPECT_TRUE(s.magicTransformShowLine());
    EXPECT_TRUE(s.magicTransformShowObject());
}
} // namespace

TEST(StageToolsSettingsTest, NewAndResetRecordsHoldTheDefaults) {
    Settings s;
    expectDefaults(s);
    // The setter keeps 42 as given, neither clamping nor refusing it.
    s.setCurrentTool(static_cast<StageToolMode>(42));
    EXPECT_EQ(s.currentTool(), 42);
    // These values all differ from the defaults, such as 5 against 1, so a reset that skipped one
    // of them would fail the second check.
    s.setTranslateNudgeValue(5.0f);
    s.setMagicTransformShowObject(false);
    s.setLookAtAxisMode(StageToolAxisModeObject);
    s.reset();
    expectDefaults(s);
}

} // namespace StageToolsSettingsTestCases
