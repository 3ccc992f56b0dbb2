// The asset library scan over a library of 10,000 or 100,000 files made in
// the run: 100 or 1,000 folders of 100 names each, 25 model + ".png" + ".tip.png" triples,
// 12 ".obj"/".abc" pairs and one sound. Cases: a rebuild (every folder listed
// and every name classified, with preview images and Alembic hiding on), an
// update of the unchanged library (known names skipped), and, as the floor
// any listing pays, find(1) printing type, size, time and path of the same
// tree. The tree is walked once before the cases so that every case runs on
// a warm cache. A scan lists at most AssetLibraryScan::kMaxEntries names, so
// over 100,000 files it stops halfway where find(1) lists them all.

#include "UI/AssetLibraryScan.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

namespace AssetLibraryScanBenchCases {

namespace {

struct Tree {
    QTemporaryDir dir;
    std::string root;
    bool ok = false;
};

void touch(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly))
        file.write("x", 1);
}

Tree& tree(int folders)
{
    static std::map<int, Tree*> trees;
    Tree*& made = trees[folders];
    if (!made) {
        auto* t = new Tree();
        t->root = t->dir.path().toStdString() + "/Library";
        for (int folder = 0; folder < folders; ++folder) {
            const std::string path = t->root + "/Folder" + std::to_string(folder);
            std::filesystem::create_directories(path);
            for (int model = 0; model < 25; ++model) {
                const std::string base = path + "/model" + std::to_string(model);
                touch(base + ".obj");
                touch(base + ".png");
                touch(base + ".tip.png");
            }
            for (int pair = 0; pair < 12; ++pair) {
                const std::string base = path + "/cached" + std::to_string(pair);
                touch(base + ".obj");
                touch(base + ".abc");
            }
            touch(path + "/sound.wav");
        }
        // Warm the cache for every case alike.
        QProcess find;
        find.start("find", {QString::fromStdString(t->root), "-printf", "%y %s %T@ %p\\n"});
        t->ok = find.waitForFinished(120000) && find.exitCode() == 0;
        made = t;
    }
    return *made;
}

AssetLibrary library(const Tree& t) { return {"local", "Library", t.root, t.root, {}}; }

AssetLibraryScan::Options options()
{
    AssetLibraryScan::Options o;
    o.grouped = true;
    o.useAlembic = true;
    o.imagePreviews = true;
    return o;
}

void BM_AssetScanRebuild(benchmark::State& state)
{
    Tree& t = tree(int(state.range(0)));
    if (!t.ok) {
        state.SkipWithError("could not make the tree");
        return;
    }
    size_t entries = 0;
    for (auto _ : state) {
        AssetLibraryScan::AssetMap assets;
        AssetLibraryScan scan(assets, std::make_shared<AssetEntry>(), options());
        scan.scanLibrary(library(t));
        entries = assets.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_AssetScanRebuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AssetScanUpdateUnchanged(benchmark::State& state)
{
    Tree& t = tree(int(state.range(0)));
    if (!t.ok) {
        state.SkipWithError("could not make the tree");
        return;
    }
    AssetLibraryScan::AssetMap assets;
    auto root = std::make_shared<AssetEntry>();
    AssetLibraryScan(assets, root, options()).scanLibrary(library(t));
    const size_t before = assets.size();
    for (auto _ : state) {
        AssetLibraryScan scan(assets, root, options());
        scan.scanLibrary(library(t));
    }
    if (assets.size() != before)
        state.SkipWithError("an update of an unchanged tree added entries");
}
BENCHMARK(BM_AssetScanUpdateUnchanged)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FindListing(benchmark::State& state)
{
    Tree& t = tree(int(state.range(0)));
    if (!t.ok) {
        state.SkipWithError("could not make the tree");
        return;
    }
    for (auto _ : state) {
        QProcess find;
        find.start("find", {QString::fromStdString(t.root), "-printf", "%y %s %T@ %p\\n"});
        find.waitForFinished(120000);
        const QByteArray listing = find.readAllStandardOutput();
        benchmark::DoNotOptimize(listing.size());
    }
}
BENCHMARK(BM_FindListing)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace AssetLibraryScanBenchCases
