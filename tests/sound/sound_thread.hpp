#pragma once

#include "tests/sound/al_queries.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/core/transform.hpp"
#include "engine/sound/openal_sound_device.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace SoundTests
{

namespace Detail
{
template <typename Work>
Core::Async::Task<std::invoke_result_t<Work&>> RunThere(Core::EngineTask& task, Work work)
{
    co_await task;
    if constexpr (std::is_void_v<std::invoke_result_t<Work&>>)
        work();
    else
        co_return work();
}
} // namespace Detail

// Runs work inside a heartbeat of the device's loop, on the sound thread, and hands back its result.
template <typename Work> auto OnSoundThread(Core::Sound::OpenALSoundDevice& device, Work work)
{
    return Core::Async::SyncWait(Detail::RunThere(device.SoundTask, std::move(work)));
}

// Reads on the sound thread until the value passes the check, giving up after ten seconds (a
// guard against a hang, not a speed goal). Returns the last value read.
template <typename Read, typename Check>
auto Eventually(Core::Sound::OpenALSoundDevice& device, Read read, Check check)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto value = OnSoundThread(device, read);
    while (!check(value) && std::chrono::steady_clock::now() < giveUp)
    {
        std::this_thread::yield();
        value = OnSoundThread(device, read);
    }
    return value;
}

// Returns once a whole pass of the loop has run after the call began, its walk over the playing
// sources and its listener step included: a marker written into the listener's position from a
// heartbeat is overwritten by the listener step of the same pass.
inline void AwaitWholePass(Core::Sound::OpenALSoundDevice& device, const AlQueries& al)
{
    const glm::vec3 marker(-777.0f, 888.0f, -999.0f);
    OnSoundThread(device, [&] { al.SetListenerPosition(marker); });
    Eventually(
        device, [&] { return al.ListenerVector(AL_POSITION); },
        [&](const glm::vec3& v) { return v != marker; });
}

// Keeps the sound thread inside one heartbeat from construction until Release, so that work queued
// on the device meanwhile waits, in order, for the release.
class HeldSoundThread
{
  public:
    explicit HeldSoundThread(Core::Sound::OpenALSoundDevice& device)
    {
        device.SoundTask.PushTask(Core::EngineTaskAwaiter(device.SoundTask),
                                  [this]
                                  {
                                      held_.release();
                                      released_.acquire();
                                  });
        held_.acquire();
    }
    HeldSoundThread(const HeldSoundThread&) = delete;
    HeldSoundThread& operator=(const HeldSoundThread&) = delete;
    ~HeldSoundThread() { Release(); }

    void Release()
    {
        if (!open_)
            released_.release();
        open_ = true;
    }

  private:
    std::binary_semaphore held_{0};
    std::binary_semaphore released_{0};
    bool open_ = false;
};

// Something with a transform for a source to follow or for the listener.
class Placed : public Core::ITransform
{
  public:
    Core::Transform& Transform() override { return transform_; }
    void Place(const glm::vec3& position, const glm::vec3& direction)
    {
        Core::SharedTransform::Place(transform_, position, direction);
    }

  private:
    Core::Transform transform_;
};

// Devices whose queued work can never run any more (start-up failed or disposed) hold that work's
// coroutine frames. They stay reachable for the rest of the process rather than leak.
inline void KeepForever(std::unique_ptr<Core::Sound::OpenALSoundDevice> device)
{
    static auto* kept = new std::vector<std::unique_ptr<Core::Sound::OpenALSoundDevice>>();
    static std::mutex lock;
    std::lock_guard guard(lock);
    kept->push_back(std::move(device));
}

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace SoundTests
