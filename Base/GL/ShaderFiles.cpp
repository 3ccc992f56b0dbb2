#include "Base/GL/ShaderFiles.h"

#include "Base/FileSystem.h"
#include "Base/MacUtils.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace G3D {

namespace {

// The folder below the resource folder that holds every shader.
const char* const kShaderFolder = "Shaders";

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The vertex stage of a pixel-only stage shader ("deferred.pix"): the
// rectangle of RenderDevice::apply in the device's matrices, with its
// texture coordinates.
const char* const kFullScreenVertex = R"(attribute vec3 positions;
attribute vec2 texCoords;
uniform mat4 g3d_ObjectToScreenMatrix;
varying vec2 g3d_TexCoord;
void main() {
    g3d_TexCoord = texCoords;
    gl_Position = g3d_ObjectToScreenMatrix * vec4(positions, 1.0);
}
)";

} // namespace

bool ShaderFiles::read(const std::string& pattern, std::string& errors) {
    const std::string folder = FilePath::concat(MacUtils::getResourcePath(), kShaderFolder);
    std::vector<std::string> files;
    FileSystem::getFiles(FilePath::concat(folder, pattern), files, true);
    for (const std::string& file : files) {
        const std::string ext = FilePath::ext(file);
        std::string* target = nullptr;
        if (ext == "vert" || ext == "vrt")
            target = &vertex;
        else if (ext == "frag" || ext == "pix")
            target = &fragment;
        else if (ext == "geom" || ext == "geo")
            target = &geometry;
        if (target && !readText(file, *target))
            errors += "Shader file " + file + " cannot be read.\n";
    }
    const bool pixelOnly = pattern.size() > 4 && pattern.compare(pattern.size() - 4, 4, ".pix") == 0;
    if (vertex.empty() && !fragment.empty() && pixelOnly)
        vertex = kFullScreenVertex;
    if (vertex.empty() || fragment.empty()) {
        errors += "Shader " + pattern + " not found in " + folder + ".\n";
        return false;
    }
    return true;
}

} // namespace G3D
