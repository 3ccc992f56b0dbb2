#include "Core/StageEntryPrimitiveCurves.h"

StageEntryPrimitiveCurves::StageEntryPrimitiveCurves(const std::string& label, StageEntryPrimitiveCurvesType curveType,
                                                     StageEntryPrimitiveCurvesInterpolation interpolation,
                                                     const std::shared_ptr<StageEntryAttribute>& P,
                                                     const std::shared_ptr<StageEntryAttribute>& widths,
                                                     bool copyAttributes)
    : StageEntryPrimitive(label), m_curveType(curveType), m_interpolation(interpolation) {
    setAttribute("P", P, copyAttributes);
    setAttribute("widths", widths, copyAttributes);
}

std::shared_ptr<StageEntry> StageEntryPrimitiveCurves::copy() const {
    return std::make_shared<StageEntryPrimitiveCurves>(*this);
}

void StageEntryPrimitiveCurves::boundingBox(G3D::AABox& box, bool includeChildren, bool accumulate, bool) {
    if (!accumulate)
        box = G3D::AABox();
    if (auto p = attribute("P")) {
        const auto w = attribute("widths");
        const std::vector<float> none;
        const std::vector<float>& widths = w ? w->asFloat() : none;
        const auto& points = p->asVector3();
        for (size_t i = 0; i < points.size(); ++i) {
            if (i < widths.size()) {
                const G3D::Vector3 r(widths[i], widths[i], widths[i]);
                box.merge(G3D::AABox(points[i] - r, points[i] + r));
            } else {
                box.merge(points[i]);
            }
        }
    }
    if (includeChildren)
        addChildBoxes(box);
}
