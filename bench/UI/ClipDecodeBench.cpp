// What a user waits for when clips are probed and decoded by the clip reader
// program rather than in the program: the clips of a project of 50 clips
// (10 s of 48 kHz stereo WAV each, as recorded dialogue) and one 40-minute
// WAV (44.1 kHz stereo, 423 MB), each opened and decoded through the road a
// project's clips take (ClipDataOpening: the openings on the application's
// media-opening pool, the decodes one after another on its clip worker),
// until every clip is loaded. Each case runs with the decode in this
// process (argument 0) and through the reader (argument 1), side by side in
// one run; five repetitions, their median reported. The clips are made
// once, before the cases.

#include "Base/ClipReader.h"
#include "Core/ClipData.h"
#include "Core/Project.h"
#include "UI/ClipDataOpening.h"
#include "bench/UI/BenchApplication.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ClipDecodeBenchCases {

namespace {

struct Clips {
    std::string folder;
    std::vector<std::string> short10s;
    std::string long40min;
    bool ok = false;
};

Clips& clips() {
    static Clips* made = [] {
        auto* c = new Clips();
        char folder[] = "/tmp/quarvel-clip-bench-XXXXXX";
        c->ok = mkdtemp(folder) != nullptr;
        c->folder = folder;
        const std::string one = c->folder + "/line.wav";
        c->long40min = c->folder + "/long.wav";
        c->ok = c->ok && std::system(("sox -D -n -r 48000 -c 2 -b 16 '" + one + "' synth 10 pinknoise vol 0.3 && " +
                                      "sox -D -n -r 44100 -c 2 -b 16 '" + c->long40min +
                                      "' synth 2400 pinknoise vol 0.3")
                                         .c_str()) == 0;
        for (int i = 0; c->ok && i < 50; ++i) {
            const std::string name = c->folder + "/line" + std::to_string(i) + ".wav";
            c->ok = std::system(("cp '" + one + "' '" + name + "'").c_str()) == 0;
            c->short10s.push_back(name);
        }
        return c;
    }();
    return *made;
}

// Opens and decodes the clips as a project's, until each is loaded or
// failed; the samples each kept.
std::vector<uint64_t> decode(const std::vector<std::string>& paths) {
    if (!g_customApplication)
        BenchApplication::make();
    Project project(320, 180);
    std::vector<std::shared_ptr<ClipData>> opened;
    for (const std::string& path : paths)
        opened.push_back(ClipDataOpening::forProject(project, path));
    std::vector<uint64_t> kept;
    for (const std::shared_ptr<ClipData>& clip : opened) {
        while (clip && !clip->isLoaded() && !clip->isFailed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        kept.push_back(clip ? clip->bufferSize(false, 0) : 0);
    }
    QCoreApplication::processEvents();
    return kept;
}

void BM_OpenProjectOf50Clips(benchmark::State& state) {
    Clips& c = clips();
    if (!c.ok) {
        state.SkipWithError("could not make the clips");
        return;
    }
    G3D::ClipReader::decodeInThisProcess(state.range(0) == 0);
    bool all = true;
    for (auto _ : state)
        for (uint64_t kept : decode(c.short10s))
            all = kept == 2 * 441000 && all;
    G3D::ClipReader::decodeInThisProcess(false);
    if (!all)
        state.SkipWithError("a clip was not decoded whole");
}
BENCHMARK(BM_OpenProjectOf50Clips)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

void BM_Import40MinuteWav(benchmark::State& state) {
    Clips& c = clips();
    if (!c.ok) {
        state.SkipWithError("could not make the clips");
        return;
    }
    G3D::ClipReader::decodeInThisProcess(state.range(0) == 0);
    uint64_t kept = 0;
    for (auto _ : state)
        kept = decode({c.long40min}).front();
    G3D::ClipReader::decodeInThisProcess(false);
    if (kept != uint64_t(2) * 44100 * 2400)
        state.SkipWithError("the clip was not decoded whole");
}
BENCHMARK(BM_Import40MinuteWav)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

} // namespace ClipDecodeBenchCases
