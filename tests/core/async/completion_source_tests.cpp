/*
 * Tests CompletionSource. Awaiters suspended on a source resume on the thread that completes it,
 * before the completing call returns, and awaiting a completed source goes on at once. Only the
 * first completion counts: the Try calls then return false and the Set calls throw
 * std::logic_error, even through a copy. A stored exception reaches every awaiter, and awaiters
 * racing with completion on many threads all resume.
 */
#include "engine/core/async/completion_source.hpp"
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/async/thread_id.hpp"

#include "race.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Core::Async::CompletionSource;
using Core::Async::CurrentThreadId;
using Core::Async::SyncWait;
using Core::Async::Task;

namespace
{

// Records the thread it resumed on, for comparison with the completing thread.
Task<std::string> Waiter(CompletionSource<std::string> source, std::int32_t& resumedThread)
{
    std::string value = co_await source;
    resumedThread = CurrentThreadId();
    co_return value;
}

// Counts only a matching value, so a wrong value also fails the total.
Task<void> CountResumption(CompletionSource<int> source, int expected, std::atomic<int>& resumed)
{
    const int value = co_await source;
    if (value == expected)
        resumed.fetch_add(1);
}

// Turns either outcome into a string, so a value and a fault compare the same way.
Task<std::string> Describe(CompletionSource<std::string> source)
{
    try
    {
        std::string value = co_await source;
        co_return "value " + value;
    }
    catch (const std::runtime_error& fault)
    {
        co_return std::string("fault ") + fault.what();
    }
}

// Once resumed, uses the same source again: nothing is locked while it runs.
Task<bool> ReuseAfterResumption(CompletionSource<int> source)
{
    const int first = co_await source;
    // The source is already completed, so this must be refused, and the second await returns the
    // first value again.
    const bool refused = !source.TrySetResult(first + 1);
    const int second = co_await source;
    co_return refused && second == first;
}

} // namespace

TEST(CompletionSource, EveryAwaiterResumesOnTheCompletingThreadWithTheValue)
{
    CompletionSource<std::string> source;
    std::vector<std::int32_t> resumedThreads(8, 0);
    std::vector<Task<std::string>> waiters;
    // Each waiter takes the source by value; the copies must share its state for the one SetResult
    // below to resume them all.
    for (std::int32_t& resumedThread : resumedThreads)
        waiters.push_back(Waiter(source, resumedThread));
    // The tasks start at once and stop at their co_await, so none is completed yet.
    for (const Task<std::string>& waiter : waiters)
        EXPECT_FALSE(waiter.IsCompleted());

    std::int32_t completingThread = -1;
    std::thread([&] {
        completingThread = CurrentThreadId();
        source.SetResult(std::string("shared"));
        // Checked on the completing thread right after SetResult, which shows resumption ran
        // inside that call.
        for (const Task<std::string>& waiter : waiters)
            EXPECT_TRUE(waiter.IsCompleted()) << "resumed before the completing call returned";
    }).join();

    for (std::size_t i = 0; i < waiters.size(); ++i)
    {
        EXPECT_EQ(resumedThreads[i], completingThread);
        EXPECT_EQ(SyncWait(std::move(waiters[i])), "shared");
    }
}

TEST(CompletionSource, AwaitingACompletedSourceGoesOnAtOnce)
{
    CompletionSource<std::string> source;
    source.SetResult("done");
    std::int32_t resumedThread = 0;
    Task<std::string> waiter = Waiter(source, resumedThread);
    // The task ran to its end on this thread without suspending.
    EXPECT_TRUE(waiter.IsCompleted());
    EXPECT_EQ(resumedThread, CurrentThreadId());
}

TEST(CompletionSource, OnlyTheFirstCompletionCounts)
{
    struct Case
    {
        const char* Name;
        std::function<void(CompletionSource<std::string>&)> Late;
        bool Throws;
    };
    const auto late = std::make_exception_ptr(std::runtime_error("late"));
    const std::vector<Case> cases{
        {"TrySetResult", [](auto& source) { EXPECT_FALSE(source.TrySetResult("late")); }, false},
        {"TrySetException", [&](auto& source) { EXPECT_FALSE(source.TrySetException(late)); }, false},
        {"SetResult", [](auto& source) { source.SetResult("late"); }, true},
        {"SetException", [&](auto& source) { source.SetException(late); }, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.Name);
        CompletionSource<std::string> source;
        // The late call goes through a copy, which shares the first completion.
        CompletionSource<std::string> copy = source;
        EXPECT_TRUE(source.TrySetResult("first"));
        if (test.Throws)
            EXPECT_THROW(test.Late(copy), std::logic_error);
        else
            EXPECT_NO_THROW(test.Late(copy));
        // Awaiting afterwards still gives "first", so the late call changed nothing.
        EXPECT_EQ(SyncWait(Describe(source)), "value first");
    }
}

TEST(CompletionSource, AFaultReachesEveryAwaiter)
{
    CompletionSource<std::string> source;
    Task<std::string> first = Describe(source);
    Task<std::string> second = Describe(source);
    source.SetException(std::make_exception_ptr(std::runtime_error("no window")));
    EXPECT_EQ(SyncWait(std::move(first)), "fault no window");
    EXPECT_EQ(SyncWait(std::move(second)), "fault no window");
    // An awaiter that comes after the fault also receives it.
    EXPECT_EQ(SyncWait(Describe(source)), "fault no window");
}

TEST(CompletionSource, AResumedAwaiterMayUseTheSourceAgain)
{
    CompletionSource<int> source;
    Task<bool> waiter = ReuseAfterResumption(source);
    // With 3, the first await gives 3, TrySetResult(4) is refused and the second await gives 3, so
    // the result is true.
    source.SetResult(3);
    EXPECT_TRUE(SyncWait(std::move(waiter)));
}

TEST(CompletionSource, VoidSourceCompletesOnce)
{
    CompletionSource<> source;
    EXPECT_FALSE(source.IsCompleted());
    source.SetResult();
    EXPECT_TRUE(source.IsCompleted());
    EXPECT_FALSE(source.TrySetResult());
    EXPECT_THROW(source.SetResult(), std::logic_error);
}

TEST(CompletionSource, AwaitersOnManyThreadsRacingWithCompletionAllResume)
{
    constexpr int Threads = 4;
    constexpr int WaitersPerThread = 8;
    // Many rounds give the race many chances to interleave.
    for (int round = 0; round < 200; ++round)
    {
        CompletionSource<int> source;
        std::atomic<int> resumed{0};
        // Each of the 4 threads starts 8 waiters while this thread completes the source; a waiter
        // either finds it completed or is resumed by SetResult, and either way it counts.
        AsyncTests::RunTogether([&] { source.SetResult(round); }, Threads, [&](int) {
            for (int w = 0; w < WaitersPerThread; ++w)
                CountResumption(source, round, resumed);
        });
        // 4 times 8 gives 32; ASSERT stops at the first failing round.
        ASSERT_EQ(resumed.load(), Threads * WaitersPerThread);
    }
}
