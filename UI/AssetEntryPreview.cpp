/*
 * Turns one asset entry into a small opaque picture or, for audio, into a length and a codec name.
 * The dispatcher picks one maker from the entry's preview image and type, and the makers write
 * their results straight into the preview object. Each picture maker records the source's size
 * first, has fitSize work out the device size from it, and then stores the picture together with
 * its ratio. Panels are rendered directly at the fitted size, while images and layered files are
 * laid over white at full size and then resampled. A maker that gives up returns false, which the
 * dispatcher does not pass on.
 */
#include "UI/AssetEntryPreview.h"

#include "Base/ClipReader.h"
#include "Base/Color3.h"
#include "Base/Image.h"
#include "Base/PsdFile.h"
#include "Core/AssetEntry.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/PSD.h"
#include "Core/Panel.h"
#include "Core/SimpleImage.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>

#include <algorithm>

namespace {

// Copies width x height RGBA pixels laid over white into a new picture.
std::shared_ptr<SimpleImage> opaqueCopy(const unsigned char* rgba, int width, int height)
{
    // The source must be tightly packed, 4 bytes per pixel with no padding between rows, because
    // it is walked as one run of pixels.
    auto out = std::make_shared<SimpleImage>(width, height, 4);
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t index = 0; index < pixels; ++index)
        AssetEntryPreview::overWhite(rgba + index * 4, out->data + index * 4);
    return out;
}

// Refuses an empty side as well as too many pixels. The limit itself passes: 8192 x 8192 is
// exactly kMaxSourcePixels, one more column is not.
bool withinCap(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width * height <= AssetEntryPreview::kMaxSourcePixels;
}

} // namespace

// Only one side is ever the tight one. Sources wider than 1.8 to 1 are bound by the width of 180,
// all others by the height of 100, which keeps their width within 180. 1440 x 480 becomes 180 x
// 60, and 360 x 120 at ratio 2; 640 x 800 becomes 80 x 100.
void AssetEntryPreview::fitSize(uint32_t width, uint32_t height, float pixelRatio, int& outWidth, int& outHeight)
{
    const float w = float(width);
    const float h = float(height);
    float fittedWidth = w;
    float fittedHeight = h;
    // The test on h keeps a zero height out of the division.
    if (h > 0.0f && w / h > 1.8f) {
        if (w > 180.0f) {
            fittedWidth = 180.0f;
            // The cast drops the fraction, so a thin strip can lose a side: 4000 x 10 gives 0.45,
            // hence height 0. Callers must check both results before making a picture.
            fittedHeight = float(int(180.0f / w * h));
        }
    } else if (h > 100.0f) {
        fittedHeight = 100.0f;
        fittedWidth = float(int(100.0f / h * w));
    }
    outWidth = int(fittedWidth * pixelRatio);
    outHeight = int(fittedHeight * pixelRatio);
}

void AssetEntryPreview::overWhite(const unsigned char* rgba, unsigned char* out)
{
    // Alpha 0 to 255 becomes a weight of about 0 to 1, and white fills the rest. A channel of 100
    // at alpha 51 gives about 20 + 204. Alpha is read before anything is written.
    const float a = float(rgba[3]) * 0.003921569f;
    for (int channel = 0; channel < 3; ++channel)
        out[channel] = static_cast<unsigned char>(float(rgba[channel]) * a + (1.0f - a) * 255.0f);
    out[3] = 255;
}

void AssetEntryPreview::generateAssetPreview(std::shared_ptr<AssetEntry> entry, float pixelRatio)
{
    if (!entry)
        return;
    if (!entry->preview)
        entry->preview = std::make_shared<AssetEntryPreview>();
    AssetEntryPreview& preview = *entry->preview;
    logStream() << "generateAssetPreview: " << entry->name << " " << entry->extension << "\n";
    // A preview image wins over the type, so a model with a picture beside it shows that picture.
    // Types without a branch here keep a preview with nothing filled in.
    if (entry->type == AssetEntryTypeImage || !entry->previewPath.empty())
        preview.makeImagePreview(entry->previewPath.empty() ? entry->filePath : entry->previewPath, pixelRatio);
    else if (entry->type == AssetEntryTypePanel)
        preview.makePanelPreview(entry->filePath, pixelRatio);
    else if (entry->type == AssetEntryTypeAudio)
        preview.makeAudioPreview(entry->filePath);
    else if (entry->type == AssetEntryTypeLayeredImage)
        preview.makeLayeredImagePreview(entry->filePath, pixelRatio);
}

