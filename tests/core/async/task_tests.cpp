/*
 * Checks Task coroutines driven by CompletionSource gates. The body runs eagerly on the caller's
 * thread until its first suspension, and whichever thread completes a source resumes the awaiting
 * chain there. Helper coroutines at the top build small chains (double, add one, catch, move or
 * borrow the value) that the tests compose. The tests then complete sources in a chosen order or
 * from another thread, and read the outcome through SyncWait or IsCompleted. Later tests race
 * completion against awaiting or dropping a task over a thousand rounds, and a death test checks
 * that destroying an awaited task ends the process.
 */
#include "engine/core/async/completion_source.hpp"
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/async/thread_id.hpp"

#include "race.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

// Pushes 1 before the first suspension and 3 after it, so the caller's own push of 2 shows exactly
// where the body paused.
Task<void> RecordSteps(CompletionSource<> gate, std::vector<int>& steps, std::int32_t& firstPartThread)
{
    steps.push_back(1);
    firstPartThread = CurrentThreadId();
    co_await gate;
    steps.push_back(3);
}

Task<int> Doubled(CompletionSource<int> source)
{
    const int value = co_await source;
    co_return value * 2;
}

// Owns the inner task and records the thread it resumes on once the inner task finishes; with
// Doubled fed 20 the result is 20 * 2 + 1 = 41.
Task<int> PlusOne(Task<int> inner, std::int32_t& resumedThread)
{
    const int value = co_await std::move(inner);
    resumedThread = CurrentThreadId();
    co_return value + 1;
}

// With suspendFirst false the throw happens during the call itself, before the caller gets the
// task back, and the tests expect it to be stored in the task rather than escape the call.
Task<int> FailsAfter(CompletionSource<> gate, bool suspendFirst)
{
    if (suspendFirst)
        co_await gate;
    throw std::runtime_error("broken");
}

// Turns a fault of the awaited task into its message, so a test can see that the exception
// travelled through the await.
Task<std::string> Caught(Task<int> task)
{
    try
    {
        co_await std::move(task);
    }
    catch (const std::runtime_error& fault)
    {
        co_return fault.what();
    }
    co_return "nothing";
}

Task<std::unique_ptr<int>> MakeBox(CompletionSource<> gate)
{
    co_await gate;
    co_return std::make_unique<int>(7);
}

Task<int> OpenBox(Task<std::unique_ptr<int>> task)
{
    // The move-only unique_ptr can only come out through an rvalue await, which hands the stored
    // value over.
    std::unique_ptr<int> box = co_await std::move(task);
    co_return *box;
}

Task<std::string> Named(CompletionSource<> gate)
{
    co_await gate;
    co_return "kept";
}

// Awaits the same task twice through an lvalue; both awaits must yield a reference to the one
// stored string, which stays in the task afterwards.
Task<bool> AwaitTwiceInPlace(Task<std::string>& task)
{
    std::string& first = co_await task;
    std::string& second = co_await task;
    co_return &first == &second && first == "kept";
}

// Borrows the task by reference and never consumes it, so the awaited task must outlive this
// coroutine; the refusal and death tests rely on that.
Task<void> AwaitInPlace(Task<int>& task)
{
    co_await task;
}

// Counts the frames alive: a coroutine's parameter copies live exactly as long as its frame.
class FrameToken
{
  public:
    explicit FrameToken(std::atomic<int>& live) : live_(&live) { live_->fetch_add(1); }
    // A copy counts as one more frame's token, since a coroutine keeps its own copy of each
    // by-value parameter until its frame is destroyed.
    FrameToken(const FrameToken& other) : live_(other.live_) { live_->fetch_add(1); }
    FrameToken& operator=(const FrameToken&) = delete;
    ~FrameToken() { live_->fetch_sub(1); }

  private:
    std::atomic<int>* live_;
};

// The unnamed FrameToken keeps live raised while this frame exists; ranToEnd counts bodies that
// got past the await, whether they then throw or return.
Task<int> Counted(CompletionSource<int> source, FrameToken, std::atomic<int>& ranToEnd, bool fail)
{
    const int value = co_await source;
    ranToEnd.fetch_add(1);
    if (fail)
        throw std::runtime_error("observed by nobody");
    co_return value;
}

} // namespace

TEST(Task, BodyRunsOnTheCallersThreadUntilItFirstSuspends)
{
    CompletionSource<> gate;
    std::vector<int> steps;
    std::int32_t firstPartThread = 0;

    // The call returns at the co_await on the unset gate, having already pushed 1 on this thread.
    Task<void> task = RecordSteps(gate, steps, firstPartThread);
    steps.push_back(2);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(firstPartThread, CurrentThreadId());
    EXPECT_FALSE(task.IsCompleted());

    // Setting the gate resumes the body inside SetResult, so 3 is present as soon as the call
    // returns.
    gate.SetResult();
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(task.IsCompleted());
}

TEST(Task, WithoutASuspensionItHasCompletedWhenTheCallReturns)
{
    CompletionSource<int> source;
    // The source is already set, so the await does not suspend and 4 * 2 = 8 is ready before
    // Doubled returns.
    source.SetResult(4);
    Task<int> task = Doubled(source);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(SyncWait(std::move(task)), 8);
}

TEST(Task, ContinuesAndResumesItsAwaiterOnTheThreadThatCompletes)
{
    CompletionSource<int> source;
    std::int32_t resumedThread = 0;
    Task<int> outer = PlusOne(Doubled(source), resumedThread);

    std::int32_t completingThread = -1;
    // Completing on a separate thread runs the rest of Doubled and then PlusOne on that thread,
    // all before join returns.
    std::thread([&] {
        completingThread = CurrentThreadId();
        source.SetResult(20);
    }).join();

    EXPECT_EQ(resumedThread, completingThread);
    EXPECT_NE(resumedThread, CurrentThreadId());
    EXPECT_EQ(SyncWait(std::move(outer)), 41);
}

