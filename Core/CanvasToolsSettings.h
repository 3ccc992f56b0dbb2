#pragma once
// The state of the canvas tools that outlives a single stroke or click: the
// active and previous tool, the tool colour, the paint and eraser presets
// with their stroke shapes, and the options of every tool. Persisting it is
// the job of a subclass on the interface side, which implements load and
// save. The colours, presets and text records are shared objects that
// others may hold (a swatch widget bound to the tool colour), so the colour
// setters write into them instead of replacing them. No lock: the settings
// and their shared objects are used on the main thread.

#include "Base/Color3.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"

#include <memory>
#include <string>
#include <vector>

class BrushPreset;

namespace LayerTextTypes {
class Font;
class ParagraphStyleSheet;
class CharacterStyleSheet;
} // namespace LayerTextTypes

enum CanvasToolMode : int {
    CanvasToolNone = 0,
    CanvasToolHand = 1,
    CanvasToolZoom = 2,
    CanvasToolPaint = 3,
    CanvasToolEraser = 4,
    CanvasToolFill = 5,
    CanvasToolGradient = 6,
    CanvasToolEyedropper = 7,
    CanvasToolTranslate = 8,
    CanvasToolTransform = 9,
    CanvasToolDistort = 10,
    CanvasToolSelectRectangle = 11,
    CanvasToolSelectLasso = 12,
    CanvasToolSelectMagicWand = 13,
    CanvasToolText = 14,
};

enum CanvasToolTargetPanelsMode : int { CanvasToolTargetCurrentPanel = 0, CanvasToolTargetSelectedPanels = 1 };
enum CanvasToolTargetPanelsLayersMode : int { CanvasToolTargetCurrentLayer = 0, CanvasToolTargetSelectedLayers = 1 };
enum CanvasToolHandMode : int { CanvasToolHandPan = 0, CanvasToolHandRotate = 1 };
enum CanvasToolZoomMode : int { CanvasToolZoomDefault = 0 };
enum CanvasToolBrushMode : int {
    CanvasToolBrushFreeform = 0,
    CanvasToolBrushLine = 1,
    CanvasToolBrushRectangle = 2,
    CanvasToolBrushCircle = 3,
};
enum CanvasToolFillMode : int {
    CanvasToolFillPaintBucket = 0,
    // Fill preserving the layer's opacity.
    CanvasToolFillOpacity = 1,
    // Fill the areas enclosed by brush lines.
    CanvasToolFillQuickMatte = 2,
};
enum CanvasToolFillBoundaryMode : int { CanvasToolFillBoundaryCanvas = 0, CanvasToolFillBoundaryRange = 1 };
// Handed unchanged to the quick matte fill commands, which give it its meaning.
enum CanvasToolFillSmartMode : int { CanvasToolFillSmartDefault = 0 };
enum CanvasToolLassoMode : int { CanvasToolLassoPolygonal = 0, CanvasToolLassoFreeform = 1 };
enum CanvasToolMoveMode : int { CanvasToolMoveTranslate = 0, CanvasToolMoveClone = 1 };
enum CanvasToolCloneMode : int { CanvasToolCloneCurrentLayer = 0, CanvasToolCloneNewLayer = 1 };
enum CanvasToolAutoSelectMode : int { CanvasToolAutoSelectOff = 0, CanvasToolAutoSelectLayerUnderCursor = 1 };
enum CanvasToolTransformDistortMode : int { CanvasToolTransformDistortCorners = 0, CanvasToolTransformSkew = 1 };

class CanvasToolsSettingsData {
public:
    CanvasToolsSettingsData();
    virtual ~CanvasToolsSettingsData();
    // Restores every value; shared colour and preset objects are kept (and
    // given the reset values) unless full is set or they are missing. The
    // text records are always made anew.
    virtual void reset(bool full);

