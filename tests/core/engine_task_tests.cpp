/*
 * Tests EngineTask as a queue drained on an owner thread: coroutines co_await an EngineTask to be
 * resumed by a later Heartbeat, and plain functions are queued through PushTask. Heartbeat runs
 * the queue in order on the calling thread and records that thread as owner, which ValidateThread
 * and ExpectedManagedThreadId report. The tests cover queueing from other threads, awaits made
 * inside a heartbeat, throwing entries, ownership before and after heartbeats, and Dispose. They
 * also cover queue growth, two owners at once, and a hundred thousand continuations from four
 * threads.
 */
#include "engine/core/async/task.hpp"
#include "engine/core/async/thread_id.hpp"
#include "engine/core/engine_task.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Core::EngineTask;
using Core::EngineTaskAwaiter;
using Core::Async::CurrentThreadId;
using Core::Async::Task;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{

// The line ValidateThread prints to standard output each time it is called while no heartbeat has
// named an owner.
const std::string NoOwnerLine = "[CRITICAL] There is none known thread for EngineTask!\n";

// A plain entry, as queued from code that is not a coroutine.
void Queue(EngineTask& task, std::function<void()> work)
{
    // PushTask takes an awaiter for this task plus a function, which lets code that is not a
    // coroutine queue work the way an await does.
    task.PushTask(EngineTaskAwaiter(task), std::move(work));
}

Task<void> Hop(EngineTask& task, std::vector<std::string>& log, std::string name)
{
    co_await task;
    log.push_back(name);
}

Task<void> HopTwice(EngineTask& task, std::vector<std::string>& log)
{
    co_await task;
    log.push_back("first hop");
    co_await task;
    log.push_back("second hop");
}

Task<void> HopAndRecord(EngineTask& task, std::int32_t& resumedThread)
{
    co_await task;
    resumedThread = CurrentThreadId();
}

Task<void> Mark(EngineTask& task, std::vector<int>& seen, int index, int& ran, int& misplaced)
{
    co_await task;
    if (!task.ValidateThread())
        ++misplaced;
    seen.push_back(index);
    ++ran;
}

// Moves between the two tasks every round and checks after each hop that the awaited task's owner
// thread is the one running it.
Task<void> PingPong(EngineTask& first, EngineTask& second, int rounds, std::atomic<int>& finished,
                    std::atomic<int>& misplaced)
{
    for (int round = 0; round < rounds; ++round)
    {
        co_await first;
        if (!first.ValidateThread())
            misplaced.fetch_add(1);
        co_await second;
        if (!second.ValidateThread())
            misplaced.fetch_add(1);
    }
    finished.fetch_add(1);
}

} // namespace

TEST(EngineTask, ContinuationsQueuedFromThreeThreadsRunOnTheOwnerInQueueingOrder)
{
    EngineTask task;
    std::vector<std::string> log;
    std::vector<Task<void>> hops;
    for (const char* name : {"first", "second", "third"})
        std::thread([&, name] { hops.push_back(Hop(task, log, name)); }).join();
    EXPECT_TRUE(log.empty());

    task.Heartbeat();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    for (const Task<void>& hop : hops)
        EXPECT_TRUE(hop.IsCompleted());
}

TEST(EngineTask, AnAwaitInsideAHeartbeatRunsLaterInTheSameHeartbeat)
{
    EngineTask task;
    std::vector<std::string> log;
    Task<void> hops = HopTwice(task, log);
    Queue(task, [&] { log.push_back("plain a"); });
    Queue(task, [&] { log.push_back("plain b"); });

    task.Heartbeat();
    // The second await, made while the heartbeat runs, queues behind the two plain entries and
    // still runs within this same heartbeat.
    EXPECT_EQ(log, (std::vector<std::string>{"first hop", "plain a", "plain b", "second hop"}));
    EXPECT_TRUE(hops.IsCompleted());
}

TEST(EngineTask, AThrowingEntryEndsTheHeartbeatAndLeavesTheRestQueued)
{
    EngineTask task;
    std::vector<std::string> log;
    Queue(task, [&] { log.push_back("before"); });
    Queue(task, [] { throw std::runtime_error("frame fault"); });
    Queue(task, [&] { log.push_back("plain after"); });
    Task<void> hop = Hop(task, log, "hop after");

    // The throw leaves Heartbeat after only "before" has run; the entries behind it stay queued,
    // and the throwing one does not run again.
    EXPECT_THROW(task.Heartbeat(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
    EXPECT_FALSE(hop.IsCompleted());

    task.Heartbeat();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "plain after", "hop after"}));
    EXPECT_TRUE(hop.IsCompleted());
}

