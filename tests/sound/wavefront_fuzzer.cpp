// libFuzzer target for the WAV scan: any input either scans to a view inside itself or is rejected
// with one of the scan's three documented errors; anything else (a crash, a sanitizer report, another
// exception) is a finding.
#include "engine/sound/wavefront_format.hpp"

#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::byte> file = std::as_bytes(std::span(data, size));
    try
    {
        const Core::Sound::WavefrontFileData result =
            Core::Sound::SoundFormatsProcessor::ProcessWavefrontFile(file);
        const bool dataInside =
            result.Data.empty() || (result.Data.data() >= file.data() &&
                                    result.Data.data() + result.Data.size() <= file.data() + size);
        if (!dataInside || result.Duration < 0)
            __builtin_trap();
    }
    catch (const std::out_of_range&)
    {
    }
    catch (const std::domain_error&)
    {
    }
    catch (const std::overflow_error&)
    {
    }
    return 0;
}