bool AssetEntryPreview::makeImagePreview(const std::string& path, float ratio)
{
    // The one checked decode of outside pictures: by its name's format,
    // within its declared size, nothing embedded decoded.
    fipImage decoded;
    std::string refused;
    if (!G3D::Image::loadWithin(decoded, path, kMaxSourcePixels, refused)) {
        logStream() << refused;
        return false;
    }
    // The conversion yields a separate bitmap, so the decoded one is released at once instead of
    // being held through the copy below. From here each way out must unload the new bitmap.
    FIBITMAP* bitmap = FreeImage_ConvertTo32Bits(decoded);
    decoded.clear();
    if (!bitmap)
        return false;
    const unsigned w = FreeImage_GetWidth(bitmap);
    const unsigned h = FreeImage_GetHeight(bitmap);
    if (!withinCap(w, h)) {
        FreeImage_Unload(bitmap);
        return false;
    }
    // The source's size is kept even if the fit below fails.
    width = w;
    height = h;
    // FreeImage's scan lines run bottom first, its bytes in its own order.
    auto full = std::make_shared<SimpleImage>(int(w), int(h), 4);
    for (unsigned row = 0; row < h; ++row) {
        // Row 0 of the result takes scan line h - 1, which turns the picture upright.
        const BYTE* line = FreeImage_GetScanLine(bitmap, int(h - 1 - row));
        unsigned char* out = full->data + size_t(row) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            const BYTE* pixel = line + x * 4;
            const unsigned char rgba[4] = {pixel[FI_RGBA_RED], pixel[FI_RGBA_GREEN], pixel[FI_RGBA_BLUE],
                                           pixel[FI_RGBA_ALPHA]};
            overWhite(rgba, out + x * 4);
        }
    }
    FreeImage_Unload(bitmap);
    int deviceWidth = 0;
    int deviceHeight = 0;
    fitSize(width, height, ratio, deviceWidth, deviceHeight);
    if (deviceWidth <= 0 || deviceHeight <= 0)
        return false;
    image = full->resampleImage(deviceWidth, deviceHeight, true, true, true);
    pixelRatio = ratio;
    return image != nullptr;
}

bool AssetEntryPreview::makePanelPreview(const std::string& path, float ratio)
{
    Panel panel;
    panel.setCurrentFilePath(path);
    std::string errors;
    if (!panel.loadHeader(errors))
        return false;
    // Checked while still signed: a negative size would turn into a huge one in the casts below.
    if (panel.canvasWidth() <= 0 || panel.canvasHeight() <= 0)
        return false;
    width = uint32_t(panel.canvasWidth());
    height = uint32_t(panel.canvasHeight());
    int deviceWidth = 0;
    int deviceHeight = 0;
    fitSize(width, height, ratio, deviceWidth, deviceHeight);
    if (deviceWidth <= 0 || deviceHeight <= 0)
        return false;
    std::shared_ptr<SimpleImage> thumbnail =
        panel.thumbnailRawImage(deviceWidth, deviceHeight, PanelThumbnailTypeUncached, true);
    // opaqueCopy reads deviceWidth x deviceHeight x 4 bytes without looking at the thumbnail's own
    // size, so a smaller one or one with fewer channels would be read past its end.
    if (!thumbnail || !thumbnail->data || thumbnail->width != deviceWidth || thumbnail->height != deviceHeight ||
        thumbnail->channels() != 4)
        return false;
    image = opaqueCopy(thumbnail->data, deviceWidth, deviceHeight);
    pixelRatio = ratio;
    return true;
}

