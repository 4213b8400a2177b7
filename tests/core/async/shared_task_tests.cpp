/*
 * Tests SharedTask. The wrapped task runs once however many await it. Awaiters suspended before
 * completion resume on the thread that completes it, while later awaiters go on at once on their
 * own thread. A thrown exception reaches every awaiter, a void task can be shared, and awaiters
 * racing with completion on many threads all resume. A CompletionSource<> gate holds the wrapped
 * task until the test releases it.
 */
#include "engine/core/async/completion_source.hpp"
#include "engine/core/async/shared_task.hpp"
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/async/thread_id.hpp"

#include "race.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Core::Async::CompletionSource;
using Core::Async::CurrentThreadId;
using Core::Async::SharedTask;
using Core::Async::SyncWait;
using Core::Async::Task;

namespace
{

Task<std::string> ReadOnce(CompletionSource<> gate, std::atomic<int>& runs, bool fail)
{
    // Counted before the gate, so runs shows how often the body started.
    runs.fetch_add(1);
    co_await gate;
    // Thrown after the gate, so the fault is stored in the shared task and not raised at creation.
    if (fail)
        throw std::runtime_error("unreadable");
    co_return "source text";
}

Task<std::string> Reader(SharedTask<std::string> shared, std::int32_t& resumedThread)
{
    std::string text = co_await shared;
    resumedThread = CurrentThreadId();
    co_return text;
}

Task<void> CountReader(SharedTask<std::string> shared, std::atomic<int>& resumed)
{
    const std::string text = co_await shared;
    if (text == "source text")
        resumed.fetch_add(1);
}

Task<void> Quiet(CompletionSource<> gate)
{
    co_await gate;
}

Task<int> AwaitVoid(SharedTask<> shared)
{
    co_await shared;
    co_return 1;
}

} // namespace

TEST(SharedTask, OneRunServesEveryAwaiterOnTheCompletingThread)
{
    CompletionSource<> gate;
    std::atomic<int> runs{0};
    // ReadOnce starts at once and waits on the gate, so runs is already 1 here.
    const SharedTask<std::string> shared = ReadOnce(gate, runs, false);

    std::vector<std::int32_t> resumedThreads(3, 0);
    std::vector<Task<std::string>> readers;
    for (std::int32_t& resumedThread : resumedThreads)
        readers.push_back(Reader(shared, resumedThread));
    EXPECT_FALSE(shared.IsCompleted());

    std::int32_t completingThread = -1;
    std::thread([&] {
        completingThread = CurrentThreadId();
        // Releasing the gate finishes ReadOnce, which completes the shared task and resumes the
        // three readers, all on this thread.
        gate.SetResult();
    }).join();

    EXPECT_TRUE(shared.IsCompleted());
    for (std::size_t i = 0; i < readers.size(); ++i)
    {
        EXPECT_EQ(resumedThreads[i], completingThread);
        EXPECT_EQ(SyncWait(std::move(readers[i])), "source text");
    }
    std::int32_t lateThread = 0;
    // The shared task is complete, so this reader goes on at once on the test thread.
    EXPECT_EQ(SyncWait(Reader(shared, lateThread)), "source text");
    EXPECT_EQ(lateThread, CurrentThreadId());
    // Still 1 after four readers, so the body ran once.
    EXPECT_EQ(runs.load(), 1);
}

TEST(SharedTask, AFaultReachesEveryAwaiter)
{
    CompletionSource<> gate;
    std::atomic<int> runs{0};
    const SharedTask<std::string> shared = ReadOnce(gate, runs, true);
    // Both readers write the same slot; the thread is not checked here.
    std::int32_t ignored = 0;
    Task<std::string> first = Reader(shared, ignored);
    Task<std::string> second = Reader(shared, ignored);
    gate.SetResult();
    EXPECT_THROW(SyncWait(std::move(first)), std::runtime_error);
    EXPECT_THROW(SyncWait(std::move(second)), std::runtime_error);
}

TEST(SharedTask, VoidTaskIsShared)
{
    CompletionSource<> gate;
    const SharedTask<> shared = Quiet(gate);
    Task<int> first = AwaitVoid(shared);
    Task<int> second = AwaitVoid(shared);
    gate.SetResult();
    // Each reader returns 1, so a sum of 2 shows both resumed.
    EXPECT_EQ(SyncWait(std::move(first)) + SyncWait(std::move(second)), 2);
}

TEST(SharedTask, AwaitersOnManyThreadsRacingWithCompletionAllResume)
{
    constexpr int Threads = 4;
    constexpr int ReadersPerThread = 8;
    for (int round = 0; round < 200; ++round)
    {
        CompletionSource<> gate;
        std::atomic<int> runs{0};
        const SharedTask<std::string> shared = ReadOnce(gate, runs, false);
        std::atomic<int> resumed{0};
        // Each of the 4 threads starts 8 readers while this thread opens the gate, racing with the
        // completion.
        AsyncTests::RunTogether([&] { gate.SetResult(); }, Threads, [&](int) {
            for (int r = 0; r < ReadersPerThread; ++r)
                CountReader(shared, resumed);
        });
        // 4 times 8 gives 32; ASSERT stops at the first failing round.
        ASSERT_EQ(resumed.load(), Threads * ReadersPerThread);
    }
}