    CanvasToolMode currentTool{};
    CanvasToolMode previousTool{};
    std::shared_ptr<G3D::Color3> currentToolColorRGB;
    std::shared_ptr<G3D::Vector3> currentToolColorHSV;
    std::shared_ptr<BrushPreset> paintBrush;
    std::shared_ptr<BrushPreset> eraseBrush;
    std::shared_ptr<G3D::Color3> gradientColorA;
    std::shared_ptr<G3D::Color3> gradientColorB;
    std::shared_ptr<LayerTextTypes::Font> textCurrentFont;
    std::shared_ptr<LayerTextTypes::ParagraphStyleSheet> textCurrentParagraphStyleSheet;
    std::shared_ptr<LayerTextTypes::CharacterStyleSheet> textCurrentCharacterStyleSheet;
    // Brush radii in pixels, ascending, that the radius shortcuts step along.
    std::vector<float> radiusSteps;
    CanvasToolTargetPanelsMode targetPanelsMode{};
    CanvasToolTargetPanelsLayersMode targetPanelsLayersMode{};
    CanvasToolHandMode handMode{};
    CanvasToolZoomMode zoomMode{};
    CanvasToolBrushMode paintBrushMode{};
    CanvasToolBrushMode eraseBrushMode{};
    CanvasToolFillMode fillMode{};
    int smartFillExpandAmount{};
    CanvasToolFillSmartMode smartFillQuickMode{};
    bool smartFillNewLayer{};
    bool smartFillUseCanvasBoundary{};
    float paintBucketFillTolerance{};
    CanvasToolFillBoundaryMode paintBucketFillMode{};
    int paintBucketFillRangeX{};
    int paintBucketFillRangeY{};
    bool gradientInteractivePreview{};
    float gradientOpacityA{};
    float gradientOpacityB{};
    bool gradientBehind{};
    bool gradientNewLayer{};
    bool eyedropperAllVisibleLayers{};
    bool eyedropperCompositeBackgroundColor{};
    CanvasToolLassoMode lassoSettings{};
    CanvasToolFillMode selectionFillMode{};
    int smartSelectionFillExpandAmount{};
    CanvasToolFillSmartMode smartSelectionFillQuickMode{};
    bool smartSelectionFillUseCanvasBoundary{};
    float magicWandFillTolerance{};
    CanvasToolFillBoundaryMode magicWandFillMode{};
    int magicWandFillRangeX{};
    int magicWandFillRangeY{};
    bool showBoundaries{};
    CanvasToolMoveMode moveMode{};
    CanvasToolCloneMode cloneMode{};
    CanvasToolAutoSelectMode autoSelectMode{};
    bool transformOnCompleteSwitchToPreviousTool{};
    bool transformOnCompleteClearSelectionMask{};
    CanvasToolTransformDistortMode transformDistortMode{};
    int textCursorPos{};
    int textSelectionStart{};
    int textSelectionEnd{};
};

class CanvasToolsSettings {
public:
    CanvasToolsSettings();
    virtual ~CanvasToolsSettings();
    CanvasToolsSettings(const CanvasToolsSettings&) = delete;
    CanvasToolsSettings& operator=(const CanvasToolsSettings&) = delete;

    virtual void reset();
    // Under the settings group of a workspace; the keys belong to the subclass.
    virtual void load(const std::string& group) = 0;
    virtual void save(const std::string& group) = 0;

    CanvasToolMode currentTool() const { return m_data->currentTool; }
    CanvasToolMode previousTool() const { return m_data->previousTool; }
    // The current tool becomes the previous one, also when mode is the same.
    void setCurrentTool(CanvasToolMode mode);

    const G3D::Color3& currentToolColorRGB() const { return *m_data->currentToolColorRGB; }
    const G3D::Vector3& currentToolColorHSV() const { return *m_data->currentToolColorHSV; }
    const std::shared_ptr<G3D::Color3>& currentToolColorRGBPtr() const { return m_data->currentToolColorRGB; }
    const std::shared_ptr<G3D::Vector3>& currentToolColorHSVPtr() const { return m_data->currentToolColorHSV; }
    // Both write into the shared objects and keep RGB and HSV in step.
    void setCurrentToolColorRGB(const G3D::Color3& color);
    void setCurrentToolColorHSV(const G3D::Vector3& hsv);

    std::shared_ptr<BrushPreset> paintBrush() const { return m_data->paintBrush; }
    std::shared_ptr<BrushPreset> eraseBrush() const { return m_data->eraseBrush; }
    void setPaintBrush(std::shared_ptr<BrushPreset> preset) { m_data->paintBrush = std::move(preset); }
    void setEraseBrush(std::shared_ptr<BrushPreset> preset) { m_data->eraseBrush = std::move(preset); }

    const G3D::Color3& gradientColorA() const { return *m_data->gradientColorA; }
    const G3D::Color3& gradientColorB() const { return *m_data->gradientColorB; }
    const std::shared_ptr<G3D::Color3>& gradientColorAPtr() const { return m_data->gradientColorA; }
    const std::shared_ptr<G3D::Color3>& gradientColorBPtr() const { return m_data->gradientColorB; }
    void setGradientColorA(const G3D::Color3& color) { *m_data->gradientColorA = color; }
    void setGradientColorB(const G3D::Color3& color) { *m_data->gradientColorB = color; }

