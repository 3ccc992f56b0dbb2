// Writes layer-data records as the layer cut writes them, for the Edit
// clipboard fuzz target: <folder>/layers (a group, a layer inside it and a
// root layer), <folder>/stale (a selection that also names a layer the
// canvas no longer has) and <folder>/no-pixels (a group and an empty layer,
// small enough for the mutator to work on whole).
#include "Commands-Qt/CutLayerCommands.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const QByteArray& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    auto panel = std::make_shared<Panel>("A", 64, 32, nullptr);
    Canvas* canvas = panel->canvas();
    std::shared_ptr<Layer> base = canvas->getCurrentLayer();
    base->fillColorLayer(0, 0, 32, 16, 200, 10, 20, 255);
    auto group = std::make_shared<Layer>("Group", LayerType::Group);
    canvas->addLayer(group, base->uuid(), false, false);
    auto inner = std::make_shared<Layer>("Inner", LayerType::Bitmap);
    inner->fillColorLayer(130, 4, 140, 12, 10, 200, 20, 128);
    canvas->addLayer(inner, group->uuid(), true, true);
    for (const auto& layer : {base, group, inner})
        canvas->currentSelectedtLayerUuids()[layer->uuid()] = true;
    write(out / "layers", CutLayersCommand::layersData(*canvas, panel->uuid()));
    canvas->currentSelectedtLayerUuids()["{00000000-0000-0000-0000-000000000000}"] = true;
    write(out / "stale", CutLayersCommand::layersData(*canvas, panel->uuid()));
    canvas->currentSelectedtLayerUuids().clear();
    auto empty = std::make_shared<Layer>("Empty", LayerType::Bitmap);
    canvas->addLayer(empty, group->uuid(), true, true);
    canvas->currentSelectedtLayerUuids()[group->uuid()] = true;
    canvas->currentSelectedtLayerUuids()[empty->uuid()] = true;
    write(out / "no-pixels", CutLayersCommand::layersData(*canvas, panel->uuid()));
    return 0;
}
