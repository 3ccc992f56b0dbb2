/*
 * Exercises the making of asset thumbnails from ordinary, damaged and hostile files. A test puts a
 * file into the fixture's temporary folder, wraps it in an AssetEntry with entry(), and has
 * preview() fill in the picture, source size, codec or duration that it then checks. Ordinary
 * media come from the convert, ffmpeg and sox programs, which must be installed. Files that could
 * exhaust memory or time are first tried in a child process with limits, so that a failure there
 * does not take the test run down.
 */
#include "UI/AssetEntryPreview.h"

#include "Base/Image.h"
#include "Core/AssetEntry.h"
#include "Core/SimpleImage.h"
#include "UI/AssetLibraryScan.h"
#include "tests/Support/BoundedChild.h"
#include "tests/Support/HostilePictures.h"
#include "tests/Support/HostilePsds.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace AssetEntryPreviewTestCases {

namespace {

// Each test gets its own temporary folder, which is removed together with the fixture, so the file
// names used in one test cannot clash with those of another.
class AssetEntryPreviewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::string path(const std::string& name) const { return folder.path().toStdString() + "/" + name; }

    // Runs a fixture maker; the test fails when it does not succeed.
    void run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        // The wait also fails when the program could not be started, so a missing tool shows up
        // here under its name. A fatal failure leaves run() and not the test that called it.
        ASSERT_TRUE(process.waitForFinished(120000)) << program.toStdString();
        ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    }
    void write(const std::string& name, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when it goes out of scope. The preview that follows
        // therefore finds all the bytes on disk.
        file.write(bytes);
    }
    QByteArray read(const std::string& name)
    {
        QFile file(QString::fromStdString(path(name)));
        // A file that cannot be opened reads as empty, so callers check the size before they rely
        // on the content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::shared_ptr<AssetEntry> entry(const std::string& name)
    {
        auto made = std::make_shared<AssetEntry>();
        made->filePath = path(name);
        made->name = name;
        // The last dot decides, so "a.b.png" has the extension "png", and a name without a dot has
        // none. The entry's name keeps its extension here, and the file need not exist.
        const size_t dot = name.rfind('.');
        made->extension = dot == std::string::npos ? "" : name.substr(dot + 1);
        made->type = AssetLibraryScan::typeForExtension(made->extension);
        return made;
    }
    // The preview made the way the thumbnails thread makes it.
    std::shared_ptr<AssetEntryPreview> preview(const std::shared_ptr<AssetEntry>& made, float ratio = 1.0f)
    {
        // The entry's mutex is held while the new preview is put in place and filled. The caller
        // gets a shared pointer, so it can read the result after the lock is gone.
        std::lock_guard<std::mutex> lock(made->mutex);
        made->preview = std::make_shared<AssetEntryPreview>();
        AssetEntryPreview::generateAssetPreview(made, ratio);
        return made->preview;
    }

    // A reproducer as the fuzzer found it, without the byte that chose its type.
    void hostile(const std::string& fixture, const std::string& name)
    {
        QFile file(QString::fromStdString(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + fixture));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        write(name, file.readAll().mid(1));
    }

    QTemporaryDir folder;
};

// The CRC-32 that PNG stores after each chunk, computed bit by bit. The term 0u - (crc & 1u) is
// all ones when the low bit is set and zero otherwise, so the polynomial is applied just for set
// bits without a branch.
uint32_t crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers high byte first: 60000 is 0xEA60 and becomes the bytes 00 00 EA 60.
QByteArray be32(uint32_t value)
{
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (24 - 8 * i)) & 0xff);
    return out;
}

} // namespace

