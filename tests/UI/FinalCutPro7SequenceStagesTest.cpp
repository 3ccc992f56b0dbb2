// The Edit XML sequence import's stages apart: the writer pool's order of
// writing, syncing and finishing each batch; the presenter's one batch at a
// time; the canvas budget's bounds and its waiting; the canvas bytes of a
// still; a batch's stills made into panels.

#include "UI/FinalCutPro7SequenceStages.h"

#include "PanelProjectFixture.h"
#include "tests/Commands/TestImageFiles.h"

#include "Base/StringUtils.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/SimpleImage.h"
#include "Core/Tile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace FinalCutPro7SequenceStagesTestCases {

using namespace FinalCutPro7Sequence;

// Every file of every batch is written once; a batch's syncs start only once
// all its files are written, and only the files toSync names are synced; a
// batch is finished once, after its last sync (at once when none is to be
// synced); finishing the pool waits for all of it.
TEST(FinalCutPro7SequenceStagesTest, theWriterPoolWritesThenSyncsThenFinishesEachBatchOnce) {
    constexpr size_t kBatches = 6;
    constexpr size_t kFiles = 40;
    std::deque<Batch> batches(kBatches);
    struct Seen {
        std::multiset<size_t> written;
        std::multiset<size_t> synced;
        bool syncBeforeWritten = false;
        bool finishBeforeSynced = false;
        int finished = 0;
    };
    std::mutex lock;
    std::map<const Batch*, Seen> seen;
    // Odd batches have every third file to sync, even batches none.
    const auto toSyncOf = [&](const Batch& batch) {
        std::vector<size_t> files;
        const size_t index = size_t(std::find_if(batches.begin(), batches.end(),
                                                 [&](const Batch& b) { return &b == &batch; }) -
                                    batches.begin());
        if (index % 2 == 1)
            for (size_t i = 0; i < kFiles; i += 3)
                files.push_back(i);
        return files;
    };
    PanelWriterPool::Steps steps{
        [&](Batch& batch, size_t file) {
            std::lock_guard<std::mutex> guard(lock);
            seen[&batch].written.insert(file);
        },
        [&](Batch& batch) {
            std::lock_guard<std::mutex> guard(lock);
            if (seen[&batch].written.size() != kFiles)
                seen[&batch].syncBeforeWritten = true;
            return toSyncOf(batch);
        },
        [&](Batch& batch, size_t file) {
            std::lock_guard<std::mutex> guard(lock);
            if (seen[&batch].written.size() != kFiles)
                seen[&batch].syncBeforeWritten = true;
            seen[&batch].synced.insert(file);
        },
        [&](Batch& batch) {
            std::lock_guard<std::mutex> guard(lock);
            Seen& mine = seen[&batch];
            if (mine.synced.size() != toSyncOf(batch).size())
                mine.finishBeforeSynced = true;
            ++mine.finished;
        },
    };
    {
        PanelWriterPool pool(8, steps);
        std::vector<size_t> files(kFiles);
        for (size_t i = 0; i < kFiles; ++i)
            files[i] = i;
        for (Batch& batch : batches)
            pool.write(batch, files);
        pool.finish();
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_EQ(seen.size(), kBatches);
        for (size_t b = 0; b < kBatches; ++b) {
            SCOPED_TRACE(b);
            const Seen& mine = seen[&batches[b]];
            EXPECT_EQ(mine.written.size(), kFiles);
            EXPECT_EQ(std::set<size_t>(mine.written.begin(), mine.written.end()).size(), kFiles);
            const std::vector<size_t> expected = toSyncOf(batches[b]);
            EXPECT_EQ(std::vector<size_t>(mine.synced.begin(), mine.synced.end()), expected);
            EXPECT_FALSE(mine.syncBeforeWritten);
            EXPECT_FALSE(mine.finishBeforeSynced);
            EXPECT_EQ(mine.finished, 1);
        }
    }
}

// Batches are presented in the order given, never two at once, and the
// presenter's end waits for the last.
TEST(FinalCutPro7SequenceStagesTest, thePresenterShowsOneBatchAtATimeInOrder) {
    std::deque<Batch> batches(5);
    std::vector<const Batch*> order;
    std::atomic<int> active{0};
    std::atomic<bool> overlapped{false};
    {
        BatchPresenter presenter([&](Batch& batch) {
            if (active.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(&batch);
            active.fetch_sub(1);
        });
        for (Batch& batch : batches)
            presenter.present(batch);
    }
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), batches.size());
    for (size_t i = 0; i < batches.size(); ++i)
        EXPECT_EQ(order[i], &batches[i]);
}

