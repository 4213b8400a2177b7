#include "engine/sound/openal_sound_device.hpp"

#include "engine/core/file_loader.hpp"
#include "engine/sound/file_exists.hpp"
#include "engine/sound/pcm_upload.hpp"
#include "engine/sound/sound_formats_processor.hpp"

namespace Core::Sound
{

Async::Task<std::shared_ptr<ISound>> OpenALSoundDevice::LoadSound(std::string path)
{
    if (std::shared_ptr<OpenAlSound> cached = CachedSound(path))
        co_return cached;
    if (path.empty() || !FileExists(path))
        co_return std::make_shared<OpenAlSound>(*this);

    // Cached under the caller's path whatever file is read.
    std::string file = path;
    if (SoundFormatsProcessor::FileExtension(path) != ".wav")
    {
        Async::Task<std::string> conversion = SoundFormatsProcessor::ProcessUnknownFile(path, true);
        file = co_await std::move(conversion);
        if (file.empty())
            co_return std::make_shared<OpenAlSound>(*this);
    }

    // The file's memory is freed when this operation ends, however it ends.
    Core::FileLoader loader;
    loader.Path = file;
    Async::Task<std::pair<bool, Core::FileLoader::Block>> read = loader.Load();
    const auto [loaded, memory] = co_await std::move(read);
    if (!loaded)
        co_return std::make_shared<OpenAlSound>(*this);

    co_await SoundTask;
    std::shared_ptr<OpenAlSound> sound = Upload(path, memory->Span());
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

std::shared_ptr<OpenAlSound> OpenALSoundDevice::Upload(const std::string& path,
                                                       std::span<const std::byte> file)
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
    CheckError();
    auto sound = std::make_shared<OpenAlSound>(*this, buffer, wav.Duration);

    std::shared_ptr<OpenAlSound> first;
    {
        std::lock_guard guard(soundsLock_);
        const auto [entry, added] = Sounds.try_emplace(path, sound);
        if (added)
            return sound;
        first = entry->second;
    }
    // A load of the same path that overlapped this one finished first: both callers get that
    // sound, and this buffer goes.
    al_.alDeleteBuffers(1, &buffer);
    return first;
}

} // namespace Core::Sound
