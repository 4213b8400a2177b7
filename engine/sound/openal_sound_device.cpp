#include "engine/sound/openal_sound_device.hpp"

#include "engine/core/logging/logger.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/sound/openal_error_names.hpp"
#include "engine/sound/openal_space.hpp"

#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace Core::Sound
{

using Core::Logging::Logger;

namespace
{

// The device whose loop the calling thread runs, if any.
thread_local const OpenALSoundDevice* SoundThreadOf = nullptr;

constexpr std::size_t FinishedRoom = 8;

} // namespace

OpenALSoundDevice::OpenALSoundDevice()
{
    std::promise<void> done;
    soundThreadDone_ = done.get_future().share();
    // Default priority: a thread that never sleeps, raised above everyone else, starves the main
    // thread and the rasterizer on a small machine. Detached, so it never holds the process up.
    std::thread(
        [this, done = std::move(done)]() mutable
        {
            SoundThreadOf = this;
            Configure();
            // Nothing of the device is touched after this: it may be gone as soon as this is seen.
            done.set_value();
        })
        .detach();
}

OpenALSoundDevice::~OpenALSoundDevice()
{
    Dispose();
    // Also when the sound thread disposed the device itself: it may still be releasing OpenAL.
    if (SoundThreadOf != this)
        soundThreadDone_.wait();
    // Waits for the loads and unloads that are using the device off the sound thread at this moment.
    const std::unique_lock cut(link_->Lock);
    link_->Device = nullptr;
}

void OpenALSoundDevice::Configure()
{
    if (!OpenAlLibrary::Load(al_, alc_))
    {
        Logger::Log<Logging::Error>("Cant create OpenAL context");
        return;
    }
    DeviceHandle = alc_.alcOpenDevice("");
    if (DeviceHandle == nullptr)
    {
        Logger::Log<Logging::Error>("Cant create OpenAL new device");
        return;
    }
    ContextHandle = alc_.alcCreateContext(DeviceHandle, nullptr);
    if (ContextHandle == nullptr)
    {
        // Without a context nothing can play: the same end as a device that cannot be opened.
        Logger::Log<Logging::Error>("Cant create OpenAL context");
        alc_.alcCloseDevice(DeviceHandle);
        DeviceHandle = nullptr;
        return;
    }
    alc_.alcMakeContextCurrent(ContextHandle);
    al_.alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    CheckError();
    Clock.Start();

    Running.store(true);
    // A disposal that came before this point must still stop the loop (both flags are
    // sequentially consistent: either this sees the request or Disposing's clear comes later).
    if (stopRequested_.load())
        Running.store(false);
    Run();
    StopAndRelease();
}

void OpenALSoundDevice::Run()
{
    // Made once: a steady loop allocates nothing.
    std::vector<std::shared_ptr<OpenAlSoundSource>> finished;
    finished.reserve(FinishedRoom);
    while (Running.load())
    {
        const std::int64_t now = Clock.Elapsed().count();
        const std::int64_t elapsed = now - LastPassTime;
        LastPassTime = now;

        RunHeartbeat();
        AdvancePlayTimes(elapsed, finished);
        // Removed after the walk, never during it.
        for (const std::shared_ptr<OpenAlSoundSource>& source : finished)
            PlayTimes.erase(source);
        finished.clear();
        PlaceListener();

        // A busy loop: it never sleeps, it only lets other ready threads run.
        std::this_thread::yield();
    }
}

bool OpenALSoundDevice::RunHeartbeat()
{
    try
    {
        SoundTask.Heartbeat();
        return true;
    }
    catch (const std::exception& fault)
    {
        // What is still queued runs at the next pass; the loop goes on.
        Logger::Log<Logging::Critical>(*this, std::string("Sound thread work failed: ") + fault.what());
    }
    catch (...)
    {
        Logger::Log<Logging::Critical>(*this, "Sound thread work failed with an unknown error");
    }
    return false;
}

void OpenALSoundDevice::StopAndRelease()
{
    {
        // Waits for a load or unload queueing through the link at this moment: its work runs below.
        const std::unique_lock stop(link_->Lock);
        link_->Stopped = true;
    }
    // Whoever waits for this work would wait for ever if it were left in the queue.
    while (!RunHeartbeat())
    {
    }
    ReleaseOpenAl();
}

void OpenALSoundDevice::AdvancePlayTimes(std::int64_t elapsed,
                                         std::vector<std::shared_ptr<OpenAlSoundSource>>& finished)
{
    for (auto& [source, remaining] : PlayTimes)
    {
        if (remaining <= 0)
        {
            // OpenAL has ended a one-shot source by itself; it only leaves the table.
            finished.push_back(source);
            continue;
        }
        if (Core::ITransform* followed = source->Attached.load(std::memory_order_acquire))
        {
            const Core::SharedTransform::Pose placed = Follow(*source, *followed);
            SendPlacement(source->SourceId, placed.Position, placed.Direction);
            CheckError();
        }
        remaining -= elapsed;
    }
}

void OpenALSoundDevice::PlaceListener()
{
    if (Listener == nullptr)
    {
        const ALfloat origin[3] = {0.0f, 0.0f, 0.0f};
        al_.alListenerfv(AL_POSITION, origin);
        return;
    }
    const Core::SharedTransform::Pose pose = Core::SharedTransform::Read(Listener->Transform());
    const OpenAlSpace::Orientation orientation = OpenAlSpace::ListenerOrientation(pose.Direction);
    const glm::vec3 position = OpenAlSpace::FromEngine(pose.Position);
    CheckError();
    const ALfloat at[3] = {position.x, position.y, position.z};
    const ALfloat still[3] = {0.0f, 0.0f, 0.0f};
    const ALfloat orient[6] = {orientation.At.x, orientation.At.y, orientation.At.z,
                               orientation.Up.x, orientation.Up.y, orientation.Up.z};
    al_.alListenerfv(AL_POSITION, at);
    al_.alListenerfv(AL_VELOCITY, still);
    al_.alListenerfv(AL_ORIENTATION, orient);
    CheckError();
}

Core::SharedTransform::Pose OpenALSoundDevice::Follow(OpenAlSoundSource& source, Core::ITransform& followed)
{
    const Core::SharedTransform::Pose target = Core::SharedTransform::Read(followed.Transform());
    // Normalised by the transform's own rule, which faces a zero direction along +Y: OpenAL
    // refuses the NaN a plain normalisation would make of it.
    const Core::SharedTransform::Pose placed{target.Position, Core::AxesFacing(target.Direction).Forward};
    Core::SharedTransform::Place(source.Transform(), placed.Position, placed.Direction);
    return placed;
}

void OpenALSoundDevice::SendPlacement(std::uint32_t sourceId, const glm::vec3& position,
                                      const glm::vec3& direction)
{
    const glm::vec3 alPosition = OpenAlSpace::FromEngine(position);
    const glm::vec3 alDirection = OpenAlSpace::FromEngine(direction);
    const ALfloat positionValues[3] = {alPosition.x, alPosition.y, alPosition.z};
    const ALfloat directionValues[3] = {alDirection.x, alDirection.y, alDirection.z};
    al_.alSourcefv(sourceId, AL_POSITION, positionValues);
    al_.alSourcefv(sourceId, AL_DIRECTION, directionValues);
}

bool OpenALSoundDevice::CheckError()
{
    const ALenum error = al_.alGetError();
    const ALCenum contextError = alc_.alcGetError(DeviceHandle);
    if (error == AL_NO_ERROR && contextError == ALC_NO_ERROR)
        return true;
    Logger::Log<Logging::Error>("[OpenAL] Error " + AlErrorName(error) + " and context " +
                                AlcErrorName(contextError));
    return false;
}

std::optional<std::int64_t> OpenALSoundDevice::RemainingPlayTime(const ISoundSource& source) const
{
    for (const auto& [playing, remaining] : PlayTimes)
    {
        if (playing.get() == &source)
            return remaining;
    }
    return std::nullopt;
}

void OpenALSoundDevice::Disposing()
{
    stopRequested_.store(true);
    Running.store(false);
    // On the sound thread this runs inside a pass: the loop ends at the top of the next one and
    // releases OpenAL then.
    if (SoundThreadOf == this)
        return;
    soundThreadDone_.wait();
}

void OpenALSoundDevice::ReleaseOpenAl()
{
    {
        std::lock_guard guard(soundsLock_);
        for (const auto& [path, sound] : Sounds)
        {
            const ALuint buffer = sound->Buffer;
            al_.alDeleteBuffers(1, &buffer);
        }
    }
    alc_.alcDestroyContext(ContextHandle);
    // The library stays loaded: the device is still open and OpenAL Soft's mixer may run in it.
    al_ = {};
    alc_ = {};
}

} // namespace Core::Sound
