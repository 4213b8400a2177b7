#include "engine/sound/openal_sound_device.hpp"

#include "engine/core/file_loader.hpp"
#include "engine/sound/file_exists.hpp"
#include "engine/sound/pcm_upload.hpp"
#include "engine/sound/same_file_key.hpp"
#include "engine/sound/sound_formats_processor.hpp"
#include "engine/sound/to_sound_thread.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <utility>

namespace Core::Sound
{

namespace
{

std::exception_ptr DeviceGone(const std::string& path)
{
    return std::make_exception_ptr(std::runtime_error("The sound device was destroyed while loading " + path));
}

} // namespace

Async::Task<std::shared_ptr<ISound>> OpenALSoundDevice::LoadSound(std::string path)
{
    if (std::shared_ptr<OpenAlSound> cached = CachedSound(path))
        co_return cached;
    if (path.empty() || !FileExists(path))
        co_return std::make_shared<OpenAlSound>(*this);

    // A second load of the file while one is under way would convert again and delete the file
    // that the first is about to read.
    LoadTurn turn = JoinLoad(path);
    if (turn.Cached)
        co_return turn.Cached;
    if (!turn.Mine)
    {
        const LoadUnderWay running = turn.Load;
        std::shared_ptr<OpenAlSound> shared = co_await running;
        // Empty sounds are never shared: each load that gives one gives a new one.
        if (shared->Buffer == 0)
            co_return std::make_shared<OpenAlSound>(*this);
        co_return shared;
    }

    const std::shared_ptr<DeviceLink> link = link_;
    Async::Task<std::shared_ptr<OpenAlSound>> load = LoadFile(path, link);
    std::shared_ptr<OpenAlSound> sound;
    std::exception_ptr fault;
    try
    {
        sound = co_await std::move(load);
    }
    catch (...)
    {
        fault = std::current_exception();
    }

    // Off the sound thread the device may be gone by now. The waiters go on under the pin as well:
    // each makes its own empty sound on the device.
    const std::shared_lock pin(link->Lock);
    fault = link->Device == nullptr ? DeviceGone(path) : EndLoad(turn.Key, sound, fault);
    if (fault)
    {
        turn.Load.SetException(fault);
        std::rethrow_exception(fault);
    }
    turn.Load.SetResult(sound);
    co_return sound;
}

Async::Task<std::shared_ptr<OpenAlSound>> OpenALSoundDevice::LoadFile(std::string path,
                                                                      std::shared_ptr<DeviceLink> link)
{
    // Cached under the caller's path whatever file is read.
    std::string file = path;
    // Keeps other conversions from deleting or rewriting the converted file until it is read.
    SoundFormatsProcessor::ConvertedFile converted;
    if (SoundFormatsProcessor::FileExtension(path) != ".wav")
    {
        Async::Task<SoundFormatsProcessor::ConvertedFile> conversion =
            SoundFormatsProcessor::ProcessUnknownFileAndHold(path, true);
        converted = co_await std::move(conversion);
        if (converted.Path.empty())
            co_return nullptr;
        file = converted.Path;
    }

    // The file's memory is freed when this operation ends, however it ends.
    Core::FileLoader loader;
    loader.Path = file;
    Async::Task<std::pair<bool, Core::FileLoader::Block>> read = loader.Load();
    const auto [loaded, memory] = co_await std::move(read);
    converted.Hold.Release();
    if (!loaded)
        co_return nullptr;

    const OpenALSoundDevice* const device = co_await ToSoundThread(std::move(link));
    if (device == nullptr)
        std::rethrow_exception(DeviceGone(path));
    std::shared_ptr<OpenAlSound> sound = Upload(file, memory->Span());
    // OpenAL has its own copy now.
    loader.Dispose();
    co_return sound;
}

std::shared_ptr<OpenAlSound> OpenALSoundDevice::CachedSound(const std::string& path) const
{
    std::lock_guard guard(soundsLock_);
    const auto found = Sounds.find(path);
    return found == Sounds.end() ? nullptr : found->second;
}

OpenALSoundDevice::LoadTurn OpenALSoundDevice::JoinLoad(const std::string& path)
{
    LoadTurn turn;
    turn.Key = SameFileKey(path);
    std::lock_guard guard(soundsLock_);
    if (const auto cached = Sounds.find(path); cached != Sounds.end())
        turn.Cached = cached->second;
    else if (const auto running = loadsUnderWay_.find(turn.Key); running != loadsUnderWay_.end())
    {
        turn.Load = running->second.Done;
        std::vector<std::string>& paths = running->second.Paths;
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    }
    else
    {
        loadsUnderWay_.emplace(turn.Key, SharedLoad{turn.Load, {path}});
        turn.Mine = true;
    }
    return turn;
}

std::exception_ptr OpenALSoundDevice::EndLoad(const std::string& key, std::shared_ptr<OpenAlSound>& sound,
                                              std::exception_ptr fault) noexcept
{
    std::lock_guard guard(soundsLock_);
    // Forgotten whatever fails below: a load left behind would hold every later load of the file.
    const auto ended = loadsUnderWay_.extract(key);
    if (fault)
        return fault;
    try
    {
        if (sound == nullptr)
            sound = std::make_shared<OpenAlSound>(*this);
        // No other load of the file can have cached it meanwhile: they all waited for this one.
        else if (sound->Buffer != 0)
        {
            for (const std::string& path : ended.mapped().Paths)
                Sounds.emplace(path, sound);
        }
        return nullptr;
    }
    catch (...)
    {
        // Uploaded, so this runs on the sound thread; uncached, nothing else would delete the buffer.
        if (sound != nullptr && sound->Buffer != 0)
        {
            std::erase_if(Sounds, [&](const auto& entry) { return entry.second == sound; });
            const ALuint buffer = sound->Buffer;
            al_.alDeleteBuffers(1, &buffer);
        }
        return std::current_exception();
    }
}

std::shared_ptr<OpenAlSound> OpenALSoundDevice::Upload(const std::string& path, std::span<const std::byte> file)
{
    const WavefrontFileData wav = SoundFormatsProcessor::ProcessWavefrontFile(file);
    CheckError();
    // Throws before any buffer exists, so a refused file leaves nothing behind.
    const PcmUpload pcm(wav);
    const std::span<const std::byte> samples = pcm.Bytes();

    ALuint buffer = 0;
    al_.alGenBuffers(1, &buffer);
    al_.alBufferData(buffer, pcm.Format(), samples.data(), static_cast<ALsizei>(samples.size()),
                     static_cast<ALsizei>(pcm.SampleRate()));
    // A buffer left without samples would load as a sound that plays nothing.
    if (!CheckError())
    {
        al_.alDeleteBuffers(1, &buffer);
        throw std::runtime_error("OpenAL refused the samples of " + path + ": " +
                                 (pcm.Format() == AL_FORMAT_MONO16 ? "mono" : "stereo") + " at " +
                                 std::to_string(pcm.SampleRate()) + " Hz");
    }
    return std::make_shared<OpenAlSound>(*this, buffer, wav.Duration);
}

} // namespace Core::Sound
