#pragma once
// The current tool of the stage views and the options of each stage tool: a
// plain value record with an abstract persistence interface. Setters store
// without checks and notify nobody; callers refresh the views.

#include <string>

enum StageToolMode : int {
    StageToolModeSelect = 1,
    StageToolModeMove = 2,
    StageToolModeRotate = 3,
    StageToolModeScale = 4,
    StageToolModeMovePivot = 5,
    StageToolModeMoveLookAt = 6,
    StageToolModeMagicTransform = 7,
};

// The stage views treat every value other than object space as world space.
enum StageToolAxisMode : int { StageToolAxisModeObject = 1, StageToolAxisModeWorld = 3 };
enum StageToolTransformMode : int { StageToolTransformModeAsGroup = 0, StageToolTransformModeAsObjects = 1 };
enum StageToolManipLocationMode : int {
    StageToolManipLocationModeLastSelected = 0,
    StageToolManipLocationModeSelectionCenter = 1,
};
enum StageToolNudgeMode : int { StageToolNudgeModeXY = 0, StageToolNudgeModeXZ = 1, StageToolNudgeModeYZ = 2 };
enum StageToolMoveLookAtMode : int { StageToolMoveLookAtModeEntry = 0, StageToolMoveLookAtModeLookAtPoint = 1 };

class StageToolsSettings {
public:
    StageToolsSettings() = default;
    virtual ~StageToolsSettings() = default;

    // Restores every field to its default.
    virtual void reset();
    virtual void load(const std::string& path) = 0;
    virtual void save(const std::string& path) = 0;

#define QUARVEL_STAGE_TOOL_FIELD(Type, getter, setter, member, initial)                                                \
public:                                                                                                                \
    const Type& getter() const { return member; }                                                                      \
    void setter(const Type& value) { member = value; }                                                                 \
                                                                                                                       \
private:                                                                                                               \
    Type member = initial;

    QUARVEL_STAGE_TOOL_FIELD(StageToolMode, currentTool, setCurrentTool, m_currentTool, StageToolModeMove)
    QUARVEL_STAGE_TOOL_FIELD(StageToolAxisMode, translateAxisMode, setTranslateAxisMode, m_translateAxisMode,
                             StageToolAxisModeObject)
    QUARVEL_STAGE_TOOL_FIELD(StageToolAxisMode, rotateAxisMode, setRotateAxisMode, m_rotateAxisMode,
                             StageToolAxisModeObject)
    QUARVEL_STAGE_TOOL_FIELD(StageToolAxisMode, scaleAxisMode, setScaleAxisMode, m_scaleAxisMode,
                             StageToolAxisModeObject)
    QUARVEL_STAGE_TOOL_FIELD(StageToolAxisMode, lookAtAxisMode, setLookAtAxisMode, m_lookAtAxisMode,
                             StageToolAxisModeWorld)
    QUARVEL_STAGE_TOOL_FIELD(StageToolTransformMode, translateManipTransformMode, setTranslateManipTransformMode,
                             m_translateManipTransformMode, StageToolTransformModeAsGroup)
    QUARVEL_STAGE_TOOL_FIELD(StageToolTransformMode, rotateManipTransformMode, setRotateManipTransformMode,
                             m_rotateManipTransformMode, StageToolTransformModeAsGroup)
    QUARVEL_STAGE_TOOL_FIELD(StageToolTransformMode, scaleManipTransformMode, setScaleManipTransformMode,
                             m_scaleManipTransformMode, StageToolTransformModeAsObjects)
    QUARVEL_STAGE_TOOL_FIELD(StageToolManipLocationMode, translateManipLocationMode, setTranslateManipLocationMode,
                             m_translateManipLocationMode, StageToolManipLocationModeLastSelected)
    QUARVEL_STAGE_TOOL_FIELD(StageToolManipLocationMode, rotateManipLocationMode, setRotateManipLocationMode,
                             m_rotateManipLocationMode, StageToolManipLocationModeLastSelected)
    QUARVEL_STAGE_TOOL_FIELD(StageToolManipLocationMode, scaleManipLocationMode, setScaleManipLocationMode,
                             m_scaleManipLocationMode, StageToolManipLocationModeLastSelected)
    QUARVEL_STAGE_TOOL_FIELD(StageToolNudgeMode, translateNudgeMode, setTranslateNudgeMode, m_translateNudgeMode,
                             StageToolNudgeModeXZ)
    QUARVEL_STAGE_TOOL_FIELD(float, translateNudgeValue, setTranslateNudgeValue, m_translateNudgeValue, 1.0f)
    QUARVEL_STAGE_TOOL_FIELD(StageToolMoveLookAtMode, moveLookAtMode, setMoveLookAtMode, m_moveLookAtMode,
                             StageToolMoveLookAtModeLookAtPoint)
    QUARVEL_STAGE_TOOL_FIELD(bool, magicTransformActive, setMagicTransformActive, m_magicTransformActive, false)
    QUARVEL_STAGE_TOOL_FIELD(bool, magicTransformLock, setMagicTransformLock, m_magicTransformLock, false)
    QUARVEL_STAGE_TOOL_FIELD(bool, magicTransformTranslate, setMagicTransformTranslate, m_magicTransformTranslate, true)
    QUARVEL_STAGE_TOOL_FIELD(bool, magicTransformRotate, setMagicTransformRotate, m_magicTransformRotate, false)
    QUARVEL_STAGE_TOOL_FIELD(bool, magicTransformShowLine, setMagicTransformShowLine, m_magicTransformShowLine, true)
    QUARVEL_STAGE_TOOL_FIELD(bool, magicTransformShowObject, setMagicTransformShowObject, m_magicTransformShowObject,
                             true)

#undef QUARVEL_STAGE_TOOL_FIELD
};