// Room beyond the bound is given when nothing is held (one still larger
// than the bound still imports) or once the job stops; releases never take
// the counts below zero.
TEST(FinalCutPro7SequenceStagesTest, theCanvasBudgetHoldsWhatItGivesAndGivesBeyondItsBoundOnlyWhenEmpty) {
    CanvasBudget budget(100, 2);
    const std::atomic<bool> running{false};
    budget.take(500, 3, running);
    EXPECT_EQ(budget.heldBytes(), 500u);
    EXPECT_EQ(budget.heldPanels(), 3u);
    const std::atomic<bool> stopped{true};
    budget.take(10, 1, stopped);
    EXPECT_EQ(budget.heldBytes(), 510u);
    budget.release(600, 10);
    EXPECT_EQ(budget.heldBytes(), 0u);
    EXPECT_EQ(budget.heldPanels(), 0u);
    budget.take(60, 1, running);
    budget.take(40, 1, running);
    EXPECT_EQ(budget.heldBytes(), 100u);
    EXPECT_EQ(budget.heldPanels(), 2u);
}

namespace {

// The scheduling state of one of this process's threads ('S' while it
// sleeps in a wait), or 0 when it cannot be read.
char threadState(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t name = text.rfind(')');
    return name == std::string::npos || name + 2 >= text.size() ? 0 : text[name + 2];
}

} // namespace

// A take that does not fit beside what is held waits, asleep, until a
// release makes room, and then holds its share.
TEST(FinalCutPro7SequenceStagesTest, aTakeBeyondTheBoundWaitsUntilAReleaseMakesRoom) {
    CanvasBudget budget(100, 4);
    const std::atomic<bool> running{false};
    budget.take(60, 1, running);
    std::atomic<pid_t> waiter{0};
    std::atomic<bool> taken{false};
    std::thread second([&] {
        waiter = pid_t(syscall(SYS_gettid));
        budget.take(50, 1, running);
        taken = true;
    });
    // Asleep in the take, not merely not yet run.
    const bool asleep = QTest::qWaitFor([&] { return waiter != 0 && threadState(waiter) == 'S'; }, 20000);
    EXPECT_TRUE(asleep);
    EXPECT_FALSE(taken);
    EXPECT_EQ(budget.heldBytes(), 60u);
    budget.release(30, 1);
    const bool woken = QTest::qWaitFor([&] { return taken.load(); }, 20000);
    EXPECT_TRUE(woken);
    if (!woken) {
        // A take that never wakes must not hang the suite as well.
        second.detach();
        return;
    }
    second.join();
    EXPECT_EQ(budget.heldBytes(), 80u);
    EXPECT_EQ(budget.heldPanels(), 1u);
}

// The tiles a still's layer holds: the whole still at its scale, on the
// canvas or beyond it, one more each way for a tile edge it straddles; a
// scaled still counts at least the whole canvas, one whose header cannot be
// read the canvas; a header is read once.
TEST(FinalCutPro7SequenceStagesTest, aStillCountsTheCanvasTilesItCovers) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto still = [&](const char* name, int width, int height) {
        const QString path = folder.path() + "/" + name;
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    };
    const std::string text = folder.path().toStdString() + "/text.png";
    std::ofstream(text) << "no image";
    // A PSD header declaring 16384 x 16384, nothing behind it.
    const std::string psd = folder.path().toStdString() + "/layered.psd";
    std::ofstream(psd, std::ios::binary)
        .write("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x40\x00\x00\x00\x40\x00\x00\x08\x00\x03", 26);
    // 1000 x 600: 8 x 5 tiles.
    constexpr size_t kCanvas = 40;
    StillCanvasBytes bytes(1000, 600);
    struct Case {
        std::string path;
        QString scale;
        size_t tiles;
    };
    const Case cases[] = {
        {still("small.png", 100, 100), "", 2 * 2},
        {still("wide.png", 300, 10), "", 4 * 2},
        {still("tile.png", 128, 256), "", 2 * 3},
        // 2000 pixels: 16 tiles, 17 as it straddles.
        {still("large.png", 2000, 2000), "", 17 * 17},
        {still("large.png", 2000, 2000), "200", 33 * 33},
        {still("large.png", 2000, 2000), "50", 9 * 9},
        {still("scaled.png", 10, 10), "50", kCanvas},
        // A PSD still's size is read from its own header.
        {psd, "", 129 * 129},
        {text, "", kCanvas},
        {folder.path().toStdString() + "/missing.png", "", kCanvas},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes(c.path, c.scale), c.tiles * Tile::kBytes) << c.path << " " << c.scale.toStdString();
    // Read once: a still changed since keeps its first count.
    still("small.png", 1000, 600);
    EXPECT_EQ(bytes(cases[0].path, ""), 4 * Tile::kBytes);
}

