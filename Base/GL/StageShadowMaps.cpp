#include "Base/GL/StageShadowMaps.h"

#include "Base/GL/StageFramebuffer.h"
#include "Base/GL/StageTexture.h"
#include "Base/Light.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace G3D {

namespace {

struct Entry {
    std::weak_ptr<Light> light;
    LightShadowImage image;
};

using Key = std::pair<const QOpenGLContext*, const Light*>;

// Every context's images, of whatever thread: a stage renderer may draw on
// a worker's context of its own beside the interface thread's.
std::map<Key, Entry>& entries() {
    static std::map<Key, Entry> map;
    return map;
}

std::mutex& entriesMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

bool castsDrawnShadow(const Light& light) {
    return light.enabled() && light.castsShadows() &&
           (light.type() == Light::SPOT || light.type() == Light::DIRECTIONAL || light.type() == Light::POINT);
}

const LightShadowImage* shadowImage(const Light& light) {
    const std::lock_guard<std::mutex> lock(entriesMutex());
    const auto it = entries().find(Key(QOpenGLContext::currentContext(), &light));
    // A light made at the address of a forgotten one does not inherit its image.
    if (it == entries().end() || it->second.light.expired() || it->second.light.lock().get() != &light)
        return nullptr;
    return &it->second.image;
}

LightShadowImage* makeShadowImage(const std::shared_ptr<Light>& light, int size) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !light || size < 1)
        return nullptr;
    const std::lock_guard<std::mutex> lock(entriesMutex());
    auto& map = entries();
    // Lights gone since the last call leave with their images; another
    // context's are its own to free.
    std::erase_if(map, [context](const auto& e) { return e.first.first == context && e.second.light.expired(); });
    const bool firstOfContext =
        std::none_of(map.begin(), map.end(), [&](const auto& e) { return e.first.first == context; });
    if (firstOfContext)
        QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context]() {
            const std::lock_guard<std::mutex> lock(entriesMutex());
            std::erase_if(entries(), [context](const auto& e) { return e.first.first == context; });
        });
    Entry& entry = map[Key(context, light.get())];
    if (entry.light.lock() != light)
        entry = Entry{light, {}};
    LightShadowImage& image = entry.image;
    image.cube = light->type() == Light::POINT;
    const int width = image.cube ? 3 * size : size;
    const int height = image.cube ? 2 * size : size;
    if (!image.depth || image.depth->width() != width || image.depth->height() != height) {
        image.depth = Texture::createEmpty("shadow " + light->name(), width, height, ImageFormat::DEPTH32,
                                           Texture::Dimension::DIM_2D, Texture::Settings::buffer());
        if (!image.depth)
            return nullptr;
        image.framebuffer = Framebuffer::create("shadow " + light->name());
        image.framebuffer->set(Framebuffer::DEPTH, image.depth);
    }
    return &image;
}

} // namespace G3D
