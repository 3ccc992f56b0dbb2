// Writes the default resources with the project's own writers:
//   DefaultSwatches.aco       the full swatch list (ACO writer of ColorSwatches)
//   DefaultBrushPresets.zqb   the full brush library (writer of BrushPresets)
//   Tools/PrimitiveAssetLibrary/*.obj  unit primitives for the stage
// Usage: make-default-resources RESOURCE_FOLDER

#include "Base/Color3.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/ColorSwatch.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Saves the list in table order; the components run from 0 to 1.
bool writeSwatches(const std::string& path)
{
    struct Swatch {
        const char* name;
        float r, g, b;
    };
    static const Swatch swatches[] = {
        {"Black", 0.0f, 0.0f, 0.0f},        {"Grey 20", 0.2f, 0.2f, 0.2f},
        {"Grey 40", 0.4f, 0.4f, 0.4f},      {"Grey 60", 0.6f, 0.6f, 0.6f},
        {"Grey 80", 0.8f, 0.8f, 0.8f},      {"White", 1.0f, 1.0f, 1.0f},
        {"Red", 0.86f, 0.1f, 0.1f},         {"Orange", 0.95f, 0.5f, 0.1f},
        {"Yellow", 0.98f, 0.85f, 0.15f},    {"Green", 0.2f, 0.65f, 0.25f},
        {"Cyan", 0.1f, 0.7f, 0.8f},         {"Blue", 0.15f, 0.3f, 0.8f},
        {"Violet", 0.5f, 0.25f, 0.75f},     {"Magenta", 0.85f, 0.2f, 0.6f},
        {"Sketch Blue", 0.45f, 0.65f, 0.9f}, {"Sketch Red", 0.9f, 0.45f, 0.45f},
        {"Skin Light", 0.96f, 0.83f, 0.72f}, {"Skin Mid", 0.82f, 0.62f, 0.48f},
        {"Skin Dark", 0.5f, 0.34f, 0.24f},  {"Sky", 0.62f, 0.8f, 0.95f},
        {"Foliage", 0.3f, 0.45f, 0.2f},     {"Earth", 0.45f, 0.33f, 0.2f},
        {"Shadow", 0.25f, 0.27f, 0.35f},    {"Highlight", 1.0f, 0.96f, 0.85f},
    };
    ColorSwatches list;
    for (const Swatch& s : swatches)
        list.push_back(std::make_shared<ColorSwatch>(s.name, G3D::Color3(s.r, s.g, s.b)));
    return list.save(path);
}

// The tables in writeBrushes fill this by position, so the order of the fields is part of their
// format: two floats swapped here would still compile and give wrong brushes.
struct Brush {
    const char* label;
    const char* abbreviation;
    float radius, flow, opacity, fallOff, spacing;
    bool radiusByPressure, flowByPressure, behind;
};