TEST(AssetEntryPreviewFit, FitsTheBoxNeverEnlarging)
{
    struct Case {
        uint32_t width, height;
        float ratio;
        int fittedWidth, fittedHeight;
    };
    // The expected sizes follow from a box of 180 x 100 multiplied by the pixel ratio. For 1000 x
    // 4000 the height decides: 100 / 4000 is 0.025, which gives 25 x 100. A small picture grows
    // with the ratio and no further, so 120 x 80 at ratio 2 becomes 240 x 160 although the box
    // would hold more.
    const Case cases[] = {{4000, 1000, 1, 180, 45}, {4000, 1000, 2, 360, 90}, {1000, 4000, 1, 25, 100},
                          {1800, 1000, 1, 180, 100}, {120, 80, 1, 120, 80},   {120, 80, 2, 240, 160}};
    for (const Case& c : cases) {
        int w = 0;
        int h = 0;
        AssetEntryPreview::fitSize(c.width, c.height, c.ratio, w, h);
        EXPECT_EQ(w, c.fittedWidth) << c.width << "x" << c.height << " @" << c.ratio;
        EXPECT_EQ(h, c.fittedHeight) << c.width << "x" << c.height << " @" << c.ratio;
    }
    // Alpha 128 leaves 127 parts of white in the zero channels. The expected 126 is one below
    // that, so the test pins the rounding along with the blend.
    const unsigned char halfRed[4] = {255, 0, 0, 128};
    unsigned char out[4] = {};
    AssetEntryPreview::overWhite(halfRed, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{255, 126, 126, 255}));
    // At alpha 0 the stored colour must not show through: 10, 20, 30 turns into plain white.
    const unsigned char clear[4] = {10, 20, 30, 0};
    AssetEntryPreview::overWhite(clear, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(AssetEntryPreviewTest, ImageFilesGiveAFittedOpaquePicture)
{
    // The width decides here: 4000 x 1000 fits as 180 x 45, or 360 x 90 at ratio 2, while width
    // and height go on reporting the source size.
    run("convert", {"-size", "4000x1000", "xc:#0000ff", QString::fromStdString(path("wide.png"))});
    for (float ratio : {1.0f, 2.0f}) {
        const auto made = preview(entry("wide.png"), ratio);
        ASSERT_TRUE(made->image) << ratio;
        EXPECT_EQ(made->width, 4000u);
        EXPECT_EQ(made->height, 1000u);
        EXPECT_EQ(made->image->width, int(180 * ratio));
        EXPECT_EQ(made->image->height, int(45 * ratio));
        EXPECT_EQ(made->pixelRatio, ratio);
        // Red, green, blue, 255 in that order.
        const unsigned char* pixel = made->image->data;
        EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{0, 0, 255, 255}));
    }

    // A fully transparent picture has to come out white and opaque. At 30 x 20 it is smaller than
    // the box, so it also keeps its size.
    run("convert", {"-size", "30x20", "xc:none", QString::fromStdString(path("clear.png"))});
    const auto clear = preview(entry("clear.png"));
    ASSERT_TRUE(clear->image);
    EXPECT_EQ(clear->image->width, 30);
    const unsigned char* pixel = clear->image->data;
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{255, 255, 255, 255}));

    // A model previewed by its image takes the image's size.
    auto model = entry("chair.obj");
    // No chair.obj is ever written, so the picture can come from nowhere but previewPath.
    model->previewPath = path("clear.png");
    const auto modelPreview = preview(model);
    ASSERT_TRUE(modelPreview->image);
    EXPECT_EQ(modelPreview->width, 30u);
    EXPECT_EQ(modelPreview->height, 20u);
}

TEST_F(AssetEntryPreviewTest, LayeredImagesAreFlattenedOverWhite)
{
    // The entry is filled by hand because entry() looks in the temporary folder, while this
    // fixture lies in the source tree.
    auto layered = std::make_shared<AssetEntry>();
    layered->filePath = std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/psd/imagemagick-layers.psd";
    layered->name = "imagemagick-layers";
    layered->extension = "psd";
    layered->type = AssetEntryTypeLayeredImage;
    const auto made = preview(layered, 2.0f);
    ASSERT_TRUE(made->image);
    ASSERT_GT(made->width, 0u);
    int w = 0;
    int h = 0;
    // The expected size is worked out from the size the preview reports, so the test does not
    // depend on the dimensions of the fixture.
    AssetEntryPreview::fitSize(made->width, made->height, 2.0f, w, h);
    EXPECT_EQ(made->image->width, w);
    EXPECT_EQ(made->image->height, h);
    EXPECT_EQ(made->pixelRatio, 2.0f);
}

TEST_F(AssetEntryPreviewTest, DamagedFilesLeaveNoPicture)
{
    run("convert", {"-size", "300x200", "plasma:", QString::fromStdString(path("full.png"))});
    const QByteArray png = read("full.png");
    // Guards the cut below. Half of more than 100 bytes still holds the PNG signature and the size
    // header, which end at byte 33, so the truncated file begins as a valid picture.
    ASSERT_GT(png.size(), 100);
    write("truncated.png", png.left(png.size() / 2));
    write("noise.wav", QByteArray(4096, '\x5a'));
    // The signature is right, but 14 bytes are fewer than the 26 of a PSD header.
    write("noise.psd", QByteArray("8BPS") + QByteArray(10, '\0'));
    write("short.zqn", QByteArray("not a panel"));
    // A valid header declaring 60000 x 60000 pixels, then nothing.
    QByteArray ihdr = QByteArray("IHDR") + be32(60000) + be32(60000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // The chunk length 13 counts the data alone, 4 + 4 + 5 bytes, while the checksum also covers
    // the type "IHDR". With a wrong checksum the file could be refused for that and not for its
    // declared size.
    write("huge.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32(ihdr)));

    for (const char* name : {"truncated.png", "noise.wav", "noise.psd", "short.zqn", "huge.png"}) {
        const auto made = preview(entry(name));
        EXPECT_FALSE(made->image) << name;
        EXPECT_EQ(made->duration, 0) << name;
    }
}

TEST_F(AssetEntryPreviewTest, AudioTakesTheFirstAudioStream)
{
    // The video stream is mapped first, so the sound is stream 1. A reader that simply took stream
    // 0 would report mpeg4 instead of aac.
    run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=44100", "-t", "1.5", "-map", "0:v", "-map", "1:a", "-c:v",
                   "mpeg4", "-c:a", "aac", QString::fromStdString(path("clip.mp4"))});
    const auto clip = preview(entry("clip.mp4"));
    EXPECT_FALSE(clip->image);
    EXPECT_EQ(clip->codecName, "aac");
    // Durations are in microseconds. AAC holds whole frames of samples, so the length may differ a
    // little from 1.5 seconds, whereas the PCM file below is exact.
    EXPECT_NEAR(double(clip->duration), 1.5e6, 0.1e6);

    run("sox", {"-n", "-r", "44100", "-b", "16", "-c", "2", QString::fromStdString(path("tone.wav")), "synth", "2", "sine",
                "440"});
    const auto tone = preview(entry("tone.wav"));
    EXPECT_EQ(tone->codecName, "pcm_s16le");
    EXPECT_EQ(tone->duration, 2000000);
}

