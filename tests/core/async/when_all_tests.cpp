/*
 * Tests WhenAll over vectors of Task<int> and Task<void> whose children, Relay and RelayVoid, wait
 * on CompletionSources that the test completes in its own order. The checks cover results
 * following task order, the continuation running on the thread that finished the last child, which
 * fault wins when several children fail, the empty case, and children completed from many threads
 * at once.
 */
#include "engine/core/async/completion_source.hpp"
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/async/thread_id.hpp"
#include "engine/core/async/when_all.hpp"

#include "race.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Core::Async::CompletionSource;
using Core::Async::CurrentThreadId;
using Core::Async::SyncWait;
using Core::Async::Task;
using Core::Async::WhenAll;

namespace
{

Task<int> Relay(CompletionSource<int> source)
{
    const int value = co_await source;
    co_return value;
}

Task<void> RelayVoid(CompletionSource<int> source)
{
    co_await source;
}

// Records the thread on which the WhenAll await resumes, to compare with the thread that finished
// the last child.
Task<std::vector<int>> Gather(std::vector<Task<int>> tasks, std::int32_t& resumedThread)
{
    std::vector<int> values = co_await WhenAll(std::move(tasks));
    resumedThread = CurrentThreadId();
    co_return values;
}

std::exception_ptr Fault(const char* text)
{
    return std::make_exception_ptr(std::runtime_error(text));
}

// Moves the referenced task into SyncWait and returns the runtime_error message, or "no fault" if
// the task finished normally.
template <typename Result> std::string FaultText(Task<Result>& task)
{
    try
    {
        SyncWait(std::move(task));
    }
    catch (const std::runtime_error& fault)
    {
        return fault.what();
    }
    return "no fault";
}

} // namespace

TEST(WhenAll, ValuesFollowTheTaskOrderAndItGoesOnWhereTheLastEnded)
{
    std::vector<CompletionSource<int>> sources(3);
    std::vector<Task<int>> tasks;
    for (const CompletionSource<int>& source : sources)
        tasks.push_back(Relay(source));
    std::int32_t resumedThread = 0;
    Task<std::vector<int>> all = Gather(std::move(tasks), resumedThread);

    // The third and second children finish out of order, yet the result must still follow task
    // order; the first is left for another thread.
    sources[2].SetResult(30);
    sources[1].SetResult(20);
    EXPECT_FALSE(all.IsCompleted());
    std::int32_t lastThread = -1;
    // The last open child finishes on this thread, so Gather resumes here before join returns.
    std::thread([&] {
        lastThread = CurrentThreadId();
        sources[0].SetResult(10);
    }).join();

    EXPECT_EQ(resumedThread, lastThread);
    EXPECT_EQ(SyncWait(std::move(all)), (std::vector<int>{10, 20, 30}));
}

TEST(WhenAll, FailsWithTheEarliestFailedTaskOnlyAfterAllEnded)
{
    std::vector<CompletionSource<int>> sources(3);
    std::vector<Task<int>> values;
    std::vector<Task<void>> voids;
    for (const CompletionSource<int>& source : sources)
    {
        values.push_back(Relay(source));
        // Each source feeds one value task and one void task, so both forms of WhenAll see the
        // same faults in the same order.
        voids.push_back(RelayVoid(source));
    }
    Task<std::vector<int>> allValues = WhenAll(std::move(values));
    Task<void> allVoids = WhenAll(std::move(voids));

    // The third child fails before the second, yet both forms must report "second", the fault
    // earliest in task order rather than the first to happen.
    sources[2].SetException(Fault("third"));
    sources[1].SetException(Fault("second"));
    // Failed children do not end WhenAll early; it keeps waiting while the first child is open.
    EXPECT_FALSE(allValues.IsCompleted());
    EXPECT_FALSE(allVoids.IsCompleted());
    sources[0].SetResult(1);

    EXPECT_EQ(FaultText(allValues), "second");
    EXPECT_EQ(FaultText(allVoids), "second");
}

TEST(WhenAll, NoTasksCompleteAtOnce)
{
    // With nothing to wait for, both forms complete at once, and the value form yields an empty
    // vector.
    Task<std::vector<int>> values = WhenAll(std::vector<Task<int>>{});
    Task<void> voids = WhenAll(std::vector<Task<void>>{});
    EXPECT_TRUE(values.IsCompleted());
    EXPECT_TRUE(voids.IsCompleted());
    EXPECT_TRUE(SyncWait(std::move(values)).empty());
}

TEST(WhenAll, ChildrenEndingOnManyThreadsAtOnceCompleteItOnce)
{
    constexpr int Children = 4;
    for (int round = 0; round < 300; ++round)
    {
        std::vector<CompletionSource<int>> sources(Children);
        std::vector<Task<int>> tasks;
        for (const CompletionSource<int>& source : sources)
            tasks.push_back(Relay(source));
        Task<std::vector<int>> all = WhenAll(std::move(tasks));

        // Child c's source is set to c + round from a thread per child, all at once; the combined
        // result must complete once and keep child order, so round 5 gives 5, 6, 7, 8.
        AsyncTests::RunTogether([] {}, Children,
                                [&](int c) { sources[static_cast<std::size_t>(c)].SetResult(c + round); });
        const std::vector<int> values = SyncWait(std::move(all));
        ASSERT_EQ(values, (std::vector<int>{round, round + 1, round + 2, round + 3}));
    }
}
