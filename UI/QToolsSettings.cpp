#include "UI/QToolsSettings.h"

#include "Core/BrushPreset.h"
#include "UI/SettingsExchange.h"
#include "UI/SettingsSession.h"

#include <QSettings>

#include <memory>

namespace {

using Io = SettingsExchange;

// A range stored by an older build may hold a fraction; it reads truncated
// toward zero and is written back as an integer.
template <class Set>
void range(Io& io, const char* key, int value, Set set) {
    if (io.loading())
        set(static_cast<int>(io.settings().value(QLatin1String(key), double(value)).toDouble()));
    else
        storeSetting(io.settings(), QLatin1String(key), value);
}

void exchangeCanvasTools(CanvasToolsSettings& t, const std::string& ui, bool loading) {
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(QCanvasToolsSettings::group(ui));
    Io io(settings, loading);

    io.integer("currentTool", t.currentTool(), [&t](int v) {
        // Twice, so the previous tool is the loaded tool too.
        t.setCurrentTool(CanvasToolMode(v));
        t.setCurrentTool(CanvasToolMode(v));
    });
    io.integer("targetPanelsMode", t.targetPanelsMode(),
               [&t](int v) { t.setTargetPanelsMode(CanvasToolTargetPanelsMode(v)); });
    io.integer("targetPanelsLayersMode", t.targetPanelsLayersMode(),
               [&t](int v) { t.setTargetPanelsLayersMode(CanvasToolTargetPanelsLayersMode(v)); });
    io.integer("handMode", t.handMode(), [&t](int v) { t.setHandMode(CanvasToolHandMode(v)); });
    io.integer("zoomMode", t.zoomMode(), [&t](int v) { t.setZoomMode(CanvasToolZoomMode(v)); });
    io.integer("paintBrushMode", t.paintBrushMode(), [&t](int v) { t.setPaintBrushMode(CanvasToolBrushMode(v)); });

    // RGB and HSV are kept as stored; neither is derived from the other.
    G3D::Color3& rgb = *t.currentToolColorRGBPtr();
    G3D::Vector3& hsv = *t.currentToolColorHSVPtr();
    io.real("paintColorR", rgb.r);
    io.real("paintColorG", rgb.g);
    io.real("paintColorB", rgb.b);
    io.real("paintColorH", hsv.x);
    io.real("paintColorS", hsv.y);
    io.real("paintColorV", hsv.z);

    io.integer("eraseBrushMode", t.eraseBrushMode(), [&t](int v) { t.setEraseBrushMode(CanvasToolBrushMode(v)); });
    io.integer("fillMode", t.fillMode(), [&t](int v) { t.setFillMode(CanvasToolFillMode(v)); });
    io.integer("smartFillExpandAmount", t.smartFillExpandAmount(), [&t](int v) { t.setSmartFillExpandAmount(v); });
    io.integer("smartFillQuickMode", t.smartFillQuickMode(),
               [&t](int v) { t.setSmartFillQuickMode(CanvasToolFillSmartMode(v)); });
    io.flag("smartFillNewLayer", t.smartFillNewLayer(), [&t](bool v) { t.setSmartFillNewLayer(v); });
    io.flag("smartFillUseCanvasBoundary", t.smartFillUseCanvasBoundary(),
            [&t](bool v) { t.setSmartFillUseCanvasBoundary(v); });
    io.real("paintBucketFillTolerance", t.paintBucketFillTolerance(),
            [&t](float v) { t.setPaintBucketFillTolerance(v); });
    io.integer("paintBucketFillMode", t.paintBucketFillMode(),
               [&t](int v) { t.setPaintBucketFillMode(CanvasToolFillBoundaryMode(v)); });
    range(io, "paintBucketFillRangeX", t.paintBucketFillRangeX(), [&t](int v) { t.setPaintBucketFillRangeX(v); });
    range(io, "paintBucketFillRangeY", t.paintBucketFillRangeY(), [&t](int v) { t.setPaintBucketFillRangeY(v); });
    io.flag("eyedropperAllVisibleLayers", t.eyedropperAllVisibleLayers(),
            [&t](bool v) { t.setEyedropperAllVisibleLayers(v); });
    io.flag("eyedropperCompositeBackgroundColor", t.eyedropperCompositeBackgroundColor(),
            [&t](bool v) { t.setEyedropperCompositeBackgroundColor(v); });
    io.flag("gradientInteractivePreview", t.gradientInteractivePreview(),
            [&t](bool v) { t.setGradientInteractivePreview(v); });

    G3D::Color3& a = *t.gradientColorAPtr();
    G3D::Color3& b = *t.gradientColorBPtr();
    io.single("gradientColorAR", a.r);
    io.single("gradientColorAG", a.g);
    io.single("gradientColorAB", a.b);
    io.single("gradientColorBR", b.r);
    io.single("gradientColorBG", b.g);
    io.single("gradientColorBB", b.b);
    io.single("gradientOpacityA", t.gradientOpacityA(), [&t](float v) { t.setGradientOpacityA(v); });
    io.single("gradientOpacityB", t.gradientOpacityB(), [&t](float v) { t.setGradientOpacityB(v); });
    io.flag("gradientBehind", t.gradientBehind(), [&t](bool v) { t.setGradientBehind(v); });
    io.flag("gradientNewLayer", t.gradientNewLayer(), [&t](bool v) { t.setGradientNewLayer(v); });

    io.integer("lassoSettings", t.lassoSettings(), [&t](int v) { t.setLassoSettings(CanvasToolLassoMode(v)); });
    io.integer("selectionFillMode", t.selectionFillMode(),
               [&t](int v) { t.setSelectionFillMode(CanvasToolFillMode(v)); });
    io.integer("smartSelectionFillExpandAmount", t.smartSelectionFillExpandAmount(),
               [&t](int v) { t.setSmartSelectionFillExpandAmount(v); });
    io.integer("smartSelectionFillQuickMode", t.smartSelectionFillQuickMode(),
               [&t](int v) { t.setSmartSelectionFillQuickMode(CanvasToolFillSmartMode(v)); });
    io.flag("smartSelectionFillUseCanvasBoundary", t.smartSelectionFillUseCanvasBoundary(),
            [&t](bool v) { t.setSmartSelectionFillUseCanvasBoundary(v); });
    io.real("magicWandFillTolerance", t.magicWandFillTolerance(), [&t](float v) { t.setMagicWandFillTolerance(v); });
    io.integer("magicWandFillMode", t.magicWandFillMode(),
               [&t](int v) { t.setMagicWandFillMode(CanvasToolFillBoundaryMode(v)); });
    range(io, "magicWandFillRangeX", t.magicWandFillRangeX(), [&t](int v) { t.setMagicWandFillRangeX(v); });
    range(io, "magicWandFillRangeY", t.magicWandFillRangeY(), [&t](int v) { t.setMagicWandFillRangeY(v); });
    io.flag("showBoundaries", t.showBoundaries(), [&t](bool v) { t.setShowBoundaries(v); });
    io.integer("moveMode", t.moveMode(), [&t](int v) { t.setMoveMode(CanvasToolMoveMode(v)); });
    io.integer("cloneMode", t.cloneMode(), [&t](int v) { t.setCloneMode(CanvasToolCloneMode(v)); });
    io.integer("autoSelectMode", t.autoSelectMode(),
               [&t](int v) { t.setAutoSelectMode(CanvasToolAutoSelectMode(v)); });
    io.flag("transformOnCompleteSwitchToPreviousTool", t.transformOnCompleteSwitchToPreviousTool(),
            [&t](bool v) { t.setTransformOnCompleteSwitchToPreviousTool(v); });
    io.flag("transformOnCompleteClearSelectionMask", t.transformOnCompleteClearSelectionMask(),
            [&t](bool v) { t.setTransformOnCompleteClearSelectionMask(v); });
    io.integer("transformDistortMode", t.transformDistortMode(),
               [&t](int v) { t.setTransformDistortMode(CanvasToolTransformDistortMode(v)); });
    settings.endGroup();
}

} // namespace

