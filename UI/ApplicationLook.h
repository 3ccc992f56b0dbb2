#pragma once
// The application's palette: the dark colours of the main window and its
// palettes, so that every dialog, menu, message box and file chooser the
// program makes without a style sheet of its own matches them. Disabled text
// stays readable and the focus and selection marks keep the workspace's
// orange.

#include <QPalette>

namespace ApplicationLook {

// The dark palette, with the link colours the information windows use.
QPalette darkPalette();

} // namespace ApplicationLook
