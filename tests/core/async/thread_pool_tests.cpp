/*
 * Tests ThreadPool and ResumeOnPool. Awaiting ResumeOnPool moves a coroutine onto a worker of the
 * pool it was given, or of the one it uses when given none. The shared pool must keep the same
 * four workers across rounds posted from different threads, and destroying a pool must first run
 * all the work posted to it. Each check works through thread ids from CurrentThreadId or a count
 * of finished jobs.
 */
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/async/thread_id.hpp"
#include "engine/core/async/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using Core::Async::CurrentThreadId;
using Core::Async::ResumeOnPool;
using Core::Async::SyncWait;
using Core::Async::Task;
using Core::Async::ThreadPool;

namespace
{

Task<std::int32_t> ThreadAfterHop(ThreadPool& pool)
{
    // Awaited as a named object here and as a temporary in ThreadAfterSharedHop, which builds one
    // without a pool, so both forms are covered.
    ResumeOnPool hop(pool);
    co_await hop;
    co_return CurrentThreadId();
}

Task<std::int32_t> ThreadAfterSharedHop()
{
    co_await ResumeOnPool();
    co_return CurrentThreadId();
}

} // namespace

TEST(ThreadPool, ResumeOnPoolContinuesOnAWorker)
{
    const std::int32_t caller = CurrentThreadId();
    EXPECT_NE(SyncWait(ThreadAfterSharedHop()), caller);

    ThreadPool pool(2);
    EXPECT_NE(SyncWait(ThreadAfterHop(pool)), caller);
}

TEST(ThreadPool, SharedIsOneProcessWidePoolOfFourWorkers)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::int32_t> workers;
    // Each round's four jobs wait for one another, so a round needs four workers at once; the rounds
    // are posted from different threads and must all find the same four.
    for (int round = 0; round < 3; ++round)
    {
        std::thread poster(
            [&]
            {
                int arrived = 0;
                int left = 0;
                for (int job = 0; job < 4; ++job)
                    ThreadPool::Shared().Post(
                        [&]
                        {
                            std::unique_lock lock(mutex);
                            workers.insert(CurrentThreadId());
                            ++arrived;
                            changed.notify_all();
                            // No job can leave until all four have arrived, so a round only ends
                            // if four distinct workers run its jobs at once; with fewer, the round
                            // would hang here.
                            changed.wait(lock, [&] { return arrived == 4; });
                            ++left;
                            changed.notify_all();
                        });
                std::unique_lock lock(mutex);
                // The poster waits for every job to leave before arrived and left, which the jobs
                // capture by reference, go out of scope.
                changed.wait(lock, [&] { return left == 4; });
            });
        poster.join();
    }
    // Three rounds posted from three different threads saw exactly four worker ids between them,
    // so every round reached the same four workers.
    EXPECT_EQ(workers.size(), 4u);
}

TEST(ThreadPool, WorkPostedFromManyThreadsAllRunsBeforeThePoolGoes)
{
    std::atomic<int> ran{0};
    {
        // Leaving this block destroys the pool, which must first run all 4 * 500 = 2000 posted
        // jobs.
        ThreadPool pool(3);
        std::vector<std::thread> posters;
        for (int t = 0; t < 4; ++t)
            posters.emplace_back([&] {
                for (int i = 0; i < 500; ++i)
                    pool.Post([&] { ran.fetch_add(1); });
            });
        for (std::thread& poster : posters)
            poster.join();
    }
    EXPECT_EQ(ran.load(), 2000);
}
