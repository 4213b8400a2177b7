/*
 * Tests EngineResource through CountingResource, which counts calls to its Disposing hook. The
 * checks cover equality by identity that still holds after disposal and a hash taken from Id
 * alone. They also check that Dispose raises CalledDispose before the hook and does both only
 * once, whether called twice or from eight threads, and that a handler removing itself does not
 * stop the others.
 */
#include "engine/core/engine_resource.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

class CountingResource : public Core::EngineResource
{
  public:
    int DisposingCalls = 0;

  protected:
    // Counts how often the base class runs this protected hook.
    void Disposing() override { ++DisposingCalls; }
};

} // namespace

TEST(EngineResource, EqualityIsByIdentity)
{
    CountingResource first;
    CountingResource second;
    EXPECT_TRUE(first.Equals(&first));
    EXPECT_FALSE(first.Equals(&second));
    EXPECT_FALSE(first.Equals(nullptr));
    first.Dispose();
    // Disposal leaves identity intact, so a disposed resource still equals itself.
    EXPECT_TRUE(first.Equals(&first));
    EXPECT_TRUE(first == first);
}

TEST(EngineResource, HashIsTheHashOfItsIdAlone)
{
    CountingResource resource;
    EXPECT_EQ(resource.GetHashCode(), resource.Id.HashCode());
}

TEST(EngineResource, DisposeTellsSubscribersThenReleasesOnce)
{
    CountingResource resource;
    std::vector<std::string> order;
    resource.CalledDispose.Add(
        [&](Core::EngineResource& disposed)
        {
            EXPECT_TRUE(disposed.Equals(&resource));
            // Records how many hook calls had happened when the event ran; "event:0" shows
            // subscribers hear of disposal before Disposing runs.
            order.push_back("event:" + std::to_string(resource.DisposingCalls));
        });
    resource.Dispose();
    // The second Dispose must do nothing, neither a second event nor a second hook call.
    resource.Dispose();
    EXPECT_EQ(order, (std::vector<std::string>{"event:0"}));
    EXPECT_EQ(resource.DisposingCalls, 1);
}

TEST(EngineResource, ConcurrentDisposeRunsTheHookOnce)
{
    CountingResource resource;
    std::atomic<int> events{0};
    resource.CalledDispose.Add([&](Core::EngineResource&) { events.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] { resource.Dispose(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(events.load(), 1);
    EXPECT_EQ(resource.DisposingCalls, 1);
}

TEST(EngineResource, AHandlerUnsubscribingItselfDoesNotStopTheOthers)
{
    CountingResource resource;
    int others = 0;
    Core::EventSubscription self = 0;
    // self is captured by reference and assigned before Dispose raises the event, so the handler
    // removes its own subscription.
    self = resource.CalledDispose.Add([&](Core::EngineResource&) { resource.CalledDispose.Remove(self); });
    resource.CalledDispose.Add([&](Core::EngineResource&) { ++others; });
    resource.Dispose();
    EXPECT_EQ(others, 1);
}
