/*
 * Tests Event: handlers run in the order added, Remove takes out exactly the subscription it is
 * given and reports whether it found one, and each raise walks the handler list as it stood when
 * the raise began. Later tests check how long removed handlers and their captures live, and raises
 * racing with adds and removes on other threads. A death test, run on a thread with a large stack,
 * nests more raises than the event's count holds.
 */
#include "engine/core/event.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using Core::Event;

TEST(Event, RaisesHandlersInTheOrderAdded)
{
    Event<int> event;
    std::vector<int> calls;
    // 31 and 32 combine the argument 3 with each handler's position, so the result shows both the
    // order and the argument passed.
    event.Add([&](int v) { calls.push_back(v * 10 + 1); });
    event.Add([&](int v) { calls.push_back(v * 10 + 2); });
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<int>{31, 32}));
}

TEST(Event, RemovesExactlyTheHandlerItWasGiven)
{
    Event<> event;
    std::vector<char> calls;
    event.Add([&] { calls.push_back('a'); });
    const auto second = event.Add([&] { calls.push_back('b'); });
    event.Add([&] { calls.push_back('c'); });
    EXPECT_TRUE(event.Remove(second));
    // Removing the same subscription again finds nothing and returns false.
    EXPECT_FALSE(event.Remove(second));
    event.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'c'}));
}

TEST(Event, ARaiseUsesTheListPresentWhenItBegan)
{
    Event<> event;
    std::vector<char> calls;
    Core::EventSubscription self = 0;
    self = event.Add(
        [&]
        {
            calls.push_back('a');
            // Changes made during a raise do not affect it: "b" still runs in this raise and "n"
            // does not, while the next raise sees b then n.
            event.Remove(self);
            event.Add([&] { calls.push_back('n'); });
        });
    event.Add([&] { calls.push_back('b'); });

    event.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'b'}));
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<char>{'b', 'n'}));
}

TEST(Event, ConcurrentAddsAreAllKept)
{
    Event<> event;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 250; ++i)
                    event.Add([&] { calls.fetch_add(1); });
            });
    for (auto& thread : threads)
        thread.join();
    event.Raise();
    // All 4 * 250 = 1000 handlers added concurrently are called.
    EXPECT_EQ(calls.load(), 1000);
}

// A removed handler, and what it captured, lives exactly as long as some handler list holding it.
// Once no raise walks a replaced list any more, nothing of it may remain.
namespace
{

int StillAlive(const std::vector<std::weak_ptr<int>>& captures)
{
    int alive = 0;
    // Counts the captures whose shared int still exists.
    for (const auto& capture : captures)
        alive += capture.expired() ? 0 : 1;
    return alive;
}

} // namespace

