/*
 * Times JPEG compression, JPEG decompression and two ways of shrinking an image, all on the same
 * generated 1920 x 1080 RGBA preview. Each case builds its input before the loop, so only the
 * image operation and what it allocates is timed. The thumbnail cases take the target width as
 * their argument and derive the height from it.
 */
#include "Core/SimpleImage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace ImageBenchCases {

namespace {

constexpr int kPreviewWidth = 1920;
constexpr int kPreviewHeight = 1080;

// A panel-like preview: a soft gradient with a few hard-edged strokes.
SimpleImage makePreview() {
    std::vector<unsigned char> pixels(size_t(kPreviewWidth) * kPreviewHeight * 4);
    for (int y = 0; y < kPreviewHeight; ++y) {
        for (int x = 0; x < kPreviewWidth; ++x) {
            unsigned char* p = pixels.data() + (size_t(y) * kPreviewWidth + x) * 4;
            // Diagonal strokes 6 pixels wide, 331 apart and shifted 2 pixels left per row, plus a
            // vertical one over x = 898 to 902.
            const bool stroke = (x + 2 * y) % 331 < 6 || std::abs(x - 900) < 3;
            // The gradient stays within a byte: at most 239 here and in the next channel.
            p[0] = stroke ? 20 : static_cast<unsigned char>(200 + x % 40);
            p[1] = stroke ? 20 : static_cast<unsigned char>(180 + y % 60);
            p[2] = stroke ? 30 : 170;
            p[3] = 255;
        }
    }
    return SimpleImage(pixels.data(), pixels.size(), kPreviewWidth, kPreviewHeight);
}

} // namespace

static void BM_CompressPreviewJPEG(benchmark::State& state) {
    const SimpleImage preview = makePreview();
    size_t bytes = 0;
    for (auto _ : state) {
        auto jpeg = preview.compressJPEG(90);
        // A null result counts as 0 bytes, so a failed compression shows up as jpeg_bytes = 0.
        bytes = jpeg ? jpeg->size : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
    // The rate is over the preview's size, not that of the JPEG made from it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(preview.size));
}
BENCHMARK(BM_CompressPreviewJPEG)->Unit(benchmark::kMillisecond);

static void BM_DecompressPreviewJPEG(benchmark::State& state) {
    const auto jpeg = makePreview().compressJPEG(90);
    for (auto _ : state) {
        // Each pass decodes a new copy, so all start from the same compressed image; the copying
        // is timed too.
        SimpleImage copy(*jpeg);
        benchmark::DoNotOptimize(copy.decompressJPEG());
    }
}
BENCHMARK(BM_DecompressPreviewJPEG)->Unit(benchmark::kMillisecond);

// Panel thumbnails from a decoded preview, at the widths the panel views use.
static void BM_ThumbnailDownFastColor(benchmark::State& state) {
    const SimpleImage preview = makePreview();
    const int w = static_cast<int>(state.range(0));
    // Multiplies before dividing, as kPreviewHeight / kPreviewWidth alone would be 0; widths 128,
    // 256 and 480 give heights 72, 144 and 270.
    const int h = w * kPreviewHeight / kPreviewWidth;
    for (auto _ : state)
        benchmark::DoNotOptimize(preview.resampleImageDownFastColor(w, h));
}
BENCHMARK(BM_ThumbnailDownFastColor)->Arg(128)->Arg(256)->Arg(480)->Unit(benchmark::kMillisecond);

static void BM_ThumbnailResampleSmooth(benchmark::State& state) {
    const SimpleImage preview = makePreview();
    const int w = static_cast<int>(state.range(0));
    const int h = w * kPreviewHeight / kPreviewWidth;
    for (auto _ : state)
        benchmark::DoNotOptimize(preview.resampleImage(w, h, true, true, true));
}
// Width 256 is also among the fast colour cases, so the two can be compared at 256 x 144.
BENCHMARK(BM_ThumbnailResampleSmooth)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace ImageBenchCases
