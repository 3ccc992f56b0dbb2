#include "Base/UniversalMaterial.h"

#include <mutex>

namespace G3D {

namespace {
// Guards the decoder, which the renderer installs on the main thread while
// background panel loads and map reads may already use it.
std::mutex decoderMutex;
UniversalMaterial::TextureDecoder textureDecoder; // guarded by decoderMutex
} // namespace

void UniversalMaterial::setTextureDecoder(TextureDecoder decoder) {
    std::lock_guard<std::mutex> lock(decoderMutex);
    textureDecoder = std::move(decoder);
}

UniversalMaterial::TextureUpload UniversalMaterial::decodeMap(const std::string& path, MapKind kind) {
    TextureDecoder decoder;
    {
        std::lock_guard<std::mutex> lock(decoderMutex);
        decoder = textureDecoder;
    }
    if (!decoder || path.empty())
        return {};
    return decoder(path, kind);
}

std::shared_ptr<Texture> UniversalMaterial::Specification::load(const std::string& path, MapKind kind) {
    const TextureUpload upload = decodeMap(path, kind);
    return upload ? upload() : nullptr;
}

std::shared_ptr<UniversalMaterial> UniversalMaterial::create(const std::string& name, const Specification& specs, bool,
                                                             bool) {
    auto m = std::make_shared<UniversalMaterial>(name, specs);
    m->computeDefines(m->m_defines);
    return m;
}

void UniversalMaterial::computeDefines(std::string& defines) const {
    const Specification& s = m_specification;
    if (s.lambertianTexture)
        defines += "#define HAS_LAMBERTIAN_MAP 1\n";
    if (s.glossyTexture)
        defines += "#define HAS_GLOSSY_MAP 1\n";
    if (s.normalMapTexture && s.normalAmount != 0.0f)
        defines += "#define HAS_NORMAL_MAP 1\n";
    if (s.specularAmount != 0.0f)
        defines += "#define HAS_GLOSSY_TERM 1\n";
    if (s.reflectionAmount != 0.0f)
        defines += "#define HAS_REFLECTION 1\n";
}

} // namespace G3D
