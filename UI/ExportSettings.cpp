/*
 * Answers the questions an export asks of its option record: which folder, name prefix and file
 * extension to use, and whether anything was chosen. The methods compute from the fields at each
 * call and change nothing in the record; applyTo alone writes, into the render settings it is
 * given.
 */
#include "UI/ExportSettings.h"

#include "Viewport/CanvasBaseSettings.h"

// A new overlay flag has to be added both here and in applyTo.
bool ExportOverlays::any() const {
    return canvasOrigin || actionSafeRegion || titleSafeRegion || panelName || panelTimecode || panelFocalLength ||
           panelDialogue || panelAction || panelCamera || panelColourTag;
}

// Flags that are off are passed on too, so overlays already switched on in the settings are
// cleared.
void ExportOverlays::applyTo(CanvasBaseSettings& settings) const {
    settings.setShowCanvasOrigin(canvasOrigin);
    settings.setShowActionSafeRegion(actionSafeRegion);
    settings.setShowTitleSafeRegion(titleSafeRegion);
    settings.setShowPanelName(panelName);
    settings.setShowPanelTimeCode(panelTimecode);
    settings.setShowPanelFocalLength(panelFocalLength);
    settings.setShowPanelDialogue(panelDialogue);
    settings.setShowPanelAction(panelAction);
    settings.setShowPanelCamera(panelCamera);
    settings.setShowPanelTagColor(panelColourTag);
}

// "/out" and "reel" give "/out/reel"; the result gets no closing slash from here.
std::string ExportSettings::exportFolder() const {
    return directoryName.empty() ? parentDirectory : parentDirectory + "/" + directoryName;
}

std::string ExportSettings::namePrefix() const {
    return fileNamePrefix.empty() ? std::string() : fileNamePrefix + "_";
}

std::string ExportSettings::imageExtension() const {
    switch (imageFileType) {
    case ImageJPEG:
        return "jpg";
    case ImagePSD:
        return "psd";
    // The field is a plain int, so a row outside the enum also ends up as PNG.
    default:
        return "png";
    }
}

bool ExportSettings::anyKind() const {
    return exportImages || exportVideo || exportPDF || exportScene3D || exportFinalCutProXML || exportProjectXML ||
           exportProjectCopy;
}