// A PNG whose header declares width x height, with no pixels behind it.
void writeDeclaredPng(const std::string& path, uint32_t width, uint32_t height) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    TestImageFiles::putBig32(header, width);
    TestImageFiles::putBig32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    TestImageFiles::chunk(png, "IHDR", header);
    TestImageFiles::chunk(png, "IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

class PrepareBatchTest : public PanelProjectFixture {};

// A batch of image clips and a plain one: each readable still is decoded
// onto its own clip's canvas, with a file named after the clip, and clips
// of one still at one scale share one preview; a still that cannot be read
// or is refused leaves its clip a plain panel with its issue and gives its
// room back; the plain clip is left as it was.
TEST_F(PrepareBatchTest, aBatchSplitsIntoImagePanelsAndPlainPanelsWithTheirIssues) {
    makeProject(1);
    const std::string media = folder.path().toStdString();
    QImage red(20, 10, QImage::Format_ARGB32);
    red.fill(QColor(250, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(media + "/red.png")));
    std::ofstream(media + "/bad.png") << "no image here";
    writeDeclaredPng(media + "/huge.png", 200000, 200000);

    CanvasSetup canvas;
    canvas.width = 32;
    canvas.height = 16;
    canvas.defaults = project()->defaults();
    canvas.previewSize = project()->previewSize();
    canvas.previewUnits = int(project()->previewUnits());
    const auto clip = [&](const std::string& name, const std::string& file, const std::string& uuid) {
        PendingPanel pending;
        pending.name = name;
        pending.image = !file.empty();
        pending.imagePath = file.empty() ? std::string() : media + "/" + file;
        pending.pathurl = "file://localhost" + pending.imagePath;
        pending.uuid = uuid;
        pending.bytes = pending.image ? 1000 : 0;
        if (!pending.image)
            pending.panel = std::make_shared<Panel>(name, canvas.width, canvas.height, canvas.defaults);
        return pending;
    };
    std::vector<PendingPanel> clips{
        clip("first", "red.png", "AAAAAAAA-0000-0000-0000-000000000001"),
        clip("bad", "bad.png", "AAAAAAAA-0000-0000-0000-000000000002"),
        clip("again", "red.png", "AAAAAAAA-0000-0000-0000-000000000003"),
        clip("plain", "", ""),
        clip("huge", "huge.png", "AAAAAAAA-0000-0000-0000-000000000005"),
    };
    const std::shared_ptr<Panel> plain = clips[3].panel;
    CanvasBudget budget(kOpenCanvasBytes, kOpenImagePanels);
    const std::atomic<bool> running{false};
    budget.take(4000, 4, running);

    prepareBatch(clips, canvas, budget, *manager());

    std::vector<bool> images;
    for (const PendingPanel& pending : clips)
        images.push_back(pending.image);
    EXPECT_EQ(images, (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(budget.heldBytes(), 2000u);
    EXPECT_EQ(budget.heldPanels(), 2u);
    for (size_t i : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(clips[i].name);
        const PendingPanel& made = clips[i];
        ASSERT_NE(made.panel, nullptr);
        EXPECT_EQ(made.panel->name(), made.name);
        EXPECT_EQ(made.panel->uuid(), "{" + G3D::toLower(made.uuid) + "}");
        EXPECT_EQ(made.panel->currentFilePath(), manager()->panelFilePathForName(made.name));
        EXPECT_TRUE(made.issue.empty()) << made.issue;
        EXPECT_TRUE(made.previewed);
        Canvas* drawn = made.panel->canvas();
        ASSERT_NE(drawn, nullptr);
        // The still centred on the canvas: red inside, clear at the corner.
        const uint8_t* inside = drawn->getLayer(0)->getPixel(16, 8);
        ASSERT_NE(inside, nullptr);
        EXPECT_NEAR(inside[0], 250, 1);
        EXPECT_EQ(inside[3], 255);
        const uint8_t* corner = drawn->getLayer(0)->getPixel(0, 0);
        EXPECT_TRUE(corner == nullptr || corner[3] == 0);
    }
    EXPECT_NE(clips[0].panel, clips[2].panel);
    ASSERT_NE(clips[0].panel->previewImageCompressed(), nullptr);
    EXPECT_EQ(clips[0].panel->previewImageCompressed(), clips[2].panel->previewImageCompressed());

    EXPECT_EQ(clips[1].issue, "bad.png is not a PNG picture; it was not read.\n");
    // Refused with the check's own line, which says why.
    EXPECT_TRUE(clips[4].issue.starts_with("The picture declares 200000 x 200000 pixels, more than the "))
        << clips[4].issue;
    EXPECT_TRUE(clips[4].issue.ends_with(clips[4].imagePath + "\n")) << clips[4].issue;
    for (size_t i : {size_t(1), size_t(4)}) {
        SCOPED_TRACE(clips[i].name);
        ASSERT_NE(clips[i].panel, nullptr);
        EXPECT_EQ(clips[i].panel->name(), clips[i].name);
        EXPECT_TRUE(clips[i].panel->currentFilePath().empty());
        EXPECT_FALSE(clips[i].previewed);
    }
    EXPECT_EQ(clips[3].panel, plain);
    EXPECT_TRUE(plain->currentFilePath().empty());
    EXPECT_TRUE(clips[3].issue.empty());
}

// The stills of one batch are decoded at once within the decode budget:
// with room for one still and a half, three stills each wait for the one
// before to be placed and let go, and every one is made.
TEST_F(PrepareBatchTest, theStillsOfABatchAreHeldWithinTheDecodeBudget) {
    makeProject(1);
    const std::string media = folder.path().toStdString();
    std::vector<PendingPanel> clips;
    CanvasSetup canvas;
    canvas.width = 32;
    canvas.height = 16;
    canvas.defaults = project()->defaults();
    canvas.previewSize = project()->previewSize();
    canvas.previewUnits = int(project()->previewUnits());
    for (const char* name : {"a", "b", "c"}) {
        QImage image(2000, 2000, QImage::Format_ARGB32);
        image.fill(QColor(0, 0, 250));
        ASSERT_TRUE(image.save(QString::fromStdString(media + "/" + name + ".png")));
        PendingPanel pending;
        pending.name = name;
        pending.image = true;
        pending.imagePath = media + "/" + name + ".png";
        pending.pathurl = "file://localhost" + pending.imagePath;
        pending.uuid = std::string("AAAAAAAA-0000-0000-0000-00000000000") + char('1' + clips.size());
        pending.bytes = 1000;
        clips.push_back(pending);
    }
    const size_t one = stillDecodeBytes(clips[0].imagePath);
    // At least the decoded picture.
    EXPECT_GE(one, size_t(2000) * 2000 * 4);
    StillDecodeBudget decoding(one + one / 2);
    CanvasBudget budget(kOpenCanvasBytes, kOpenImagePanels);
    const std::atomic<bool> running{false};
    budget.take(3000, 3, running);

    prepareBatch(clips, canvas, budget, decoding, *manager());

    for (const PendingPanel& made : clips) {
        SCOPED_TRACE(made.name);
        EXPECT_TRUE(made.image) << made.issue;
        ASSERT_NE(made.panel, nullptr);
        Canvas* drawn = made.panel->canvas();
        ASSERT_NE(drawn, nullptr);
        const uint8_t* inside = drawn->getLayer(0)->getPixel(16, 8);
        ASSERT_NE(inside, nullptr);
        EXPECT_NEAR(inside[2], 250, 1);
    }
    EXPECT_EQ(decoding.taken(), 3u);
    EXPECT_EQ(decoding.highestHeld(), one);
    EXPECT_EQ(decoding.held(), 0u);
}

} // namespace FinalCutPro7SequenceStagesTestCases