TEST(Event, AHandlerThatRemovesItselfLivesUntilTheRaiseEnds)
{
    struct Case
    {
        const char* Name;
        std::function<void(Event<>&)> AfterRemovingItself;
    };
    // After removing itself, the handler returns, throws, or raises the same event from inside; in
    // each case its capture must last through its own call and be gone once the outer raise ends.
    const Case cases[] = {
        {"returns", [](Event<>&) {}},
        {"throws", [](Event<>&) { throw std::runtime_error("handler failed"); }},
        {"raises the event again", [](Event<>& event) { event.Raise(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Event<> event;
        int othersCalled = 0;
        int seenAfterRemoval = 0;
        auto capture = std::make_shared<int>(7);
        const std::weak_ptr<int> watched = capture;
        Core::EventSubscription self = 0;
        self = event.Add(
            [&, capture]
            {
                event.Remove(self);
                // The raise still walks the list holding this handler, so its capture is intact.
                seenAfterRemoval = *capture;
                c.AfterRemovingItself(event);
            });
        event.Add([&] { ++othersCalled; });
        // Only the handler's copy now owns the int, so watched expires exactly when the handler is
        // freed.
        capture.reset();

        try
        {
            event.Raise();
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_EQ(seenAfterRemoval, 7);
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(event.HandlerCount(), 1u);
        event.Raise();
        // At least one call rather than an exact count, since the cases differ, the nested raise
        // adding calls of its own.
        EXPECT_GE(othersCalled, 1);
    }
}

TEST(Event, RaisesRacingAddsAndRemovesSeeWholeListsAndLeaveNoneBehind)
{
    constexpr int Changers = 2;
    constexpr int PairsPerChanger = 5000;
    Event<> event;
    std::atomic<long> steadyCalls{0};
    // This handler stays for the whole test, so every raise must call it exactly once.
    event.Add([&] { steadyCalls.fetch_add(1, std::memory_order_relaxed); });

    constexpr int Raisers = 2;
    std::atomic<int> raisersStarted{0};
    std::atomic<int> changersDone{0};
    std::atomic<long> raises{0};
    std::atomic<long> read{0};
    std::vector<std::thread> raisers;
    for (int r = 0; r < Raisers; ++r)
        raisers.emplace_back(
            [&]
            {
                // Signals that this raiser runs; the changers wait for every raiser's signal
                // before changing anything.
                raisersStarted.fetch_add(1);
                while (changersDone.load() < Changers)
                {
                    event.Raise();
                    // Counted after the raise returns, so once all threads are joined raises must
                    // equal the steady handler's calls.
                    raises.fetch_add(1, std::memory_order_relaxed);
                }
            });

    std::vector<std::vector<std::weak_ptr<int>>> captures(Changers);
    std::vector<std::thread> changers;
    for (int t = 0; t < Changers; ++t)
        changers.emplace_back(
            [&, t]
            {
                // The changes start only once the raises run beside them.
                while (raisersStarted.load() < Raisers)
                    std::this_thread::yield();
                for (int i = 0; i < PairsPerChanger; ++i)
                {
                    auto capture = std::make_shared<int>(i);
                    // Keeps only a weak reference, to check at the end that every removed
                    // handler's capture was freed.
                    captures[t].push_back(capture);
                    // A raise that reached a freed list would read freed memory here.
                    const auto id =
                        event.Add([&read, capture] { read.fetch_add(*capture, std::memory_order_relaxed); });
                    // After this reset the handler is the only owner of the int.
                    capture.reset();
                    // Each Remove must find the subscription just added, even with raises running
                    // beside it.
                    EXPECT_TRUE(event.Remove(id));
                }
                changersDone.fetch_add(1);
            });

    for (auto& thread : changers)
        thread.join();
    for (auto& thread : raisers)
        thread.join();

    // Every raise found the handler that was there all along, exactly once.
    EXPECT_EQ(steadyCalls.load(), raises.load());
    // All 2 * 5000 added handlers are gone and only the steady one remains.
    EXPECT_EQ(event.HandlerCount(), 1u);
    for (const auto& changerCaptures : captures)
        EXPECT_EQ(StillAlive(changerCaptures), 0);
}

namespace
{

// Runs `work` on a thread of its own whose stack has room for tens of thousands of nested raises.
void OnABigStack(std::function<void()> work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 1 << 30 bytes, one gibibyte, of stack for the nested raises.
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 30);
    pthread_t thread;
    const auto run = [](void* argument) -> void*
    {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    // Joining before returning keeps work, passed by address, alive for as long as the thread uses
    // it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace

TEST(EventDeathTest, OneRaiseMoreThanTheCountHoldsEndsTheProcessNamingTheCause)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot record a stack of 65,536 nested raises";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(OnABigStack(
                     []
                     {
                         constexpr int MostRaisesAtOnce = 65535;
                         Event<> event;
                         int depth = 0;
                         event.Add(
                             [&]
                             {
                                 ++depth;
                                 // Printed when the nesting reaches the most the count holds, so
                                 // the expected output proves the limit was reached before the
                                 // process ended.
                                 if (depth == MostRaisesAtOnce)
                                     std::fputs("every raise the count holds runs\n", stderr);
                                 // Counting the outer raise, the raise started at depth 65535 is
                                 // the 65536th running at once, one more than the count holds, and
                                 // must end the process with the expected message.
                                 if (depth <= MostRaisesAtOnce)
                                     event.Raise();
                                 else
                                     // Unchecked, the count has wrapped to none, and this change
                                     // frees the list under every raise.
                                     event.Add([] {});
                             });
                         event.Raise();
                     }),
                 "every raise the count holds runs\n"
                 "More than 65535 raises of one event run at once");
}
