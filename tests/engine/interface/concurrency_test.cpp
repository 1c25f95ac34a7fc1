// Different handles driven from different threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "orvex64.h"
#include "sample_scene.h"

namespace {

// Eight threads each run 25 rounds of create, init, four frames and destroy on their own handle,
// with lane counts 1 to 6 by thread and a frame brightness of 40 + t.
TEST(EngineConcurrency, HandlesFromManyThreadsAreUniqueAndWork) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    std::vector<std::vector<int32_t>> handles(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes only its own slot of handles and failures, so no lock is needed; the
        // main thread reads them only after every join.
        threads.emplace_back([t, &handles, &failures] {
            const ORVEX_InitParams params = SampleInitParams(uint32_t(1 + t % 6));
            std::vector<uint8_t> frame(640 * 480, uint8_t(40 + t));
            ORVEX_LaneResult out[6];
            for (int round = 0; round < kRounds; ++round) {
                int32_t handle = 0;
                // A code other than ORVEX_OK adds one to the failure count, so the check happens
                // on the main thread.
                failures[t] += ORVEX_Create(&handle) != ORVEX_OK;
                handles[t].push_back(handle);
                failures[t] += ORVEX_Init(handle, &params) != ORVEX_OK;
                for (int call = 0; call < 4; ++call) {
                    failures[t] += ORVEX_ProcessFrame(handle, frame.data(), out) != ORVEX_OK;
                }
                failures[t] += ORVEX_Destroy(handle) != ORVEX_OK;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<int32_t> all;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0);
        // Within one thread, handles must rise from round to round.
        EXPECT_TRUE(std::is_sorted(handles[t].begin(), handles[t].end()));
        all.insert(handles[t].begin(), handles[t].end());
    }
    // 200 distinct values: no two rounds, in any thread, received the same handle.
    ASSERT_EQ(all.size(), size_t(kThreads * kRounds));
    // No handle lost: together they fill one unbroken range.
    EXPECT_EQ(*all.rbegin() - *all.begin() + 1, kThreads * kRounds);
}

}  // namespace
