#pragma once
// The highlight states of a stage view's navigation, translate and rotate
// pads, read and set through the renderer's view overlays by plain values,
// so that the view's input handlers need not include the overlay drawer.
// Each setter answers whether the state changed (the view then repaints);
// without a renderer or overlays nothing changes.

class StageLumbrelApp;

namespace StageViewOverlayHighlights {

// The navigation pad's state: a navigation mode, 8 for hovered, 0 for none.
int navigation(const StageLumbrelApp* renderer);
bool setNavigation(StageLumbrelApp* renderer, int mode);
bool translate(const StageLumbrelApp* renderer);
bool setTranslate(StageLumbrelApp* renderer, bool on);
bool rotate(const StageLumbrelApp* renderer);
bool setRotate(StageLumbrelApp* renderer, bool on);

} // namespace StageViewOverlayHighlights
