#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/async/thread_id.hpp"
#include "engine/core/async/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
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

TEST(ThreadPool, SharedIsOneProcessWidePool)
{
    EXPECT_EQ(&ThreadPool::Shared(), &ThreadPool::Shared());
}

TEST(ThreadPool, WorkPostedFromManyThreadsAllRunsBeforeThePoolGoes)
{
    std::atomic<int> ran{0};
    {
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
