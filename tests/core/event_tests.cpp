#include "engine/core/event.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Core::Event;

TEST(Event, RaisesHandlersInTheOrderAdded)
{
    Event<int> event;
    std::vector<int> calls;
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
    EXPECT_EQ(calls.load(), 1000);
}
