#include "Core/CanvasToolsSettings.h"

#include "Core/BrushPreset.h"
#include "Core/LayerTextStyleSheets.h"
#include "Core/LayerTextTypes.h"
#include "Core/Log.h"

#include <cmath>
#include <numbers>

namespace {

constexpr G3D::Color3 defaultToolColor(0.19f, 0.33f, 0.73f);

// Brush radii in pixels offered by the radius shortcuts.
const std::vector<float> radiusStepTable = {
    0.5f,   1.0f,   1.5f,   2.0f,    2.5f,    3.0f,    3.5f,    4.0f,    5.0f,   6.0f,   7.0f,   8.0f,
    9.0f,   10.0f,  15.0f,  20.0f,   25.0f,   30.0f,   35.0f,   40.0f,   45.0f,  50.0f,  60.0f,  70.0f,
    80.0f,  90.0f,  100.0f, 125.0f,  150.0f,  175.0f,  200.0f,  250.0f,  300.0f, 400.0f, 500.0f, 600.0f,
    700.0f, 800.0f, 900.0f, 1000.0f, 1200.0f, 1400.0f, 1600.0f, 1800.0f, 2000.0f};

void resetPreset(std::shared_ptr<BrushPreset>& preset, bool full) {
    if (full || !preset)
        preset = std::make_shared<BrushPreset>();
    preset->resetToDefault();
}

void stepUp(BrushPreset& preset, const std::vector<float>& steps) {
    for (float step : steps) {
        if (step > preset.radius()) {
            preset.setRadius(step);
            return;
        }
    }
}

void stepDown(BrushPreset& preset, const std::vector<float>& steps) {
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (*it < preset.radius()) {
            preset.setRadius(*it);
            return;
        }
    }
}

} // namespace

CanvasToolsSettingsData::CanvasToolsSettingsData() : radiusSteps(radiusStepTable) {}

CanvasToolsSettingsData::~CanvasToolsSettingsData() = default;

void CanvasToolsSettingsData::reset(bool full) {
    logStream() << "CanvasToolsSettingsData::reset \n";
    currentTool = CanvasToolPaint;
    previousTool = CanvasToolNone;
    targetPanelsMode = CanvasToolTargetCurrentPanel;
    targetPanelsLayersMode = CanvasToolTargetCurrentLayer;
    handMode = CanvasToolHandPan;
    zoomMode = CanvasToolZoomDefault;

    resetPreset(paintBrush, full);
    paintBrushMode = CanvasToolBrushFreeform;
    resetPreset(eraseBrush, full);
    eraseBrushMode = CanvasToolBrushFreeform;

    if (full || !currentToolColorRGB || !currentToolColorHSV) {
        currentToolColorRGB = std::make_shared<G3D::Color3>();
        currentToolColorHSV = std::make_shared<G3D::Vector3>();
    }
    *currentToolColorRGB = defaultToolColor;
    *currentToolColorHSV = G3D::Color3::toHSV(defaultToolColor);

    if (full || !gradientColorA || !gradientColorB) {
        gradientColorA = std::make_shared<G3D::Color3>();
        gradientColorB = std::make_shared<G3D::Color3>();
    }
    *gradientColorA = G3D::Color3::red();
    *gradientColorB = G3D::Color3::green();

    fillMode = CanvasToolFillPaintBucket;
    smartFillExpandAmount = 100;
    smartFillQuickMode = CanvasToolFillSmartDefault;
    smartFillNewLayer = true;
    smartFillUseCanvasBoundary = true;
    paintBucketFillTolerance = 0.15f;
    paintBucketFillMode = CanvasToolFillBoundaryCanvas;
    paintBucketFillRangeX = 1000;
    paintBucketFillRangeY = 1000;
    gradientInteractivePreview = true;
    gradientOpacityA = 1.0f;
    gradientOpacityB = 1.0f;
    gradientBehind = false;
    gradientNewLayer = true;
    eyedropperAllVisibleLayers = true;
    eyedropperCompositeBackgroundColor = true;
    lassoSettings = CanvasToolLassoFreeform;
    selectionFillMode = CanvasToolFillPaintBucket;
    smartSelectionFillExpandAmount = 100;
    smartSelectionFillQuickMode = CanvasToolFillSmartDefault;
    smartSelectionFillUseCanvasBoundary = true;
    magicWandFillTolerance = 0.15f;
    magicWandFillMode = CanvasToolFillBoundaryCanvas;
    magicWandFillRangeX = 1000;
    magicWandFillRangeY = 1000;
    showBoundaries = true;
    moveMode = CanvasToolMoveTranslate;
    cloneMode = CanvasToolCloneNewLayer;
    autoSelectMode = CanvasToolAutoSelectLayerUnderCursor;
    transformOnCompleteSwitchToPreviousTool = false;
    transformOnCompleteClearSelectionMask = false;
    transformDistortMode = CanvasToolTransformDistortCorners;
    textCursorPos = -1;
    textSelectionStart = -1;
    textSelectionEnd = -1;

    textCurrentFont = std::make_shared<LayerTextTypes::Font>();
    textCurrentParagraphStyleSheet = std::make_shared<LayerTextTypes::ParagraphStyleSheet>();
    textCurrentCharacterStyleSheet = std::make_shared<LayerTextTypes::CharacterStyleSheet>();
}

