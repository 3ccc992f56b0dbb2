#pragma once
// Grid settings shared by the canvas and stage preferences. The field names
// are the keys under which the interface persists them.

#include "Base/Color4.h"

class CanvasGridsGLSettings;

class ViewGridsPreferences {
public:
    ViewGridsPreferences() = default;

    // Gives a view's grid drawer these settings.
    void applyTo(CanvasGridsGLSettings& to) const;

    bool enableSubdivisions = true;
    bool enableMeasured = false;
    // The panel is divided into xSubdivisions by ySubdivisions cells.
    int xSubdivisions = 3;
    int ySubdivisions = 3;
    G3D::Color4 colorSubdivision = G3D::Color4(0.0f, 1.0f, 1.0f, 0.9f);
    int fillModeSubdivisions = 1;
    // Cells of this many pixels.
    int xSizeMeasured = 200;
    int ySizeMeasured = 200;
    G3D::Color4 colorMeasured = G3D::Color4(1.0f, 0.0f, 1.0f, 0.9f);
    int fillModeMeasured = 0;
};
