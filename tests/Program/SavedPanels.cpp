/*
 * Reads a saved project back through the program's own core classes, picks one panel and counts
 * the pixels in its bitmap layers whose alpha is not zero.
 */
#include "SavedPanels.h"

#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <memory>

namespace SavedPanels {

long paintedPixels(const std::string& projectFile, const std::string& name, std::string& errors)
{
    Project project(1920, 1080);
    project.setCurrentFilePath(projectFile);
    errors.clear();
    if (!project.load(errors, nullptr))
        return -1;
    // An empty name gives index 0 only when there is exactly one panel; with none or several it
    // gives -1, so the choice is never a guess.
    const int index = name.empty() ? (project.panelCount() == 1 ? 0 : -1) : project.panelNameIdx(name);
    if (index < 0)
        return -1;
    std::shared_ptr<Panel> panel = project.panel(size_t(index));
    if (!panel || !panel->loadCanvas(errors) || !panel->canvas())
        return -1;
    const Canvas& canvas = *panel->canvas();
    long painted = 0;
    for (int i = 0; i < canvas.layerCount(); ++i) {
        std::shared_ptr<Layer> layer = canvas.getLayer(i);
        if (!layer || layer->type() != LayerType::Bitmap)
            continue;
        // Layers are counted separately: a point painted on two bitmap layers adds 2.
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (const uint8_t* pixel = layer->getPixel(x, y); pixel && pixel[3] != 0)
                    ++painted;
    }
    return painted;
}

} // namespace SavedPanels