CanvasToolsSettings::CanvasToolsSettings() : m_data(std::make_unique<CanvasToolsSettingsData>()) {
    m_data->reset(false);
}

CanvasToolsSettings::~CanvasToolsSettings() = default;

void CanvasToolsSettings::reset() { m_data->reset(false); }

void CanvasToolsSettings::setCurrentTool(CanvasToolMode mode) {
    m_data->previousTool = m_data->currentTool;
    m_data->currentTool = mode;
}

void CanvasToolsSettings::setCurrentToolColorRGB(const G3D::Color3& color) {
    *m_data->currentToolColorRGB = color;
    *m_data->currentToolColorHSV = G3D::Color3::toHSV(color);
}

void CanvasToolsSettings::setCurrentToolColorHSV(const G3D::Vector3& hsv) {
    *m_data->currentToolColorHSV = hsv;
    *m_data->currentToolColorRGB = G3D::Color3::fromHSV(hsv);
}

void CanvasToolsSettings::paintRadiusIncrease() {
    if (m_data->paintBrush)
        stepUp(*m_data->paintBrush, m_data->radiusSteps);
}

void CanvasToolsSettings::paintRadiusDecrease() {
    if (m_data->paintBrush)
        stepDown(*m_data->paintBrush, m_data->radiusSteps);
}

void CanvasToolsSettings::eraseRadiusIncrease() {
    if (m_data->eraseBrush)
        stepUp(*m_data->eraseBrush, m_data->radiusSteps);
}

void CanvasToolsSettings::eraseRadiusDecrease() {
    if (m_data->eraseBrush)
        stepDown(*m_data->eraseBrush, m_data->radiusSteps);
}

void CanvasToolsSettings::snapVectorTo45Degree(const G3D::Vector2& from, const G3D::Vector2& to, G3D::Vector2& result) {
    const G3D::Vector2 d = to - from;
    const float length = d.length();
    if (!(length > 0.0f)) {
        result = from;
        return;
    }
    constexpr float pi = std::numbers::pi_v<float>;
    const float a = (d / length).angle();
    float snapped = 0.0f;
    if (a >= 7.0f * pi / 8.0f)
        snapped = pi;
    else if (a >= 5.0f * pi / 8.0f)
        snapped = 3.0f * pi / 4.0f;
    else if (a >= 3.0f * pi / 8.0f)
        snapped = pi / 2.0f;
    else if (a >= pi / 8.0f)
        snapped = pi / 4.0f;
    else if (a <= -7.0f * pi / 8.0f)
        snapped = -pi;
    else if (a <= -5.0f * pi / 8.0f)
        snapped = -3.0f * pi / 4.0f;
    else if (a <= -3.0f * pi / 8.0f)
        snapped = -pi / 2.0f;
    else if (a <= -pi / 8.0f)
        snapped = -pi / 4.0f;
    result = from + G3D::Vector2::normalFromAngle(snapped) * length;
}