bool writeBrushes(const std::string& path)
{
    struct Folder {
        const char* label;
        std::vector<Brush> brushes;
    };
    const Folder folders[] = {
        {"Sketching",
         {{"Pencil", "PCL", 3, 0.55f, 0.9f, 0.5f, 0.15f, true, true, false},
          {"Soft Pencil", "SPC", 6, 0.4f, 0.8f, 0.2f, 0.15f, true, true, false},
          {"Blue Line", "BLU", 4, 0.5f, 0.7f, 0.4f, 0.2f, true, true, false}}},
        {"Inking",
         {{"Fine Liner", "FIN", 2, 1.0f, 1.0f, 0.9f, 0.1f, false, false, false},
          {"Ink Pen", "INK", 5, 0.95f, 1.0f, 0.8f, 0.1f, true, false, false},
          {"Brush Pen", "BRP", 9, 0.9f, 1.0f, 0.7f, 0.08f, true, false, false}}},
        {"Painting",
         {{"Hard Round", "HRD", 20, 0.9f, 1.0f, 0.9f, 0.1f, false, false, false},
          {"Soft Round", "SFT", 40, 0.3f, 1.0f, 0.0f, 0.1f, false, true, false},
          {"Marker", "MRK", 14, 0.6f, 0.8f, 0.6f, 0.12f, false, false, false},
          {"Flat Fill", "FIL", 30, 1.0f, 1.0f, 0.85f, 0.1f, false, false, true}}},
    };
    BrushPresets library;
    for (const Folder& f : folders) {
        auto folder = std::make_shared<BrushFolder>(f.label);
        for (const Brush& b : f.brushes) {
            auto preset = std::make_shared<BrushPreset>(b.label);
            preset->setAbbreviatedLabel(b.abbreviation);
            preset->setRadius(b.radius);
            preset->setFlow(b.flow);
            preset->setOpacity(b.opacity);
            preset->setFallOff(b.fallOff);
            preset->setSpacing(b.spacing);
            preset->setSmoothing(true);
            // Dynamics are set only when the table asks for pressure; otherwise the preset keeps
            // what its constructor gave it.
            if (b.radiusByPressure)
                preset->setRadiusDynamics(BrushDynamicsPressure);
            if (b.flowByPressure)
                preset->setFlowDynamics(BrushDynamicsPressure);
            preset->setBehind(b.behind);
            // The library and the folder get the same preset object, not two equal ones.
            library.add(preset);
            folder->add(preset);
        }
        library.append(folder);
    }
    return library.save(path, true);
}

// Wavefront OBJ text of unit primitives centred on the origin, y up.
class Mesh {
public:
    // Returns the number by which faces refer to this vertex. OBJ counts from 1, so the counter is
    // raised before it is returned.
    int vertex(float x, float y, float z)
    {
        m_text << "v " << x << " " << y << " " << z << "\n";
        return ++m_count;
    }
    // The order of the indices decides which side is the front: counter-clockwise seen from
    // outside. The indices must come from vertex calls on the same mesh; nothing checks them.
    void face(std::initializer_list<int> indices)
    {
        m_text << "f";
        for (int i : indices)
            m_text << " " << i;
        m_text << "\n";
    }
    // Binary mode keeps the line ends as "\n" on each platform. If the file cannot be opened, the
    // stream is in a failed state, the output is dropped and the result is false.
    bool save(const std::string& path, const std::string& name) const
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << "# Quarvel primitive: " << name << "\no " << name << "\n" << m_text.str();
        return static_cast<bool>(file);
    }

private:
    std::ostringstream m_text;
    int m_count = 0;
};

constexpr float kPi = 3.14159265358979f;

