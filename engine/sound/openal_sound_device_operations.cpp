/*
 * The device's playing operations: each awaits SoundTask, so its OpenAL calls run on the sound
 * thread within a pass, and whoever awaits it continues there. Play and Stop keep the PlayTimes
 * table that the loop counts down and empties. Unloads reach the device through its link, so a
 * sound disposed after the device stopped finds it gone and does nothing.
 */
#include "engine/sound/openal_sound_device.hpp"

#include "engine/core/shared_transform.hpp"
#include "engine/sound/to_sound_thread.hpp"

#include <limits>
#include <utility>

namespace Core::Sound
{

Async::Task<std::shared_ptr<ISoundSource>> OpenALSoundDevice::CreateSource()
{
    co_await SoundTask;
    ALuint sourceId = 0;
    al_.alGenSources(1, &sourceId);
    CheckError();
    co_return std::make_shared<OpenAlSoundSource>(*this, sourceId);
}

Async::Task<void> OpenALSoundDevice::Play(std::shared_ptr<ISoundSource> source, std::shared_ptr<ISound> sound)
{
    const auto playing = std::dynamic_pointer_cast<OpenAlSoundSource>(source);
    const auto played = std::dynamic_pointer_cast<OpenAlSound>(sound);
    if (playing == nullptr || played == nullptr)
        co_return;
    // Taken now: what the caller changes after this call counts from the next Play.
    const std::uint32_t sourceId = playing->SourceId;
    const SoundSourceSettings settings = playing->Settings;
    const std::uint32_t buffer = played->Buffer;
    const std::int64_t duration = played->Duration;
    // An empty sound or a source without an id ends here, without waiting for the sound thread.
    if (sourceId == 0 || buffer == 0)
        co_return;

    co_await SoundTask;
    CheckError();
    // Replaying restarts the count: the old entry goes before the new full duration is set.
    PlayTimes.erase(playing);
    al_.alSourceStop(sourceId);
    al_.alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(buffer));
    al_.alSourcei(sourceId, AL_LOOPING, settings.Looping ? AL_TRUE : AL_FALSE);

    Core::SharedTransform::Pose pose;
    if (Core::ITransform* followed = playing->Attached.load(std::memory_order_acquire))
        pose = Follow(*playing, *followed);
    else
        pose = Core::SharedTransform::Read(playing->Transform());
    SendPlacement(sourceId, pose.Position, pose.Direction);

    al_.alSourcef(sourceId, AL_MAX_DISTANCE, settings.MaxDistance);
    al_.alSourcef(sourceId, AL_REFERENCE_DISTANCE, settings.ReferenceDistance);
    al_.alSourcef(sourceId, AL_PITCH, settings.Pitch);
    al_.alSourcef(sourceId, AL_MIN_GAIN, settings.MinGain);
    al_.alSourcef(sourceId, AL_MAX_GAIN, settings.MaxGain);
    al_.alSourcef(sourceId, AL_GAIN, settings.Gain);
    al_.alSourcePlay(sourceId);

    // A one-shot 2-second sound starts at 20,000,000 ticks and leaves the table on the first pass
    // after its count reaches zero; a looping one starts so high that it never does.
    PlayTimes[playing] = settings.Looping ? std::numeric_limits<std::int64_t>::max() : duration;
    CheckError();
}

Async::Task<void> OpenALSoundDevice::Stop(std::shared_ptr<ISoundSource> source)
{
    const auto stopping = std::dynamic_pointer_cast<OpenAlSoundSource>(source);
    co_await SoundTask;
    // A source of another kind still waits for one pass before doing nothing.
    if (stopping == nullptr)
        co_return;
    al_.alSourceStop(stopping->SourceId);
    PlayTimes.erase(stopping);
}

Async::Task<void> OpenALSoundDevice::UseListener(Core::ITransform* listener)
{
    co_await SoundTask;
    Listener = listener;
}

Async::Task<void> OpenALSoundDevice::Unload(ISound& sound)
{
    // Taken now: the sound may be gone by the time the sound thread comes to this.
    const auto* unloaded = dynamic_cast<const OpenAlSound*>(&sound);
    if (unloaded == nullptr)
        co_return;
    Async::Task<void> unload = Unload(link_, unloaded->Buffer, unloaded->Id);
    co_await std::move(unload);
}

Async::Task<void> OpenALSoundDevice::Unload(std::shared_ptr<DeviceLink> link, std::uint32_t buffer, Core::Guid id)
{
    // Null when the device has stopped or gone, which has released its buffers already.
    OpenALSoundDevice* const device = co_await ToSoundThread(std::move(link));
    if (device == nullptr)
        co_return;
    const ALuint name = buffer;
    device->al_.alDeleteBuffers(1, &name);
    // A later load of the same path must not hand out a sound whose buffer is gone.
    std::lock_guard guard(device->soundsLock_);
    // Erased by Id, so every path cached for this sound goes.
    std::erase_if(device->Sounds, [&](const auto& entry) { return entry.second->Id == id; });
}

} // namespace Core::Sound
