/*
 * Fills the fixed preset list and looks presets up by size.
 */
#include "App/App/PanelResolutionDefaults.h"

// The order here sets the indices defaultIdx returns.
PanelResolutionDefaults::PanelResolutionDefaults()
    : m_resolutions{
          {4096, 3112, "4k Film"},
          {2048, 1556, "2k Film"},
          {3840, 2160, "Ultra HD TV"},
          {1920, 1080, "Full HD TV"},
          {1280, 720, "HD Ready TV"},
          {788, 576, "PAL Square Pixel"},
          {720, 534, "NTSC Square Pixel"},
      }
{
}

int PanelResolutionDefaults::defaultIdx(int32_t width, int32_t height) const
{
    // Width and height are not interchangeable: 1920 by 1080 gives 3, 1080 by 1920 gives -1.
    for (size_t i = 0; i < m_resolutions.size(); ++i) {
        if (m_resolutions[i].width == width && m_resolutions[i].height == height)
            return static_cast<int>(i);
    }
    return -1;
}
