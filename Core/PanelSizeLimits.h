#pragma once
// The panel sides the New Project and panel size dialogs accept. A panel or
// project file declaring a larger panel is refused before anything of that
// size is allocated: 8192 x 8192 RGBA is already 256 MiB per full-size image.

namespace PanelSizeLimits {

constexpr int kMinimumSide = 4;
constexpr int kMaximumSide = 8192;

} // namespace PanelSizeLimits
