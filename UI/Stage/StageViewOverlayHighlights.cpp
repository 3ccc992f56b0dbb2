/*
 * Reads and changes the rollover states of a renderer's view overlays. The getters and setters
 * reach the overlays through one helper that turns a missing renderer into null, so they share the
 * same null handling: getters give 0 or false, setters give false.
 */
#include "UI/Stage/StageViewOverlayHighlights.h"

#include "UI/Stage/StageLumbrelApp.h"
#include "Viewport/DrawGL2StageViewOverlays.h"

namespace StageViewOverlayHighlights {

namespace {

DrawGL2StageViewOverlays* overlays(const StageLumbrelApp* renderer) {
    return renderer ? renderer->viewOverlays().get() : nullptr;
}

} // namespace

int navigation(const StageLumbrelApp* renderer) {
    const DrawGL2StageViewOverlays* o = overlays(renderer);
    return o ? int(o->cameraNavOverlayRollover()) : 0;
}

bool setNavigation(StageLumbrelApp* renderer, int mode) {
    DrawGL2StageViewOverlays* o = overlays(renderer);
    // Refuses an unchanged mode, which saves a repaint, and a value outside 0 to 8 before it is
    // cast to the enumeration: 9 leaves the pad as it was and returns false.
    if (!o || int(o->cameraNavOverlayRollover()) == mode || mode < 0 || mode > 8)
        return false;
    o->setCameraNavOverlayRollover(StageNavigationOverlayMode(mode));
    return true;
}

bool translate(const StageLumbrelApp* renderer) {
    const DrawGL2StageViewOverlays* o = overlays(renderer);
    return o && o->translateOverlayRollover();
}

bool setTranslate(StageLumbrelApp* renderer, bool on) {
    DrawGL2StageViewOverlays* o = overlays(renderer);
    // Setting the state it already has reports no change.
    if (!o || o->translateOverlayRollover() == on)
        return false;
    o->setTranslateOverlayRollover(on);
    return true;
}

bool rotate(const StageLumbrelApp* renderer) {
    const DrawGL2StageViewOverlays* o = overlays(renderer);
    return o && o->rotateOverlayRollover();
}

bool setRotate(StageLumbrelApp* renderer, bool on) {
    DrawGL2StageViewOverlays* o = overlays(renderer);
    if (!o || o->rotateOverlayRollover() == on)
        return false;
    o->setRotateOverlayRollover(on);
    return true;
}

} // namespace StageViewOverlayHighlights
