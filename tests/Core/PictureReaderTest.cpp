#include "Base/Image.h"
#include "Base/PictureAnswer.h"
#include "Base/PictureReader.h"
#include "tests/Core/ReaderChildren.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace PictureReaderTestCases {

namespace fs = std::filesystem;

namespace {

constexpr unsigned long long kBound = 64ull * 1024 * 1024;

// The bitmap's type, size and every byte of its pixels and palette.
std::string fingerprint(fipImage& image) {
    FIBITMAP* dib = image;
    if (!dib)
        return "none";
    std::string out = std::to_string(FreeImage_GetImageType(dib)) + " " + std::to_string(FreeImage_GetWidth(dib)) +
                      "x" + std::to_string(FreeImage_GetHeight(dib)) + "x" + std::to_string(FreeImage_GetBPP(dib)) +
                      " t" + std::to_string(FreeImage_GetTransparencyCount(dib)) + ":";
    out.append(reinterpret_cast<const char*>(FreeImage_GetBits(dib)),
               size_t(FreeImage_GetPitch(dib)) * FreeImage_GetHeight(dib));
    if (FreeImage_GetPalette(dib))
        out.append(reinterpret_cast<const char*>(FreeImage_GetPalette(dib)),
                   FreeImage_GetColorsUsed(dib) * sizeof(RGBQUAD));
    return out;
}

// The picture reader program's processes, children of this one.
std::vector<pid_t> pictureReaders() { return ReaderChildren::named("QuarvelPicture"); }

class PictureReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("PictureReaderTest-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        G3D::PictureReader::decodeInThisProcess(false);
        fs::remove_all(folder);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    // ImageMagick's picture, written as prefix (its format) says.
    std::string convert(const std::string& arguments, const std::string& name, const std::string& prefix = "") const {
        const std::string command = "convert " + arguments + " " + prefix + "'" + path(name) + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path(name);
    }

    fs::path folder;
};

} // namespace

// Every admitted format, in the kinds of pixels it holds, reads through
// the reader with the bitmap the same decode gives in this process.
TEST_F(PictureReaderTest, EveryFormatReadsWithTheSamePixelsAsInProcess) {
    const std::vector<std::string> files = {
        convert("-seed 3 -size 37x21 plasma:fractal", "rgb.png"),
        convert("-size 37x21 xc:none -fill 'rgba(200,10,40,0.5)' -draw 'circle 18,10 18,2'", "rgba.png", "PNG32:"),
        convert("-seed 4 -size 37x21 plasma:fractal -colors 12", "palette.png", "PNG8:"),
        convert("-seed 5 -size 37x21 plasma:fractal -quality 90", "photo.jpg"),
        convert("-seed 6 -size 37x21 plasma:fractal", "rgb.bmp", "BMP3:"),
        convert("-seed 7 -size 37x21 plasma:fractal", "frame.gif"),
        convert("-seed 8 -size 37x21 plasma:fractal -depth 16", "deep.tif"),
        convert("-size 37x21 xc:none -fill 'rgba(20,100,240,0.7)' -draw 'rectangle 3,3 20,15'", "alpha.tga"),
        convert("-seed 9 -size 36x20 plasma:fractal -define dds:compression=dxt5", "block.dds"),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        fipImage here, there;
        std::string hereError, thereError;
        G3D::PictureReader::decodeInThisProcess(true);
        const bool readHere = G3D::Image::loadWithin(here, file, kBound, hereError);
        G3D::PictureReader::decodeInThisProcess(false);
        const bool readThere = G3D::Image::loadWithin(there, file, kBound, thereError);
        ASSERT_TRUE(readHere) << hereError;
        ASSERT_TRUE(readThere) << thereError;
        EXPECT_TRUE(fingerprint(here) == fingerprint(there));
        EXPECT_EQ(here.isTransparent(), there.isTransparent());
    }
}

