#pragma once
// How a camera's high-dynamic-range image is exposed for the screen:
// sensitivity scales the radiance, the tone curve maps each channel of the
// scaled value, gamma encodes it, and bloom adds a blurred glow of the
// bright parts with the given strength (0: none).

#include "Base/Spline.h"

namespace G3D {

class FilmSettings {
public:
    FilmSettings() { setIdentityToneCurve(); }

    float gamma() const { return m_gamma; }
    void setGamma(float g) { m_gamma = g; }
    float sensitivity() const { return m_sensitivity; }
    void setSensitivity(float s) { m_sensitivity = s; }
    float bloomStrength() const { return m_bloomStrength; }
    void setBloomStrength(float s) { m_bloomStrength = s; }
    // The bloom's radius as a fraction of the image's width.
    float bloomRadiusFraction() const { return m_bloomRadiusFraction; }
    void setBloomRadiusFraction(float f) { m_bloomRadiusFraction = f; }

    const Spline& toneCurve() const { return m_toneCurve; }
    Spline& toneCurve() { return m_toneCurve; }
    void setToneCurve(const Spline& curve) { m_toneCurve = curve; }
    // (0, 0) to (1, 1), linear, clamped.
    void setIdentityToneCurve() {
        m_toneCurve.clear();
        m_toneCurve.append(0.0f, 0.0f);
        m_toneCurve.append(1.0f, 1.0f);
        m_toneCurve.extrapolationMode = Spline::EXTRAPOLATE_CLAMP;
        m_toneCurve.interpolationMode = Spline::INTERPOLATE_LINEAR;
    }

private:
    float m_gamma = 2.2f;
    float m_sensitivity = 1.0f;
    float m_bloomStrength = 0.0f;
    float m_bloomRadiusFraction = 0.0f;
    Spline m_toneCurve;
};

} // namespace G3D
