/*
 * Declares the abstract sound device: loading and unloading sounds, creating sources, playing and
 * stopping them, and choosing the listener's transform. Each operation returns a task, and a
 * failure reaches the caller through that task rather than being thrown by the call.
 */
#pragma once

#include "engine/core/async/task.hpp"
#include "engine/core/transform.hpp"
#include "engine/sound/sound.hpp"
#include "engine/sound/sound_source.hpp"

#include <memory>
#include <string>

namespace Core::Sound
{

// The sound device's contract. Every operation is asynchronous; a failure ends its task.
class ISoundDevice
{
  public:
    virtual ~ISoundDevice() = default;
    virtual void Dispose() = 0;

    virtual Async::Task<std::shared_ptr<ISound>> LoadSound(std::string path) = 0;
    virtual Async::Task<std::shared_ptr<ISoundSource>> CreateSource() = 0;
    virtual Async::Task<void> Play(std::shared_ptr<ISoundSource> source, std::shared_ptr<ISound> sound) = 0;
    virtual Async::Task<void> Stop(std::shared_ptr<ISoundSource> source) = 0;
    virtual Async::Task<void> UseListener(Core::ITransform* listener) = 0;
    virtual Async::Task<void> Unload(ISound& sound) = 0;
};

} // namespace Core::Sound