bool AssetEntryPreview::makeLayeredImagePreview(const std::string& path, float ratio)
{
    // The header in front (a FIFO is refused, not waited on); the layers
    // are read in the picture reader.
    unsigned long long declaredWidth = 0;
    unsigned long long declaredHeight = 0;
    // The declared size is looked at only when it could be read, and before the loader sees the
    // file.
    if (!G3D::PsdFile::declaredSize(path, declaredWidth, declaredHeight) || !withinCap(declaredWidth, declaredHeight))
        return false;
    std::string errors;
    PSD reader;
    std::unique_ptr<Canvas> canvas(reader.load(path, errors));
    // Messages alone do not end the preview; only a missing or empty canvas does.
    if (!errors.empty())
        logStream() << errors;
    if (!canvas || canvas->layerCount() == 0)
        return false;
    std::shared_ptr<Layer> flat = canvas->compositedImage(false, G3D::Color3::white(), true, true, true);
    if (!flat)
        return false;
    SimpleImage tiles;
    flat->copyToImage(&tiles);
    // The copy may hold a transparent row and column beyond the image: the
    // preview takes the image's own pixels only, laid over white.
    const int w = std::min(canvas->width(), tiles.width);
    const int h = std::min(canvas->height(), tiles.height);
    if (w <= 0 || h <= 0 || !tiles.data || tiles.channels() != 4)
        return false;
    auto full = std::make_shared<SimpleImage>(w, h, 4);
    if (!full->data)
        return false;
    // The two buffers have different row lengths. With an image 100 wide in a copy 101 wide, the
    // second row starts at pixel 101 in the source and at pixel 100 in the target.
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            overWhite(tiles.data + (size_t(row) * size_t(tiles.width) + size_t(x)) * 4,
                      full->data + (size_t(row) * size_t(w) + size_t(x)) * 4);
    width = uint32_t(w);
    height = uint32_t(h);
    int deviceWidth = 0;
    int deviceHeight = 0;
    fitSize(width, height, ratio, deviceWidth, deviceHeight);
    if (deviceWidth <= 0 || deviceHeight <= 0)
        return false;
    // A picture already at its device size is used as it is, such as 120 x 90 at ratio 1; at ratio
    // 2 it is resampled to 240 x 180.
    image = deviceWidth == w && deviceHeight == h ? full
                                                  : full->resampleImage(deviceWidth, deviceHeight, true, true, true);
    pixelRatio = ratio;
    return image != nullptr;
}

bool AssetEntryPreview::makeAudioPreview(const std::string& path)
{
    // Only the file's header is read, by FFmpeg in the clip reader as for
    // clips: a file that stalls or breaks a demuxer holds or ends the
    // reader alone, and a pipe or a device is refused at once.
    G3D::ClipAnswer::Request request;
    request.kind = G3D::ClipAnswer::Kind::Probe;
    G3D::ClipAnswer::Answer answer;
    G3D::ClipReader::MappedSamples none;
    std::string why;
    // Failure is sorted out in two steps: first whether the reader answered at all, then whether
    // its answer is a refusal. The answer's fields are used only after both.
    switch (G3D::ClipReader::readFile(path, request, answer, none, why)) {
    case G3D::ClipReader::Outcome::NotOpened:
        logStream() << "Could not open input file." << path << " (" << why << ")\n";
        return false;
    case G3D::ClipReader::Outcome::NoAnswer:
        logStream() << "Could not read input file." << path << " (" << why << ")\n";
        return false;
    case G3D::ClipReader::Outcome::Answered:
        break;
    }
    switch (answer.refusal) {
    case G3D::ClipAnswer::Refusal::None:
        break;
    case G3D::ClipAnswer::Refusal::NotOpened:
        logStream() << "Could not open input file." << path << "\n";
        return false;
    case G3D::ClipAnswer::Refusal::NoStreamInfo:
        logStream() << "Could not find file info." << path << "\n";
        return false;
    case G3D::ClipAnswer::Refusal::NoAudioStream:
        logStream() << "Expected audio input stream in " << path << "\n";
        return false;
    case G3D::ClipAnswer::Refusal::NoDecoder:
        logStream() << "Could not find input codec." << path << "\n";
        return false;
    // Any refusal not named above is logged as a codec that would not open.
    default:
        logStream() << "Could not open input codec." << path << "\n";
        return false;
    }
    // Some containers leave the stream's length to the file.
    duration = std::max<int64_t>(answer.statedMicroseconds, 0);
    // Reached only on success, so a refused file leaves the earlier codec name and length
    // untouched.
    codecName = answer.codecName;
    logStream() << "  Info: " << path << " " << codecName << " " << duration << "\n";
    return true;
}
