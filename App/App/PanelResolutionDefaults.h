#pragma once
// The panel resolution presets offered for new projects.

#include <cstdint>
#include <string>
#include <vector>

class PanelResolutionDefaults {
public:
    struct Resolution {
        int32_t width = 0;
        int32_t height = 0;
        std::string label;
    };

    PanelResolutionDefaults();

    const std::vector<Resolution>& resolutions() const { return m_resolutions; }
    int size() const { return static_cast<int>(m_resolutions.size()); }
    const Resolution& operator[](int i) const { return m_resolutions[i]; }

    // The index of the first preset of exactly that size, or -1.
    int defaultIdx(int32_t width, int32_t height) const;

private:
    std::vector<Resolution> m_resolutions;
};
