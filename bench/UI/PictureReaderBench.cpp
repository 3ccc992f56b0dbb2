// What a user waits for when pictures are decoded by the picture reader
// program rather than in the program: 200 small pictures (640 x 480 PNG and
// JPEG, as a folder of a library holds) previewed as the Asset Libraries'
// thumbnails thread previews them, one after another, and one 4096 x 4096
// PNG read as a layer import reads it (SimpleImage at its bound). Each case
// runs with the decode in this process (argument 0) and through the reader
// (argument 1), side by side in one run; five repetitions, their median
// reported. The pictures are made once, before the cases.

#include "Base/PictureReader.h"
#include "Core/SimpleImage.h"
#include "UI/AssetEntryPreview.h"
#include "UI/AssetLibraryScan.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace PictureReaderBenchCases {

namespace {

struct Pictures {
    QTemporaryDir dir;
    std::vector<std::string> small;
    std::string large;
    bool ok = false;
};

Pictures& pictures() {
    static Pictures* made = [] {
        auto* p = new Pictures();
        const std::string root = p->dir.path().toStdString();
        const std::string png = root + "/small.png", jpg = root + "/small.jpg";
        p->large = root + "/layer.png";
        p->ok = std::system(("convert -seed 1 -size 640x480 plasma:fractal '" + png + "' && convert -seed 2 -size "
                             "640x480 plasma:fractal -quality 90 '" + jpg + "' && convert -seed 3 -size 4096x4096 "
                             "plasma:fractal '" + p->large + "'").c_str()) == 0;
        for (int i = 0; p->ok && i < 200; ++i) {
            const std::string name = root + "/picture" + std::to_string(i) + (i % 2 ? ".jpg" : ".png");
            p->ok = std::system(("cp '" + (i % 2 ? jpg : png) + "' '" + name + "'").c_str()) == 0;
            p->small.push_back(name);
        }
        return p;
    }();
    return *made;
}

void BM_PreviewsOf200SmallPictures(benchmark::State& state) {
    Pictures& p = pictures();
    if (!p.ok) {
        state.SkipWithError("could not make the pictures");
        return;
    }
    G3D::PictureReader::decodeInThisProcess(state.range(0) == 0);
    size_t previewed = 0;
    for (auto _ : state) {
        previewed = 0;
        for (const std::string& path : p.small) {
            auto entry = std::make_shared<AssetEntry>();
            entry->filePath = path;
            entry->name = path.substr(path.rfind('/') + 1);
            entry->extension = path.substr(path.rfind('.') + 1);
            entry->type = AssetLibraryScan::typeForExtension(entry->extension);
            std::lock_guard<std::mutex> lock(entry->mutex);
            entry->preview = std::make_shared<AssetEntryPreview>();
            AssetEntryPreview::generateAssetPreview(entry, 1.0f);
            previewed += entry->preview->image ? 1 : 0;
        }
    }
    G3D::PictureReader::decodeInThisProcess(false);
    if (previewed != p.small.size())
        state.SkipWithError("a picture was not previewed");
}
BENCHMARK(BM_PreviewsOf200SmallPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

void BM_LayerOf4096Square(benchmark::State& state) {
    Pictures& p = pictures();
    if (!p.ok) {
        state.SkipWithError("could not make the pictures");
        return;
    }
    G3D::PictureReader::decodeInThisProcess(state.range(0) == 0);
    bool read = false;
    for (auto _ : state) {
        std::string error;
        SimpleImage image(p.large, &error);
        read = image.width == 4096 && error.empty();
        benchmark::DoNotOptimize(image);
    }
    G3D::PictureReader::decodeInThisProcess(false);
    if (!read)
        state.SkipWithError("the layer was not read");
}
BENCHMARK(BM_LayerOf4096Square)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

} // namespace PictureReaderBenchCases