// A reader stopped while it decodes leaves the program as it was: the
// picture is refused with its line, and the next picture reads.
TEST_F(PictureReaderTest, AReaderSignalledMidDecodeIsRefusedWithItsLine) {
    const std::string large = convert("-size 6000x6000 gradient:red-blue -quality 100", "large.jpg");
    const std::string small = convert("-size 8x8 xc:red", "small.png");
    // A bound of its own, so that a reader of its own serves it.
    const unsigned long long bound = 6000ull * 6000ull + 11;
    std::atomic<bool> ended{false};
    std::string error;
    bool read = true;
    const std::vector<pid_t> before = pictureReaders();
    std::thread reading([&] {
        fipImage image;
        read = G3D::Image::loadWithin(image, large, bound, error);
        ended = true;
    });
    pid_t reader = 0;
    while (reader == 0 && !ended) {
        for (pid_t pid : pictureReaders())
            if (std::find(before.begin(), before.end(), pid) == before.end())
                reader = pid;
        usleep(1000);
    }
    if (reader > 0)
        kill(reader, SIGSEGV);
    reading.join();
    ASSERT_GT(reader, 0) << "the picture was read before its reader was seen: " << error;
    EXPECT_FALSE(read);
    EXPECT_EQ(error, "Picture file " + large + " could not be read: the reader stopped with signal 11.\n");

    fipImage image;
    std::string next;
    EXPECT_TRUE(G3D::Image::loadWithin(image, small, bound, next)) << next;
    EXPECT_EQ(image.getWidth(), 8u);
}

