// A client of the picture readers for the tests: run from a folder of its
// own, it finds the reader beside it as the program finds its own, so a
// test can put a stand-in there. Usage: QuarvelPictureReaderClient PICTURE
// MAXPIXELS COUNT. Reads PICTURE COUNT times as the program does
// (Image::loadWithin) and prints one line for each ("read" or the
// refusal), then "notices N" (the start failures said to the user),
// "grown K" (kB its peak resident memory grew by while reading) and
// "mapped K" (kB its peak address space grew by).

#include "Base/Image.h"
#include "Base/ReaderProcess.h"

#include <FreeImagePlus.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::atomic<int> notices{0};

long peakKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    G3D::ReaderProcess::setStartFailureNotice([](const std::string&) { ++notices; });
    G3D::Image::initFreeImage();
    const unsigned long long maxPixels = std::strtoull(argv[2], nullptr, 10);
    const int count = std::atoi(argv[3]);
    const long resident = peakKilobytes("VmHWM"), mapped = peakKilobytes("VmPeak");
    for (int i = 0; i < count; ++i) {
        fipImage image;
        std::string error;
        if (G3D::Image::loadWithin(image, argv[1], maxPixels, error))
            std::printf("read\n");
        else
            std::printf("%s", error.c_str());
    }
    std::printf("notices %d\ngrown %ld\nmapped %ld\n", notices.load(), peakKilobytes("VmHWM") - resident,
                peakKilobytes("VmPeak") - mapped);
    return 0;
}
