#pragma once
// The engine's surface material as a CPU-side record: the Specification record the
// renderer reads (diffuse constant, specular, reflection and normal-map
// amounts, three map file names and their textures) and the macro text the
// renderer compiles its shader variant with.
//
// Textures are GPU objects of the stage renderer; this library only holds
// them. The renderer installs a texture decoder (setTextureDecoder); without
// one every load yields no texture. A load is two steps: the decode, on any
// thread, and the upload it hands back, on the renderer's thread. An upload
// hands back only textures it made, so a non-empty texture pointer means a
// created texture.

#include "Base/Color4.h"

#include <functional>
#include <memory>
#include <string>

namespace G3D {

class Texture;

class UniversalMaterial {
public:
    enum class MapKind { Lambertian, Glossy, Normal };
    // Makes the texture of what a decode read, on the renderer's thread with
    // its context current; says the decode's refusal there and hands back
    // no texture for it.
    using TextureUpload = std::function<std::shared_ptr<Texture>()>;
    // Decodes a map's file on any thread, touching no GL.
    using TextureDecoder = std::function<TextureUpload(const std::string& path, MapKind kind)>;

    class Specification {
    public:
        Color4 lambertianConstant = Color4(1, 1, 1, 1);
        float specularAmount = 0.0f;
        float specularRoughness = 0.1f;
        float specularSharpness = 0.0f;
        float reflectionAmount = 0.0f;
        float normalAmount = 1.0f;

        std::string lambertianFilename;
        std::string glossyFilename;
        std::string normalMapFilename;
        std::shared_ptr<Texture> lambertianTexture;
        std::shared_ptr<Texture> glossyTexture;
        std::shared_ptr<Texture> normalMapTexture;

        // Load the named map file at once, decode and upload; empty when
        // there is no decoder, no file name or the load fails.
        std::shared_ptr<Texture> loadLambertian() const { return load(lambertianFilename, MapKind::Lambertian); }
        std::shared_ptr<Texture> loadGlossy() const { return load(glossyFilename, MapKind::Glossy); }
        std::shared_ptr<Texture> loadNormals() const { return load(normalMapFilename, MapKind::Normal); }

    private:
        static std::shared_ptr<Texture> load(const std::string& path, MapKind kind);
    };

    // The two flags are kept for callers of the original signature and unused.
    static std::shared_ptr<UniversalMaterial> create(const std::string& name, const Specification& specs,
                                                     bool unused1 = false, bool unused2 = false);

    const std::string& name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

    Specification& materialSpecification() { return m_specification; }
    const Specification& materialSpecification() const { return m_specification; }

    // The macro text of the shader variant; the caller empties it and calls
    // computeDefines after changing the Specification record.
    std::string& defines() { return m_defines; }
    // Appends one "#define NAME value\n" line per feature the Specification record uses.
    void computeDefines(std::string& defines) const;

    // Installed once by the renderer, before materials load maps.
    static void setTextureDecoder(TextureDecoder decoder);
    // The installed decoder's read of path; no upload without a decoder or a path.
    static TextureUpload decodeMap(const std::string& path, MapKind kind);

    UniversalMaterial(const std::string& name, const Specification& specs) : m_name(name), m_specification(specs) {}

private:
    std::string m_name;
    Specification m_specification;
    std::string m_defines;
};

} // namespace G3D