QCanvasToolsSettings::QCanvasToolsSettings() { QCanvasToolsSettings::reset(); }

QCanvasToolsSettings::~QCanvasToolsSettings() = default;

void QCanvasToolsSettings::reset() { CanvasToolsSettings::reset(); }

QString QCanvasToolsSettings::group(const std::string& ui) {
    return QStringLiteral("UI/") + QString::fromStdString(ui) + QStringLiteral("/ToolSettings/CanvasTools/");
}

void QCanvasToolsSettings::load(const std::string& ui) {
    // The reset restores the installed presets in place; stand-ins take the
    // reset so the user's presets come through the load untouched.
    std::shared_ptr<BrushPreset> paint = paintBrush();
    std::shared_ptr<BrushPreset> erase = eraseBrush();
    setPaintBrush(std::make_shared<BrushPreset>());
    setEraseBrush(std::make_shared<BrushPreset>());
    reset();
    setPaintBrush(paint);
    setEraseBrush(erase);
    exchangeCanvasTools(*this, ui, true);
}

void QCanvasToolsSettings::save(const std::string& ui) { exchangeCanvasTools(*this, ui, false); }

QStageToolsSettings::QStageToolsSettings() { QStageToolsSettings::reset(); }

void QStageToolsSettings::reset() { StageToolsSettings::reset(); }

void QStageToolsSettings::load(const std::string&) { reset(); }

void QStageToolsSettings::save(const std::string&) {}
