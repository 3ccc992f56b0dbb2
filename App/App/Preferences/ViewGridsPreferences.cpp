/*
 * Copies the grid settings, field by field and unchecked, into the object a view's grids are drawn
 * from; later changes here reach it only through another applyTo.
 */
#include "App/App/Preferences/ViewGridsPreferences.h"

#include "Viewport/CanvasGridsGLSettings.h"

void ViewGridsPreferences::applyTo(CanvasGridsGLSettings& to) const {
    to.enableSubdivisions = enableSubdivisions;
    to.enableMeasured = enableMeasured;
    to.xSubdivisions = xSubdivisions;
    to.ySubdivisions = ySubdivisions;
    to.colorSubdivision = colorSubdivision;
    to.fillModeSubdivisions = fillModeSubdivisions;
    to.xSizeMeasured = xSizeMeasured;
    to.ySizeMeasured = ySizeMeasured;
    to.colorMeasured = colorMeasured;
    to.fillModeMeasured = fillModeMeasured;
}