    std::shared_ptr<LayerTextTypes::Font> textCurrentFont() const { return m_data->textCurrentFont; }
    std::shared_ptr<LayerTextTypes::ParagraphStyleSheet> textCurrentParagraphStyleSheet() const {
        return m_data->textCurrentParagraphStyleSheet;
    }
    std::shared_ptr<LayerTextTypes::CharacterStyleSheet> textCurrentCharacterStyleSheet() const {
        return m_data->textCurrentCharacterStyleSheet;
    }
    void setTextCurrentFont(std::shared_ptr<LayerTextTypes::Font> font) { m_data->textCurrentFont = std::move(font); }
    void setTextCurrentParagraphStyleSheet(std::shared_ptr<LayerTextTypes::ParagraphStyleSheet> sheet) {
        m_data->textCurrentParagraphStyleSheet = std::move(sheet);
    }
    void setTextCurrentCharacterStyleSheet(std::shared_ptr<LayerTextTypes::CharacterStyleSheet> sheet) {
        m_data->textCurrentCharacterStyleSheet = std::move(sheet);
    }

    const std::vector<float>& radiusSteps() const { return m_data->radiusSteps; }

    const CanvasToolTargetPanelsMode& targetPanelsMode() const { return m_data->targetPanelsMode; }
    void setTargetPanelsMode(const CanvasToolTargetPanelsMode& value) { m_data->targetPanelsMode = value; }
    const CanvasToolTargetPanelsLayersMode& targetPanelsLayersMode() const { return m_data->targetPanelsLayersMode; }
    void setTargetPanelsLayersMode(const CanvasToolTargetPanelsLayersMode& value) {
        m_data->targetPanelsLayersMode = value;
    }
    const CanvasToolHandMode& handMode() const { return m_data->handMode; }
    void setHandMode(const CanvasToolHandMode& value) { m_data->handMode = value; }
    const CanvasToolZoomMode& zoomMode() const { return m_data->zoomMode; }
    void setZoomMode(const CanvasToolZoomMode& value) { m_data->zoomMode = value; }
    const CanvasToolBrushMode& paintBrushMode() const { return m_data->paintBrushMode; }
    void setPaintBrushMode(const CanvasToolBrushMode& value) { m_data->paintBrushMode = value; }
    const CanvasToolBrushMode& eraseBrushMode() const { return m_data->eraseBrushMode; }
    void setEraseBrushMode(const CanvasToolBrushMode& value) { m_data->eraseBrushMode = value; }
    const CanvasToolFillMode& fillMode() const { return m_data->fillMode; }
    void setFillMode(const CanvasToolFillMode& value) { m_data->fillMode = value; }
    int smartFillExpandAmount() const { return m_data->smartFillExpandAmount; }
    void setSmartFillExpandAmount(int value) { m_data->smartFillExpandAmount = value; }
    const CanvasToolFillSmartMode& smartFillQuickMode() const { return m_data->smartFillQuickMode; }
    void setSmartFillQuickMode(const CanvasToolFillSmartMode& value) { m_data->smartFillQuickMode = value; }
    bool smartFillNewLayer() const { return m_data->smartFillNewLayer; }
    void setSmartFillNewLayer(bool value) { m_data->smartFillNewLayer = value; }
    bool smartFillUseCanvasBoundary() const { return m_data->smartFillUseCanvasBoundary; }
    void setSmartFillUseCanvasBoundary(bool value) { m_data->smartFillUseCanvasBoundary = value; }
    const float& paintBucketFillTolerance() const { return m_data->paintBucketFillTolerance; }
    void setPaintBucketFillTolerance(const float& value) { m_data->paintBucketFillTolerance = value; }
    const CanvasToolFillBoundaryMode& paintBucketFillMode() const { return m_data->paintBucketFillMode; }
    void setPaintBucketFillMode(const CanvasToolFillBoundaryMode& value) { m_data->paintBucketFillMode = value; }
    int paintBucketFillRangeX() const { return m_data->paintBucketFillRangeX; }
    void setPaintBucketFillRangeX(int value) { m_data->paintBucketFillRangeX = value; }
    int paintBucketFillRangeY() const { return m_data->paintBucketFillRangeY; }
    void setPaintBucketFillRangeY(int value) { m_data->paintBucketFillRangeY = value; }
    bool gradientInteractivePreview() const { return m_data->gradientInteractivePreview; }
    void setGradientInteractivePreview(bool value) { m_data->gradientInteractivePreview = value; }
    const float& gradientOpacityA() const { return m_data->gradientOpacityA; }
    void setGradientOpacityA(const float& value) { m_data->gradientOpacityA = value; }
    const float& gradientOpacityB() const { return m_data->gradientOpacityB; }
    void setGradientOpacityB(const float& value) { m_data->gradientOpacityB = value; }
    bool gradientBehind() const { return m_data->gradientBehind; }
    void setGradientBehind(bool value) { m_data->gradientBehind = value; }
    bool gradientNewLayer() const { return m_data->gradientNewLayer; }
    void setGradientNewLayer(bool value) { m_data->gradientNewLayer = value; }
    bool eyedropperAllVisibleLayers() const { return m_data->eyedropperAllVisibleLayers; }
    void setEyedropperAllVisibleLayers(bool value) { m_data->eyedropperAllVisibleLayers = value; }
    bool eyedropperCompositeBackgroundColor() const { return m_data->eyedropperCompositeBackgroundColor; }
    void setEyedropperCompositeBackgroundColor(bool value) { m_data->eyedropperCompositeBackgroundColor = value; }
    const CanvasToolLassoMode& lassoSettings() const { return m_data->lassoSettings; }
    void setLassoSettings(const CanvasToolLassoMode& value) { m_data->lassoSettings = value; }
    const CanvasToolFillMode& selectionFillMode() const { return m_data->selectionFillMode; }
    void setSelectionFillMode(const CanvasToolFillMode& value) { m_data->selectionFillMode = value; }
    int smartSelectionFillExpandAmount() const { return m_data->smartSelectionFillExpandAmount; }
    void setSmartSelectionFillExpandAmount(int value) { m_data->smartSelectionFillExpandAmount = value; }
    const CanvasToolFillSmartMode& smartSelectionFillQuickMode() const { return m_data->smartSelectionFillQuickMode; }
    void setSmartSelectionFillQuickMode(const CanvasToolFillSmartMode& value) {
        m_data->smartSelectionFillQuickMode = value;
    }
    bool smartSelectionFillUseCanvasBoundary() const { return m_data->smartSelectionFillUseCanvasBoundary; }
    void setSmartSelectionFillUseCanvasBoundary(bool value) { m_data->smartSelectionFillUseCanvasBoundary = value; }
    const float& magicWandFillTolerance() const { return m_data->magicWandFillTolerance; }
    void setMagicWandFillTolerance(const float& value) { m_data->magicWandFillTolerance = value; }
    const CanvasToolFillBoundaryMode& magicWandFillMode() const { return m_data->magicWandFillMode; }
    void setMagicWandFillMode(const CanvasToolFillBoundaryMode& value) { m_data->magicWandFillMode = value; }
    int magicWandFillRangeX() const { return m_data->magicWandFillRangeX; }
    void setMagicWandFillRangeX(int value) { m_data->magicWandFillRangeX = value; }
    int magicWandFillRangeY() const { return m_data->magicWandFillRangeY; }
    void setMagicWandFillRangeY(int value) { m_data->magicWandFillRangeY = value; }
    bool showBoundaries() const { return m_data->showBoundaries; }
    void setShowBoundaries(bool value) { m_data->showBoundaries = value; }
    const CanvasToolMoveMode& moveMode() const { return m_data->moveMode; }
    void setMoveMode(const CanvasToolMoveMode& value) { m_data->moveMode = value; }
    const CanvasToolCloneMode& cloneMode() const { return m_data->cloneMode; }
    void setCloneMode(const CanvasToolCloneMode& value) { m_data->cloneMode = value; }
    const CanvasToolAutoSelectMode& autoSelectMode() const { return m_data->autoSelectMode; }
    void setAutoSelectMode(const CanvasToolAutoSelectMode& value) { m_data->autoSelectMode = value; }
    bool transformOnCompleteSwitchToPreviousTool() const { return m_data->transformOnCompleteSwitchToPreviousTool; }
    void setTransformOnCompleteSwitchToPreviousTool(bool value) {
        m_data->transformOnCompleteSwitchToPreviousTool = value;
    }
    bool transformOnCompleteClearSelectionMask() const { return m_data->transformOnCompleteClearSelectionMask; }
    void setTransformOnCompleteClearSelectionMask(bool value) { m_data->transformOnCompleteClearSelectionMask = value; }
    const CanvasToolTransformDistortMode& transformDistortMode() const { return m_data->transformDistortMode; }
    void setTransformDistortMode(const CanvasToolTransformDistortMode& value) { m_data->transformDistortMode = value; }
    int textCursorPos() const { return m_data->textCursorPos; }
    void setTextCursorPos(int value) { m_data->textCursorPos = value; }
    int textSelectionStart() const { return m_data->textSelectionStart; }
    void setTextSelectionStart(int value) { m_data->textSelectionStart = value; }
    int textSelectionEnd() const { return m_data->textSelectionEnd; }
    void setTextSelectionEnd(int value) { m_data->textSelectionEnd = value; }

    // Move the preset's radius to the next step above, or the last step
    // below, its current radius; nothing beyond the ends.
    void paintRadiusIncrease();
    void paintRadiusDecrease();
    void eraseRadiusIncrease();
    void eraseRadiusDecrease();

    // result = from + (to - from) with its direction snapped to a multiple
    // of 45 degrees, keeping its length.
    static void snapVectorTo45Degree(const G3D::Vector2& from, const G3D::Vector2& to, G3D::Vector2& result);

private:
    std::unique_ptr<CanvasToolsSettingsData> m_data;
};
