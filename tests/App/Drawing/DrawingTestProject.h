#pragma once
// Small projects for the drawer tests: panels with a JPEG preview of one
// colour, made in memory.

#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"

#include <memory>
#include <string>

namespace DrawingTest {

// A width x height JPEG of one colour, as panels keep their previews.
inline std::shared_ptr<SimpleImage> jpegPreview(int width, int height, unsigned char r, unsigned char g,
                                                unsigned char b) {
    SimpleImage raw(width, height, 4);
    for (int i = 0; i < width * height; ++i) {
        raw.data[4 * i + 0] = r;
        raw.data[4 * i + 1] = g;
        raw.data[4 * i + 2] = b;
        raw.data[4 * i + 3] = 255;
    }
    return raw.compressJPEG(95);
}

// A panel of the project's default size appended to the project.
inline std::shared_ptr<Panel> addPanel(Project& project, const std::string& name) {
    auto panel = std::make_shared<Panel>(name, project.defaultCanvasWidth(), project.defaultCanvasheight(),
                                         project.defaults());
    project.panels().push_back(panel);
    project.settings()->updateTimingPanelDurationsList();
    return panel;
}

} // namespace DrawingTest
