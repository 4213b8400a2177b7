#pragma once

#include "engine/core/engine_task.hpp"
#include "engine/sound/device_link.hpp"
#include "engine/sound/openal_sound_device.hpp"

#include <coroutine>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace Core::Sound
{

// `co_await ToSoundThread(link)` moves the rest onto the device's sound thread and yields the
// device, while the device lives and its loop will still run the work; otherwise it goes on where
// it is at once and yields null, having touched nothing of the device.
class ToSoundThread
{
  public:
    explicit ToSoundThread(std::shared_ptr<DeviceLink> link) : link_(std::move(link)) {}

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> continuation)
    {
        // Once queued, the work may go on at once and end this awaiter's life: locals only after.
        const std::shared_ptr<DeviceLink> link = link_;
        const std::shared_lock pin(link->Lock);
        if (link->Device == nullptr || link->Stopped)
            return false;
        device_ = link->Device;
        EngineTaskAwaiter(device_->SoundTask).await_suspend(continuation);
        return true;
    }

    // The sound thread runs only while its device lives.
    OpenALSoundDevice* await_resume() const noexcept { return device_; }

  private:
    std::shared_ptr<DeviceLink> link_;
    OpenALSoundDevice* device_ = nullptr;
};

} // namespace Core::Sound