TEST(Task, AFaultStaysInTheTaskUntilAwaited)
{
    for (const bool suspendFirst : {false, true})
    {
        SCOPED_TRACE(suspendFirst ? "thrown after a suspension" : "thrown before any suspension");
        CompletionSource<> gate;
        Task<int> failing = FailsAfter(gate, suspendFirst);
        Task<std::string> observer = Caught(std::move(failing));
        // Thrown before any suspension, the fault completes both tasks while they are built;
        // thrown after one, both still wait for the gate.
        EXPECT_EQ(observer.IsCompleted(), !suspendFirst);
        // In neither case may the fault leave through SetResult: either no one awaits the gate any
        // more, or Caught handles the fault inside the resumed chain.
        EXPECT_NO_THROW(gate.SetResult());
        EXPECT_EQ(SyncWait(std::move(observer)), "broken");

        CompletionSource<> secondGate;
        Task<int> waited = FailsAfter(secondGate, suspendFirst);
        secondGate.SetResult();
        // With no catching coroutine in between, SyncWait rethrows the fault stored in the task.
        EXPECT_THROW(SyncWait(std::move(waited)), std::runtime_error);
    }
}

TEST(Task, MovingAwaitTakesTheValueOut)
{
    CompletionSource<> gate;
    Task<int> opened = OpenBox(MakeBox(gate));
    gate.SetResult();
    EXPECT_EQ(SyncWait(std::move(opened)), 7);
}

TEST(Task, AwaitInPlaceLeavesTheValueInTheTask)
{
    CompletionSource<> gate;
    Task<std::string> named = Named(gate);
    // Named is still suspended, so AwaitTwiceInPlace attaches to it; setting the gate then
    // finishes both, and the string stays in named for the later SyncWait.
    Task<bool> twice = AwaitTwiceInPlace(named);
    gate.SetResult();
    EXPECT_TRUE(SyncWait(std::move(twice)));
    EXPECT_EQ(SyncWait(std::move(named)), "kept");
}

TEST(Task, ASecondConcurrentAwaiterIsRefused)
{
    CompletionSource<int> source;
    Task<int> task = Doubled(source);
    Task<void> first = AwaitInPlace(task);
    // A second borrowing await arrives while the first still waits; it must fail with logic_error
    // rather than replace the first awaiter.
    Task<void> second = AwaitInPlace(task);
    EXPECT_THROW(SyncWait(std::move(second)), std::logic_error);
    source.SetResult(1);
    // The refusal leaves the first awaiter attached, so it finishes once the source is set.
    EXPECT_NO_THROW(SyncWait(std::move(first)));
}

TEST(Task, SyncWaitBlocksUntilAnotherThreadCompletes)
{
    CompletionSource<int> source;
    Task<int> task = Doubled(source);
    std::thread completer([&] {
        // The delay makes it very likely that SyncWait is already blocked when the value arrives,
        // rather than finding the task done.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        source.SetResult(5);
    });
    EXPECT_EQ(SyncWait(std::move(task)), 10);
    completer.join();
}

TEST(Task, CompletionRacingWithTheAwaitResumesOnce)
{
    for (int round = 0; round < 1000; ++round)
    {
        CompletionSource<int> source;
        Task<int> inner = Doubled(source);
        Task<int> outer;
        std::int32_t resumedThread = 0;
        // RunTogether gets two actions to race: attaching PlusOne to the inner task, and setting
        // the inner task's source. Whichever lands first, PlusOne must resume exactly once with
        // round * 2 + 1; for round 3 that is 3 * 2 + 1 = 7.
        AsyncTests::RunTogether([&] { outer = PlusOne(std::move(inner), resumedThread); },
                                [&] { source.SetResult(round); });
        ASSERT_EQ(SyncWait(std::move(outer)), 2 * round + 1);
    }
}

TEST(Task, DroppingRacingWithCompletionRunsToTheEndAndFreesEveryFrame)
{
    constexpr int Rounds = 1000;
    std::atomic<int> live{0};
    std::atomic<int> ranToEnd{0};
    for (int round = 0; round < Rounds; ++round)
    {
        CompletionSource<int> source;
        Task<int> task = Counted(source, FrameToken(live), ranToEnd, round % 2 == 0);
        // Dropping the task by assigning an empty one races the source's completion; the body must
        // still get past its await, and on even rounds its throw must go nowhere.
        AsyncTests::RunTogether([&] { task = Task<int>(); }, [&] { source.SetResult(round); });
    }
    // Every round's body ran once and no token is left, so no frame leaked or was freed while
    // still in use.
    EXPECT_EQ(ranToEnd.load(), Rounds);
    EXPECT_EQ(live.load(), 0);
}

TEST(Task, DestroyedWhileAnotherCoroutineAwaitsItEndsTheProcessNamingTheCause)
{
    // The threadsafe style runs the death statement in a freshly started copy of the test binary
    // instead of a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Resetting the awaited task while AwaitInPlace still waits on it must end the process with
    // this message.
    EXPECT_DEATH(
        {
            CompletionSource<int> source;
            auto awaited = std::make_unique<Task<int>>(Doubled(source));
            Task<void> waiting = AwaitInPlace(*awaited);
            awaited.reset();
        },
        "A task was destroyed while a coroutine awaits it");
}
