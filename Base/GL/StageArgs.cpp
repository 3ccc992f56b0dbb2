#include "Base/GL/StageArgs.h"

namespace G3D {

void Args::setUniform(const std::string& name, const Matrix4& value) {
    std::array<float, 16> a{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            a[size_t(c * 4 + r)] = value.elt[r][c];
    m_uniforms[name] = a;
}

std::string Args::preamble() const {
    std::string text = m_preambleText;
    for (const auto& [name, value] : m_macros)
        text += "#define " + name + " " + value + "\n";
    return text;
}

} // namespace G3D