Mesh cube()
{
    Mesh m;
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. For i = 5 that gives
    // (0.5, -0.5, 0.5), and its face index is 6. The faces below follow as -z, +z, -y, +y, -x and
    // +x.
    for (int i = 0; i < 8; ++i)
        m.vertex(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    // Counter-clockwise seen from outside.
    m.face({1, 3, 4, 2});
    m.face({5, 6, 8, 7});
    m.face({1, 2, 6, 5});
    m.face({3, 7, 8, 4});
    m.face({1, 5, 7, 3});
    m.face({2, 4, 8, 6});
    return m;
}

Mesh plane()
{
    Mesh m;
    m.vertex(-0.5f, 0, -0.5f);
    m.vertex(0.5f, 0, -0.5f);
    m.vertex(0.5f, 0, 0.5f);
    m.vertex(-0.5f, 0, 0.5f);
    // Listed against the order of the vertices so that the front looks up along +y; 1, 2, 3, 4
    // would face down.
    m.face({1, 4, 3, 2});
    return m;
}

// Vertices are numbered top pole, then ring by ring downwards, then bottom pole; the index
// arithmetic below depends on that order. Needs at least 2 rings and 3 segments. With 12 and 24
// there are 11 rings of 24 and two poles, 266 vertices in all.
Mesh sphere(int rings, int segments)
{
    Mesh m;
    const int top = m.vertex(0, 0.5f, 0);
    for (int r = 1; r < rings; ++r) {
        // The angle from the top pole. Ring 6 of 12 is at a quarter turn, the equator, with y at 0
        // and radius 0.5.
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s < segments; ++s) {
            const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            m.vertex(0.5f * std::sin(phi) * std::cos(theta), 0.5f * std::cos(phi), 0.5f * std::sin(phi) * std::sin(theta));
        }
    }
    const int bottom = m.vertex(0, -0.5f, 0);
    // Rings count from 1 and the top pole has index 1, hence the 2. The remainder closes the seam:
    // with 24 segments at(1, 24) is 2 again, the same as at(1, 0), and at(2, 23) is 49.
    auto at = [&](int ring, int s) { return 2 + (ring - 1) * segments + (s % segments); };
    // A growing theta turns from x towards z, which is clockwise seen from above, so the cap at
    // the top takes s + 1 first and the one at the bottom takes s first.
    for (int s = 0; s < segments; ++s)
        m.face({top, at(1, s + 1), at(1, s)});
    // Quads join each ring to the one below it; with 2 rings there are none and the two caps share
    // the single ring.
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s)
            m.face({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    for (int s = 0; s < segments; ++s)
        m.face({bottom, at(rings - 1, s), at(rings - 1, s + 1)});
    return m;
}

// A cylinder, or a cone when the top radius is 0.
Mesh lathe(float topRadius, int segments)
{
    Mesh m;
    std::vector<int> bottomRing;
    std::vector<int> topRing;
    for (int s = 0; s < segments; ++s) {
        const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        bottomRing.push_back(m.vertex(0.5f * std::cos(theta), -0.5f, 0.5f * std::sin(theta)));
    }
    const int bottomCentre = m.vertex(0, -0.5f, 0);
    // A cone gets no top ring, since its points would all fall on the apex. topRing then stays
    // empty, so the face loop has to make the same test before it indexes it.
    if (topRadius > 0) {
        for (int s = 0; s < segments; ++s) {
            const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            topRing.push_back(m.vertex(topRadius * std::cos(theta), 0.5f, topRadius * std::sin(theta)));
        }
    }
    // The centre of the top cap for a cylinder, the apex for a cone.
    const int topCentre = m.vertex(0, 0.5f, 0);
    for (int s = 0; s < segments; ++s) {
        // The last segment joins back to the first, so no vertex is doubled at the seam.
        const int n = (s + 1) % segments;
        m.face({bottomCentre, bottomRing[s], bottomRing[n]});
        if (topRadius > 0) {
            m.face({bottomRing[s], topRing[s], topRing[n], bottomRing[n]});
            m.face({topCentre, topRing[n], topRing[s]});
        } else {
            m.face({bottomRing[s], topCentre, bottomRing[n]});
        }
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 when a file could not be written, 0 when all were.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCE_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::string library = root + "/Tools/PrimitiveAssetLibrary";
    // Comes before the saves because opening a file does not create its folder. This also makes
    // the resource folder itself, as a parent of the library; folders that exist are left as they
    // are.
    std::filesystem::create_directories(library);

    bool ok = writeSwatches(root + "/DefaultSwatches.aco");
    // The call stands left of && so that it runs even after an earlier failure; with ok first, one
    // failed file would skip the rest.
    ok = writeBrushes(root + "/DefaultBrushPresets.zqb") && ok;
    ok = cube().save(library + "/Cube.obj", "Cube") && ok;
    ok = plane().save(library + "/Plane.obj", "Plane") && ok;
    ok = sphere(12, 24).save(library + "/Sphere.obj", "Sphere") && ok;
    ok = lathe(0.5f, 24).save(library + "/Cylinder.obj", "Cylinder") && ok;
    ok = lathe(0.0f, 24).save(library + "/Cone.obj", "Cone") && ok;
    if (!ok) {
        std::fprintf(stderr, "make-default-resources: a file could not be written under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
