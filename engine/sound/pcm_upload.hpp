#pragma once

#include "engine/sound/openal_headers.hpp"
#include "engine/sound/wavefront_format.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Core::Sound
{

// The sample data of a scanned WAV file in the form an OpenAL buffer takes: 16-bit samples, whole
// frames only. 16-bit data is used in place; 8-bit data (unsigned) is widened into a copy, so it
// plays as the same sound instead of as noise. A partial frame at the end is left out, since
// OpenAL refuses data that is not a whole number of frames.
class PcmUpload
{
  public:
    // Throws NotSupportedError "Only PCM 1/2 channels allowed" for anything but PCM with one or two
    // channels, NotSupportedError "Only 8/16-bit PCM allowed" for other sample widths, and
    // std::out_of_range when there is not one whole frame of sample data.
    explicit PcmUpload(const WavefrontFileData& wav);

    // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16.
    ALenum Format() const { return format_; }
    std::uint32_t SampleRate() const { return sampleRate_; }
    // Valid while the scanned file and this object live.
    std::span<const std::byte> Bytes() const;

  private:
    ALenum format_;
    std::uint32_t sampleRate_;
    std::span<const std::byte> samples_;
    std::vector<std::int16_t> widened_;
};

} // namespace Core::Sound
