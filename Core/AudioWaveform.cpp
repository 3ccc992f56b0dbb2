#include "Core/AudioWaveform.h"

#include "Core/ClipData.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int channelsRGBA = 4;
// A waveform larger than this is not drawn: it could only come from a bad
// duration or scale.
constexpr double maxImageBytes = double(1 << 30);
constexpr int fullScale = 32767;

} // namespace

void AudioWaveform::generateFromClip(std::shared_ptr<SimpleImage> image, const std::shared_ptr<ClipData>& clip,
                                     double microsecondsPerPixel, int height, unsigned char r1, unsigned char g1,
                                     unsigned char b1, unsigned char r2, unsigned char g2, unsigned char b2) {
    if (!image || !clip)
        return;
    const double columns =
        microsecondsPerPixel > 0.0 ? std::ceil(double(clip->duration()) / microsecondsPerPixel) : 0.0;
    const int width = columns > 0.0 && columns <= double(INT32_MAX) ? int(columns) : 0;
    // The size first: it is published after the last block.
    const uint64_t count = clip->bufferSize(false, 20);
    const int16_t* samples = clip->buffer(false, 20);
    logStream() << "AudioWaveform::generateFromClip '" << clip->filePath() << "' width " << width << " bufferSize "
                << count << "\n";
    if (!samples || count == 0)
        return;
    if (width <= 0 || height <= 0 || double(width) * double(height) * channelsRGBA > maxImageBytes)
        return;

    // The loudest magnitude of each column; the stereo values interleave, so
    // value i belongs to frame i / 2.
    std::vector<int32_t> peaks(size_t(width), 0);
    const double columnsPerValue = 1000000.0 / ClipData::outputSampleRate * 0.5 / microsecondsPerPixel;
    for (uint64_t i = 0; i < count; ++i) {
        const double column = std::floor(double(i) * columnsPerValue);
        if (column >= double(width)) {
            // Columns only grow with i, so every later value is out of range too.
            logStream() << "Sample Out of range! " << i << " : " << int64_t(column) << " / " << width << "\n";
            break;
        }
        const int32_t magnitude = std::abs(int32_t(samples[i]));
        int32_t& peak = peaks[size_t(column)];
        if (magnitude > peak)
            peak = magnitude;
    }

    SimpleImage drawn(width, height, channelsRGBA);
    drawn.clear();
    for (int x = 0; x < width; ++x) {
        const int32_t peak = peaks[size_t(x)];
        if (peak <= 0)
            continue;
        const int64_t bar = int64_t(peak) * height / fullScale;
        for (int k = 0; k < height; ++k) {
            if (height - k >= bar)
                continue;
            const int v = int(float(k) / float(height) * 255.0f);
            if (v == 255)
                continue;
            unsigned char* pixel = drawn.data + (size_t(k) * size_t(width) + size_t(x)) * channelsRGBA;
            pixel[0] = static_cast<unsigned char>((v * r1 + (255 - v) * r2) >> 8);
            pixel[1] = static_cast<unsigned char>((v * g1 + (255 - v) * g2) >> 8);
            pixel[2] = static_cast<unsigned char>((v * b1 + (255 - v) * b2) >> 8);
            pixel[3] = 255;
        }
    }
    *image = drawn;
}
