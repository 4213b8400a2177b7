/*
 * Checks a scanned WAV's format and cuts its data down to whole frames, widening 8-bit samples
 * into a signed 16-bit copy. Bytes then hands OpenAL either the cut view or the copy.
 */
#include "engine/sound/pcm_upload.hpp"

#include "engine/sound/not_supported_error.hpp"

#include <stdexcept>

namespace Core::Sound
{

namespace
{

constexpr std::uint16_t PcmFormat = 1;

// Each result is a 16-bit OpenAL format because 8-bit data is widened in the constructor, so only
// the channel count decides between mono and stereo.
ALenum ChooseFormat(const WavefrontFormat& format)
{
    if (format.AudioFormat == PcmFormat && format.NumChannels == 1)
        return AL_FORMAT_MONO16;
    if (format.AudioFormat == PcmFormat && format.NumChannels == 2)
        return AL_FORMAT_STEREO16;
    throw NotSupportedError("Only PCM 1/2 channels allowed");
}

std::size_t BytesPerSample(const WavefrontFormat& format)
{
    if (format.BitsPerSample == 8 || format.BitsPerSample == 16)
        return format.BitsPerSample / 8;
    throw NotSupportedError("Only 8/16-bit PCM allowed");
}

} // namespace

PcmUpload::PcmUpload(const WavefrontFileData& wav)
    : format_(ChooseFormat(wav.Format)), sampleRate_(wav.Format.SampleRate)
{
    const std::size_t bytesPerSample = BytesPerSample(wav.Format);
    const std::size_t frameSize = bytesPerSample * wav.Format.NumChannels;
    // Example: 16-bit stereo has a 4-byte frame, so 10 data bytes keep 2 whole frames (8 bytes)
    // and drop the last 2.
    const std::size_t wholeFrames = wav.Data.size() / frameSize;
    if (wholeFrames == 0)
        throw std::out_of_range("The sound file holds no sample data");
    samples_ = wav.Data.first(wholeFrames * frameSize);
    if (bytesPerSample == 1)
    {
        // 8-bit WAV samples are unsigned around 128; 16-bit ones are signed around 0.
        widened_.reserve(samples_.size());
        for (const std::byte sample : samples_)
            widened_.push_back(static_cast<std::int16_t>((std::to_integer<int>(sample) - 128) * 256));
    }
}

std::span<const std::byte> PcmUpload::Bytes() const
{
    // An empty copy can only mean 16-bit input: an 8-bit file with no whole frame has already
    // thrown.
    if (widened_.empty())
        return samples_;
    return std::as_bytes(std::span<const std::int16_t>(widened_));
}

} // namespace Core::Sound
