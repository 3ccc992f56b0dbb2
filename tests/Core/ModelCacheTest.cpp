/*
 * Exercises a cache that keeps one shared model per path and counts its holders. An acquire that
 * hits and an insert each add a share and return the cached model, and release takes one away and
 * returns what is left. The release that reaches zero erases the entry and clears the model's GPU
 * arrays, so holders must pair their calls.
 */
#include "Core/ModelCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ModelCacheTestCases {

namespace {

TEST(ModelCacheTest, SharesAreCountedAndTheLastOneErasesTheModel) {
    ModelCache cache;
    auto model = G3D::ArticulatedModel::createEmpty("m");
    EXPECT_FALSE(cache.acquire("/a.obj"));
    EXPECT_EQ(cache.insert("/a.obj", model), model);
    EXPECT_EQ(cache.acquire("/a.obj"), model);
    EXPECT_EQ(cache.count("/a.obj"), 2);
    EXPECT_EQ(cache.release("/a.obj"), 1);
    EXPECT_EQ(model->gpuArraysClearCount(), 0);
    EXPECT_EQ(cache.release("/a.obj"), 0);
    EXPECT_EQ(model->gpuArraysClearCount(), 1);
    EXPECT_EQ(cache.size(), 0u);
    // A release with no entry answers 0 instead of going negative.
    EXPECT_EQ(cache.release("/a.obj"), 0);
    EXPECT_EQ(cache.count("/a.obj"), 0);
}

TEST(ModelCacheTest, SecondInsertOfAPathSharesTheFirstModel) {
    ModelCache cache;
    auto first = G3D::ArticulatedModel::createEmpty("first");
    auto second = G3D::ArticulatedModel::createEmpty("second");
    cache.insert("/a.obj", first);
    EXPECT_EQ(cache.insert("/a.obj", second), first);
    EXPECT_EQ(cache.count("/a.obj"), 2);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(ModelCacheTest, ParallelLoadersEndWithOneEntryCountingEveryShare) {
    ModelCache cache;
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<G3D::ArticulatedModel>> held(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Several threads can miss here before one inserts, so insert must settle the race.
            // Each thread writes its own element of held, which needs no lock.
            held[i] = cache.acquire("/a.obj");
            if (!held[i])
                held[i] = cache.insert("/a.obj", G3D::ArticulatedModel::createEmpty(std::to_string(i)));
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.count("/a.obj"), kThreads);
    for (const auto& m : held)
        EXPECT_EQ(m, held[0]);
}

} // namespace

} // namespace ModelCacheTestCases
