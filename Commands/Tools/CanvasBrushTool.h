#pragma once
// The commands library's brush tool: keeps the sampling state of one stroke,
// turns a pointer sample (already in canvas pixels) into dab centres with the
// stroke sampling rules and has the brush renderer stamp them into a layer,
// normally the panel's draw-overlay layer. The dab spacing comes from the
// preset. Main thread only; one stroke at a time.

#include "App/Tools/BrushSampling.h"
#include "Base/Color3.h"
#include "Base/Vector2.h"
#include "Commands/Tools/CanvasToolBase.h"
#include "Core/CanvasToolsSettings.h"

#include <memory>
#include <unordered_set>
#include <vector>

class BrushPreset;
class Layer;

class CanvasBrushTool : public CanvasToolBase {
public:
    CanvasBrushTool();
    ~CanvasBrushTool() override;

    // Back to idle: the next freeform evaluation starts a stroke.
    void resetStoke();

    // Distance between dab centres in canvas pixels for a preset: its spacing
    // (a fraction of the diameter), narrowed by a tip texture's aspect and by
    // the shape, times the diameter; at least 1.
    static float dabSpacing(const BrushPreset& preset);

    // One freeform pointer sample; appends a centre, pressure and tilt per
    // dab. previousPosition, prevPressure, prevTilt and flowFollowsPressure
    // are accepted and unused: the stroke remembers its last sample.
    void brushFreeformInterpolation(std::vector<G3D::Vector2>& points, std::vector<float>& pressures,
                                    std::vector<G3D::Vector2>& tilts, bool flowFollowsPressure,
                                    bool spacingFollowsPressure, bool smoothing, float spacing,
                                    const G3D::Vector2& position, const G3D::Vector2& previousPosition,
                                    float pressure, float prevPressure, const G3D::Vector2& tilt,
                                    const G3D::Vector2& prevTilt);
    // The figures from startPosition to position, appended to points().
    // constrain makes the line horizontal or vertical (whichever axis the
    // drag moved further along) and the boxes square.
    void brushLineInterpolation(float spacing, const G3D::Vector2& position, const G3D::Vector2& startPosition,
                                bool constrain);
    void brushRectangleInterpolation(float spacing, const G3D::Vector2& position, const G3D::Vector2& startPosition,
                                     bool constrain);
    void brushCircleInterpolation(float spacing, const G3D::Vector2& position, const G3D::Vector2& startPosition,
                                  bool constrain);

    // Samples one pointer event by mode and renders the dabs into overlay
    // (limited by maskLayer when given), then gives the overlay the preset's
    // opacity. For the figure modes previousPosition is the press position.
    // True when the renderer reported changed tiles; a sample that yields no
    // dab renders nothing and leaves the overlay as it was.
    bool brushEvaluation(std::shared_ptr<Layer> overlay, std::shared_ptr<Layer> maskLayer,
                         std::unordered_set<int>& changedTiles, std::shared_ptr<BrushPreset> preset,
                         CanvasToolBrushMode mode, bool erase, const G3D::Color3& colour,
                         const G3D::Color3& secondColour, const G3D::Vector2& position,
                         const G3D::Vector2& previousPosition, const G3D::Vector2& direction, float pressure,
                         float prevPressure, const G3D::Vector2& tilt, const G3D::Vector2& prevTilt, bool constrain);

    // The dabs of the last evaluation.
    const std::vector<G3D::Vector2>& points() const { return m_points; }
    const std::vector<float>& pressures() const { return m_pressures; }
    const std::vector<G3D::Vector2>& tilts() const { return m_tilts; }
    const BrushSampling::FreeformState& state() const { return m_state; }

private:
    std::vector<G3D::Vector2> m_points;
    std::vector<float> m_pressures;
    std::vector<G3D::Vector2> m_tilts;
    // distance, strokeStarted, lastPoint, hasAnchor, anchor and the curve
    // scratch lists.
    BrushSampling::FreeformState m_state;
};