TEST_F(AssetEntryPreviewTest, PicturesDeclaringBillionsOfPixelsAreNotDecoded)
{
    hostile("asset-preview-15gb.dds", "15gb.dds");
    hostile("asset-preview-8gb.dds", "8gb.dds");
    for (const char* name : {"15gb.dds", "8gb.dds"}) {
        const auto made = entry(name);
        // Checked first because a file not taken for an image would have no picture either, and
        // the rest would then pass without testing the size limit.
        ASSERT_EQ(made->type, AssetEntryTypeImage) << name;
        // The child may use 64 MB and two seconds. Expectations that fail inside it would not
        // reach this process, so the lambda reports through its return value, with 0 for the
        // wanted result.
        const BoundedChild::Outcome outcome = BoundedChild::run(64u << 20, 2, [&] {
            const auto previewed = preview(made);
            return !previewed->image && previewed->width == 0 ? 0 : 1;
        });
        EXPECT_TRUE(outcome.exited) << name << " stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0) << name;
    }
}

TEST_F(AssetEntryPreviewTest, HostilePicturesInAFolderArePreviewedSmallOrNotAtAll)
{
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        SCOPED_TRACE(c.file);
        QFile::copy(QString::fromStdString(HostilePictures::path(c.file)), QString::fromStdString(path(c.file)));
        const auto made = entry(c.file);
        // 256 MB and two seconds of processor time, in a child of the test.
        // A picture that is read is then resampled on the worker pool, which
        // a forked child has not: the child reads it as the preview does,
        // and the preview itself is made here.
        const BoundedChild::Outcome outcome = BoundedChild::run(256u << 20, 2, [&] {
            // A case with a width is one that must be read, and width 0 marks a picture that must
            // be refused.
            if (c.width != 0) {
                std::vector<unsigned char> rgba;
                unsigned width = 0;
                unsigned height = 0;
                std::string error;
                return G3D::Image::loadRGBA(made->filePath, AssetEntryPreview::kMaxSourcePixels, rgba, width, height,
                                            error) &&
                               width == c.width
                           ? 0
                           : 1;
            }
            // A refused picture never gets as far as resampling, so the whole preview can run in
            // the child. Code 2 tells a failure here from a failed read, which gives 1.
            const auto previewed = preview(made);
            return !previewed->image && previewed->width == 0 ? 0 : 2;
        });
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
        if (c.width != 0) {
            const auto previewed = preview(made);
            EXPECT_TRUE(previewed->image);
            EXPECT_EQ(previewed->width, c.width);
        }
    }
}

// A FIFO named ".psd" gives no preview at once; a 3 GiB sparse PSD is
// previewed from its one small layer.
TEST_F(AssetEntryPreviewTest, LayeredPreviewsOfAPipeAndASparseFileStaySmall)
{
    // Nothing opens the pipe for writing, so a plain blocking open for reading would hang the test
    // at this point.
    ASSERT_TRUE(HostilePsds::makeFifo(path("pipe.psd")));
    ASSERT_TRUE(HostilePsds::makeSparse(path("sparse.psd")));
    const auto piped = preview(entry("pipe.psd"));
    EXPECT_FALSE(piped->image);
    EXPECT_EQ(piped->width, 0u);
    const auto sparse = preview(entry("sparse.psd"));
    ASSERT_TRUE(sparse->image);
    EXPECT_EQ(sparse->width, uint32_t(HostilePsds::kSparseSide));
    EXPECT_EQ(sparse->height, uint32_t(HostilePsds::kSparseSide));
    EXPECT_EQ(sparse->image->data[0], HostilePsds::kSparseGrey);
    EXPECT_EQ(sparse->image->data[3], 255);
}

TEST_F(AssetEntryPreviewTest, LayeredPreviewHasTheImageSizeAndIsOpaque)
{
    hostile("asset-preview-6x5.psd", "small.psd");
    const auto made = preview(entry("small.psd"));
    ASSERT_TRUE(made->image);
    EXPECT_EQ(made->width, 6u);
    EXPECT_EQ(made->height, 5u);
    // These two sizes are asserted because the loop below reads 6 x 5 pixels of four bytes each
    // and would run past a smaller image.
    ASSERT_EQ(made->image->width, 6);
    ASSERT_EQ(made->image->height, 5);
    for (int index = 0; index < 30; ++index)
        EXPECT_EQ(made->image->data[index * 4 + 3], 255) << "pixel " << index % 6 << "," << index / 6;
}

} // namespace AssetEntryPreviewTestCases
