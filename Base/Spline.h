#pragma once
// A float curve through control points (time, value), times ascending.
// Interpolation 0 steps (the value of the last control at or before t),
// 1 linear. Extrapolation outside the first and last times: 0 linear along
// the end segment, 1 clamped to the end value. An empty spline is 0
// everywhere; one control is constant.

#include <algorithm>
#include <vector>

namespace G3D {

class Spline {
public:
    enum ExtrapolationMode { EXTRAPOLATE_LINEAR = 0, EXTRAPOLATE_CLAMP = 1 };
    enum InterpolationMode { INTERPOLATE_STEP = 0, INTERPOLATE_LINEAR = 1 };

    std::vector<float> time;
    std::vector<float> control;
    int extrapolationMode = EXTRAPOLATE_CLAMP;
    int interpolationMode = INTERPOLATE_LINEAR;

    void clear() {
        time.clear();
        control.clear();
    }
    void append(float t, float value) {
        time.push_back(t);
        control.push_back(value);
    }
    int size() const { return int(std::min(time.size(), control.size())); }

    float evaluate(float t) const {
        const int n = size();
        if (n == 0)
            return 0.0f;
        if (n == 1)
            return control[0];
        int i = 0;
        if (t <= time[0]) {
            if (extrapolationMode == EXTRAPOLATE_CLAMP || t == time[0])
                return control[0];
            i = 0;
        } else if (t >= time[n - 1]) {
            if (extrapolationMode == EXTRAPOLATE_CLAMP || t == time[n - 1])
                return control[n - 1];
            i = n - 2;
        } else {
            i = int(std::upper_bound(time.begin(), time.begin() + n, t) - time.begin()) - 1;
        }
        if (interpolationMode == INTERPOLATE_STEP && t >= time[0] && t <= time[n - 1])
            return control[i];
        const float dt = time[i + 1] - time[i];
        const float s = dt != 0.0f ? (t - time[i]) / dt : 0.0f;
        return control[i] + (control[i + 1] - control[i]) * s;
    }

    bool operator==(const Spline& o) const {
        return time == o.time && control == o.control && extrapolationMode == o.extrapolationMode &&
               interpolationMode == o.interpolationMode;
    }
};

} // namespace G3D
