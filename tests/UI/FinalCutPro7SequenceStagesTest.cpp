// The Edit XML sequence import's stages apart: the writer pool's order of
// writing, syncing and finishing each batch; the presenter's one batch at a
// time; the canvas budget's bounds.

#include "UI/FinalCutPro7SequenceStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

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

} // namespace FinalCutPro7SequenceStagesTestCases
