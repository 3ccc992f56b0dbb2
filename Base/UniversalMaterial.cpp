#include "Base/UniversalMaterial.h"

#include <mutex>

namespace G3D {

namespace {
// Guards the loader, which the renderer installs on the main thread while
// background panel loads may already build materials.
std::mutex loaderMutex;
UniversalMaterial::TextureLoader textureLoader; // guarded by loaderMutex
} // namespace

void UniversalMaterial::setTextureLoader(TextureLoader loader) {
    std::lock_guard<std::mutex> lock(loaderMutex);
    textureLoader = std::move(loader);
}

std::shared_ptr<Texture> UniversalMaterial::Specification::load(const std::string& path, MapKind kind) {
    TextureLoader loader;
    {
        std::lock_guard<std::mutex> lock(loaderMutex);
        loader = textureLoader;
    }
    if (!loader || path.empty())
        return nullptr;
    return loader(path, kind);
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
