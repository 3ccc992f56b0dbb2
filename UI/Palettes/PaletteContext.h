#pragma once
// What several palettes read from or hand to the running application. Each
// works without an application (tests): then it gives null, the default or
// nothing.

#include <QString>

#include <memory>
#include <string>

class AssetEntry;
class BrushPresets;
class Command;
class DrawSkiaStyle;

namespace PaletteContext {

// The interface's drawing style, or a default one.
const DrawSkiaStyle& drawingStyle();

// The brush preset library; null without one.
std::shared_ptr<BrushPresets> brushPresets();

// The asset of that key in the application's asset map; null when absent.
std::shared_ptr<AssetEntry> assetEntry(const std::string& key);

// The workspace layout in use ("Canvas" without the interface).
std::string currentUI();

// The folder a file dialog last used under that settings key, else the
// documents folder.
QString startFolder(const char* key);

// Tells the application the tool settings changed.
void notifyToolsChanged();

// Runs the command with an undo point on the current workspace; without one
// the command is deleted unrun.
void run(Command* command);

} // namespace PaletteContext