TEST(EngineTask, TheLatestHeartbeatNamesTheOwnerThread)
{
    EngineTask task;
    CaptureStdout();
    // Before any heartbeat, ValidateThread fails and prints the warning on each call, and
    // ExpectedManagedThreadId reports -1.
    EXPECT_FALSE(task.ValidateThread());
    EXPECT_EQ(GetCapturedStdout(), NoOwnerLine);
    CaptureStdout();
    EXPECT_EQ(task.ExpectedManagedThreadId(), -1);
    EXPECT_FALSE(task.ValidateThread());
    EXPECT_EQ(GetCapturedStdout(), NoOwnerLine + NoOwnerLine);

    // An empty heartbeat only records its thread.
    task.Heartbeat();
    CaptureStdout();
    EXPECT_TRUE(task.ValidateThread());
    EXPECT_EQ(task.ExpectedManagedThreadId(), CurrentThreadId());
    bool validElsewhere = true;
    std::thread([&] { validElsewhere = task.ValidateThread(); }).join();
    EXPECT_FALSE(validElsewhere);
    EXPECT_EQ(GetCapturedStdout(), "");

    // A heartbeat on another thread moves ownership there, so this thread no longer validates.
    std::thread([&] { task.Heartbeat(); }).join();
    EXPECT_FALSE(task.ValidateThread());
}

TEST(EngineTask, WorkQueuedBeforeTheFirstHeartbeatWaitsForIt)
{
    EngineTask task;
    std::int32_t resumedThread = 0;
    Task<void> hop = HopAndRecord(task, resumedThread);
    // The continuation is never run inline by the await, even on the thread that will later own
    // the task, so it waits for a heartbeat.
    EXPECT_FALSE(hop.IsCompleted()) << "even on the thread that will own the task";

    std::int32_t ownerThread = -1;
    std::thread([&] {
        ownerThread = CurrentThreadId();
        task.Heartbeat();
    }).join();
    EXPECT_TRUE(hop.IsCompleted());
    EXPECT_EQ(resumedThread, ownerThread);
}

TEST(EngineTask, DisposeRunsOneLastHeartbeatOnTheDisposingThread)
{
    EngineTask task;
    std::int32_t resumedThread = 0;
    Task<void> hop = HopAndRecord(task, resumedThread);
    // Dispose's last heartbeat resumes the hop on this thread and makes this thread the owner.
    task.Dispose();
    EXPECT_EQ(resumedThread, CurrentThreadId());
    EXPECT_TRUE(task.ValidateThread());
}

TEST(EngineTask, EntriesQueuedDuringAHeartbeatKeepTheirOrderAsTheQueueGrows)
{
    constexpr int Entries = 5000;
    EngineTask task;
    std::vector<int> ran;
    int nextLabel = 0;
    // Each entry queues two more while the heartbeat runs, so the queue wraps around and grows.
    std::function<void()> queueNext = [&] {
        // Labels are taken in queueing order, so a run log of 0, 1, 2 and so on shows the queue
        // stayed first in, first out while it grew.
        const int label = nextLabel++;
        Queue(task, [&, label] {
            ran.push_back(label);
            // Each entry queues up to two more until 5000 labels exist; after 2450 entries have
            // run, 100 + 2 * 2450 = 5000.
            for (int child = 0; child < 2 && nextLabel < Entries; ++child)
                queueNext();
        });
    };
    for (int i = 0; i < 100; ++i)
        queueNext();

    // All 5000 entries, including those queued while it runs, run within this one heartbeat.
    task.Heartbeat();
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(Entries));
    for (int i = 0; i < Entries; ++i)
        ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
}

TEST(EngineTask, HeartbeatsOfTwoOwnersNeverWaitForEachOther)
{
    constexpr int Coroutines = 16;
    constexpr int Rounds = 200;
    EngineTask first;
    EngineTask second;
    std::atomic<int> finished{0};
    std::atomic<int> misplaced{0};
    // Each owner thread heartbeats its own task in a loop until all coroutines have finished.
    auto own = [&](EngineTask& task) {
        return std::thread([&] {
            while (finished.load() < Coroutines)
            {
                task.Heartbeat();
                std::this_thread::yield();
            }
        });
    };
    std::thread firstOwner = own(first);
    std::thread secondOwner = own(second);
    // The returned tasks are dropped at once, so progress shows only through finished and
    // misplaced.
    for (int c = 0; c < Coroutines; ++c)
        PingPong(first, second, Rounds, finished, misplaced);
    firstOwner.join();
    secondOwner.join();
    // Every one of the 16 * 200 * 2 hops ran on the owner of the task it awaited.
    EXPECT_EQ(misplaced.load(), 0);
}

TEST(EngineTask, HundredThousandContinuationsFromFourThreadsEachRunOnceInTheirThreadsOrder)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 25000;
    EngineTask task;

    // Written by the continuations only, so only on this (the owner's) thread.
    std::vector<std::vector<int>> seen(Threads);
    int ran = 0;
    int misplaced = 0;
    std::vector<std::thread> queuers;
    for (int t = 0; t < Threads; ++t)
        queuers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                Mark(task, seen[static_cast<std::size_t>(t)], i, ran, misplaced);
        });
    // This thread heartbeats until all 4 * 25000 continuations have run, which makes it the owner
    // that Mark validates against.
    while (ran < Threads * PerThread)
        task.Heartbeat();
    for (std::thread& queuer : queuers)
        queuer.join();
    task.Heartbeat();

    EXPECT_EQ(ran, Threads * PerThread);
    EXPECT_EQ(misplaced, 0);
    for (const std::vector<int>& ofThread : seen)
    {
        ASSERT_EQ(ofThread.size(), static_cast<std::size_t>(PerThread));
        for (int i = 0; i < PerThread; ++i)
            ASSERT_EQ(ofThread[static_cast<std::size_t>(i)], i);
    }
}