// A warm reader waiting for its next picture ends with the program that
// kept it, killed or not: none is left within a second.
TEST_F(PictureReaderTest, AKilledProgramLeavesNoWarmReader) {
    const std::string small = convert("-size 8x8 xc:red", "small.png");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        fipImage image;
        std::string error;
        const char read = G3D::Image::loadWithin(image, small, kBound, error) ? 1 : 0;
        if (::write(ready[1], &read, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char read = 0;
    const bool said = ::read(ready[0], &read, 1) == 1;
    close(ready[0]);
    // The program's reader, kept for its next picture.
    pid_t reader = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(program) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        long pid = 0;
        if (children >> pid)
            reader = pid_t(pid);
    }
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    int status = 0;
    pid_t reaped = 0;
    const auto second = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (reader > 0 && reaped == 0 && std::chrono::steady_clock::now() < second) {
        reaped = waitpid(reader, &status, WNOHANG);
        if (reaped == 0)
            usleep(1000);
    }
    if (reader > 0 && reaped == 0) {
        kill(reader, SIGKILL);
        waitpid(reader, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(said && read == 1);
    ASSERT_GT(reader, 0) << "the program kept no reader";
    EXPECT_EQ(reaped, reader) << "the warm reader outlived its program";
}

// Pictures whose decoders read past their memory, or would allocate
// gigabytes, through the reader at a layer's bound: each refused with its
// line or read small, within the reader's limits, the program's own memory
// as it was.
TEST_F(PictureReaderTest, HostilePicturesCostOnlyTheReader) {
    const char* files[] = {"picture-jpeg-exif-after-first-scan-494b.jpg", "picture-png-text-chunk-2gib-103b.png",
                           "picture-tga-rle-cut-23b.tga", "picture-tiff-size-given-twice-458b.tif",
                           "picture-tiff-tile-65520-150b.tif"};
    const unsigned long long layerBound = (size_t(1) << 30) / 4;
    const auto resident = [] {
        std::ifstream statm("/proc/self/statm");
        unsigned long size = 0, pages = 0;
        statm >> size >> pages;
        return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string file = std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/" + name;
        const uint64_t before = resident();
        fipImage image;
        std::string error;
        const bool read = G3D::Image::loadWithin(image, file, layerBound, error);
        if (read)
            EXPECT_LE(uint64_t(image.getWidth()) * image.getHeight(), 64u * 64u);
        else
            EXPECT_TRUE(!error.empty() && error.back() == '\n' && error.find(file) != std::string::npos) << error;
        EXPECT_LT(resident(), before + (uint64_t(64) << 20));
    }
}

// A run-length TGA cut after its header, declaring 8192 x 8192, on which
// FreeImage's decoder reads past its block for minutes: the header check
// refuses it before a reader is asked, and the next picture reads.
TEST_F(PictureReaderTest, ACutRunLengthPictureIsRefusedBeforeAnyReader) {
    const std::string cut = path("cut.tga");
    const unsigned char header[23] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0x20, 32, 32, 0xFF, 0, 0, 0, 0};
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    fipImage image;
    std::string error;
    EXPECT_FALSE(G3D::Image::loadWithin(image, cut, kBound, error));
    EXPECT_EQ(error, "The picture's run-length data end before its 8192 x 8192 pixels do: " + cut + "\n");
    const std::string small = convert("-size 8x8 xc:red", "small.png");
    error.clear();
    EXPECT_TRUE(G3D::Image::loadWithin(image, small, kBound, error)) << error;
}

// Pictures read at once from many threads (the Edit XML stills of a batch)
// each come back as their own, through as many warm readers.
TEST_F(PictureReaderTest, PicturesReadAtOnceEachComeBackAsTheirOwn) {
    std::vector<std::string> files;
    for (int i = 1; i <= 8; ++i)
        files.push_back(convert("-size " + std::to_string(10 * i) + "x7 xc:blue", "p" + std::to_string(i) + ".png"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                const size_t which = size_t(t + round) % files.size();
                fipImage image;
                std::string error;
                if (!G3D::Image::loadWithin(image, files[which], kBound, error) ||
                    image.getWidth() != 10 * (which + 1) || image.getHeight() != 7)
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A path that is no file of its own is refused at once, never waited on.
TEST_F(PictureReaderTest, APipeOrAFolderIsRefusedWithoutWaiting) {
    const std::string pipe = path("waiting.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(path("folder.png"));
    for (const std::string& file : {pipe, path("folder.png")}) {
        fipImage image;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(G3D::Image::loadWithin(image, file, kBound, error));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(error, fs::path(file).filename().string() + " is not a regular file; it was not read.\n");
    }
}

namespace {

// The one picture reader of bound's pool, kept warm after a read there.
pid_t warmReaderOf(const std::string& picture, unsigned long long bound, const std::vector<pid_t>& before) {
    fipImage image;
    std::string error;
    if (!G3D::Image::loadWithin(image, picture, bound, error))
        return 0;
    for (pid_t pid : pictureReaders())
        if (std::find(before.begin(), before.end(), pid) == before.end())
            return pid;
    return 0;
}

// Whether process pid is gone, reaped, within a second.
bool goneWithinASecond(pid_t pid) {
    const auto second = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (fs::exists("/proc/" + std::to_string(pid)) && std::chrono::steady_clock::now() < second)
        usleep(1000);
    return !fs::exists("/proc/" + std::to_string(pid));
}

std::string statusLine(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

} // namespace

// A live reader runs under the filter with no new privileges.
TEST_F(PictureReaderTest, ALiveReaderRunsFilteredWithNoNewPrivileges) {
    const std::string small = convert("-size 8x8 xc:red", "small.png");
    const pid_t reader = warmReaderOf(small, kBound + 3, pictureReaders());
    ASSERT_GT(reader, 0);
    EXPECT_EQ(statusLine(reader, "Seccomp"), "\t2");
    EXPECT_EQ(statusLine(reader, "NoNewPrivs"), "\t1");
}

// The reader reads the file the program opened: a path swapped for another
// file after the open changes nothing.
TEST_F(PictureReaderTest, AReaderReadsTheOpenedFileWhateverThePathNamesSince) {
    const std::string opened = convert("-size 8x8 xc:red", "opened.png");
    const std::string other = convert("-size 16x4 xc:blue", "other.png");
    G3D::ReaderProcess::FileDescriptor file(::open(opened.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(file.get(), 0);
    fs::rename(other, opened);
    G3D::PictureAnswer::Request request;
    request.maxPixels = kBound;
    request.path = opened;
    request.file = file.get();
    fipImage image;
    std::string error;
    ASSERT_TRUE(G3D::PictureReader::read(request, fs::file_size(opened), image, error)) << error;
    EXPECT_EQ(image.getWidth(), 8u);
    EXPECT_EQ(image.getHeight(), 8u);
}

// A warm reader ended or stopped from outside while it idles: ended, it is
// reaped within a second with no read to come; stopped, the next picture
// finds it before it took the picture, and the picture is read by a fresh
// reader. Either way none is left behind.
TEST_F(PictureReaderTest, AnIdleReaderEndedOrStoppedFromOutsideCostsNoPicture) {
    const std::string small = convert("-size 8x8 xc:red", "small.png");
    struct Row {
        int signal;
        unsigned long long bound;
    };
    for (const Row& row : {Row{SIGKILL, kBound + 5}, Row{SIGSTOP, kBound + 6}}) {
        SCOPED_TRACE(row.signal);
        const pid_t reader = warmReaderOf(small, row.bound, pictureReaders());
        ASSERT_GT(reader, 0);
        ASSERT_EQ(kill(reader, row.signal), 0);
        if (row.signal == SIGKILL) {
            EXPECT_TRUE(goneWithinASecond(reader)) << "the killed reader was left a zombie";
        }
        fipImage image;
        std::string error;
        EXPECT_TRUE(G3D::Image::loadWithin(image, small, row.bound, error)) << error;
        EXPECT_EQ(image.getWidth(), 8u);
        EXPECT_TRUE(goneWithinASecond(reader)) << "the reader was left behind";
    }
}

namespace {

// The client in a folder of its own beside a stand-in reader (as mode:
// "grow", "exec", or "not executable": present but not executable), run on
// picture count times; its output, and the stand-in's starts.
struct ClientRun {
    std::string output;
    int starts = 0;
};

ClientRun runClient(const fs::path& folder, const std::string& mode, const std::string& picture,
                    unsigned long long maxPixels, int count) {
    const fs::path bin = folder / ("bin-" + mode);
    fs::create_directories(bin);
    fs::copy_file(QUARVEL_PICTURE_READER_CLIENT, bin / "QuarvelPictureReaderClient");
    fs::copy_file(QUARVEL_STAND_IN_PICTURE_READER, bin / G3D::PictureReader::kProgramName);
    if (mode == "not executable")
        fs::permissions(bin / G3D::PictureReader::kProgramName, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path record = bin / "starts.txt";
    const std::string command = "QUARVEL_STAND_IN_MODE='" + mode + "' QUARVEL_STAND_IN_RECORD='" + record.string() +
                                "' '" + (bin / "QuarvelPictureReaderClient").string() + "' '" + picture + "' " +
                                std::to_string(maxPixels) + " " + std::to_string(count);
    ClientRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.output.append(buffer, got);
        pclose(pipe);
    }
    std::ifstream starts(record);
    std::string line;
    while (std::getline(starts, line))
        ++run.starts;
    return run;
}

} // namespace

// A reader that grows its answer to a gigabyte, past what the request's
// bound allows, is refused before anything is mapped: the program's memory
// stays as it was.
TEST_F(PictureReaderTest, AnAnswerPastTheRequestsBoundIsRefusedUnmapped) {
    const std::string small = convert("-size 8x8 xc:red", "small.png");
    const ClientRun run = runClient(folder, "grow", small, 16ull << 20, 1);
    EXPECT_EQ(run.output.substr(0, run.output.find("notices")),
              "Picture file " + small + " could not be read: the reader's answer is damaged.\n");
    const size_t grown = run.output.find("grown ");
    ASSERT_NE(grown, std::string::npos) << run.output;
    EXPECT_LT(std::atol(run.output.c_str() + grown + 6), 8 * 1024) << "kB the program's memory grew by";
    // Not even mapped: the program's address space never took the gigabyte.
    const size_t mapped = run.output.find("mapped ");
    ASSERT_NE(mapped, std::string::npos) << run.output;
    EXPECT_LT(std::atol(run.output.c_str() + mapped + 7), 512 * 1024) << "kB the program's address space grew by";
}

// A reader ended by the filter is refused with its line and not tried
// again; a reader present but not executable is said to the user once, its
// reason in every refusal.
TEST_F(PictureReaderTest, AFilteredReaderIsNotRetriedAndOneThatCannotStartIsSaidOnce) {
    const std::string small = convert("-size 8x8 xc:red", "small.png");
    const std::string failed = "Picture file " + small + " could not be read: ";
    const ClientRun filtered = runClient(folder, "exec", small, 1u << 20, 1);
    EXPECT_EQ(filtered.output, failed + "the reader tried to do something a reader may not do.\nnotices 0\n" +
                                   filtered.output.substr(filtered.output.find("grown")));
    EXPECT_EQ(filtered.starts, 1);
    const ClientRun refused = runClient(folder, "not executable", small, 1u << 20, 3);
    const std::string line = failed + "the reader program " + (folder / "bin-not executable").string() + "/" +
                             G3D::PictureReader::kProgramName + " cannot be started: Permission denied.\n";
    EXPECT_EQ(refused.output.substr(0, refused.output.find("grown")), line + line + line + "notices 1\n");
    EXPECT_EQ(refused.starts, 0);
}

namespace {

// A 1 x 1 grey TIFF whose first directory points to an Exif directory of
// one date.
std::string tiffWithExif() {
    std::string out("II*\0", 4);
    const auto u16 = [&](uint32_t v) { out.push_back(char(v & 0xFF)); out.push_back(char(v >> 8)); };
    const auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    const auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    };
    const uint32_t exif = 8 + 2 + 10 * 12 + 4, date = exif + 2 + 12 + 4, pixel = date + 20;
    u32(8);
    u16(10);
    entry(256, 3, 1, 1);
    entry(257, 3, 1, 1);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(273, 4, 1, pixel);
    entry(277, 3, 1, 1);
    entry(278, 3, 1, 1);
    entry(279, 4, 1, 1);
    entry(34665, 4, 1, exif);
    u32(0);
    u16(1);
    entry(0x9003, 2, 20, date);
    u32(0);
    out += std::string("2020:01:01 00:00:00\0", 20);
    out.push_back(char(200));
    return out;
}

} // namespace

// libtiff's lines on a TIFF with an Exif directory go to the reader's
// answer, not to its standard error (the program's, in the checker
// builds): the picture reads and nothing is written there.
TEST_F(PictureReaderTest, LibtiffsLinesStayOutOfTheReadersStandardError) {
    const std::string tiff = path("exif.tif");
    std::ofstream(tiff, std::ios::binary) << tiffWithExif();
    G3D::Image::initFreeImage();
    G3D::PictureAnswer::keepDecoderLines();
    G3D::ReaderProcess::FileDescriptor file(::open(tiff.c_str(), O_RDONLY | O_CLOEXEC));
    G3D::PictureAnswer::Request request;
    request.maxPixels = kBound;
    request.path = tiff;
    request.file = file.get();
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_NONBLOCK), 0);
    std::fflush(stderr);
    const int standardError = dup(2);
    dup2(errors[1], 2);
    std::string answer;
    const bool written = G3D::PictureAnswer::answerOf(request, [&](const void* data, size_t size) {
        answer.append(static_cast<const char*>(data), size);
        return true;
    });
    std::fflush(stderr);
    dup2(standardError, 2);
    close(standardError);
    close(errors[1]);
    char said[4096];
    const ssize_t got = ::read(errors[0], said, sizeof said);
    close(errors[0]);
    ASSERT_TRUE(written);
    EXPECT_LE(got, 0) << std::string(said, size_t(std::max<ssize_t>(got, 0)));
    fipImage image;
    std::string error;
    EXPECT_TRUE(G3D::PictureAnswer::readAnswer(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), request,
                                               image, error))
        << error;
    EXPECT_EQ(image.getWidth(), 1u);
}

// An answer cut anywhere, or changed in any of its sizes, is refused as
// damaged, never taken.
TEST_F(PictureReaderTest, ADamagedAnswerIsRefused) {
    G3D::Image::initFreeImage();
    fipImage image;
    std::string error;
    ASSERT_TRUE(image.load(convert("-seed 1 -size 7x5 plasma:fractal -colors 5", "palette.png", "PNG8:").c_str()));
    std::string answer;
    ASSERT_TRUE(G3D::PictureAnswer::writePicture(image, [&](const void* data, size_t size) {
        answer.append(static_cast<const char*>(data), size);
        return true;
    }));
    G3D::PictureAnswer::Request request;
    request.maxPixels = 35;
    request.path = "palette.png";
    const std::string damaged = "Picture file palette.png could not be read: the reader's answer is damaged.\n";
    const auto bytes = [](const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); };
    for (size_t cut = 0; cut < answer.size(); ++cut) {
        fipImage taken;
        error.clear();
        EXPECT_FALSE(G3D::PictureAnswer::readAnswer(bytes(answer), cut, request, taken, error));
        EXPECT_EQ(error, damaged);
    }
    // Width, height, bits, pitch and the palette's count, each off by one.
    for (size_t at : {9u, 13u, 17u, 21u, 37u}) {
        std::string changed = answer;
        ++changed[at];
        fipImage taken;
        error.clear();
        EXPECT_FALSE(G3D::PictureAnswer::readAnswer(bytes(changed), changed.size(), request, taken, error)) << at;
    }
    // More pixels than the request's bound.
    request.maxPixels = 34;
    fipImage taken;
    error.clear();
    EXPECT_FALSE(G3D::PictureAnswer::readAnswer(bytes(answer), answer.size(), request, taken, error));
    EXPECT_EQ(error, damaged);
    request.maxPixels = 35;
    error.clear();
    EXPECT_TRUE(G3D::PictureAnswer::readAnswer(bytes(answer), answer.size(), request, taken, error)) << error;
    EXPECT_TRUE(fingerprint(taken) == fingerprint(image));
}

} // namespace PictureReaderTestCases
