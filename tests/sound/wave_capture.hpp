#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace SoundTests
{

// What OpenAL Soft's wave writer wrote: 16-bit samples, interleaved. Its size fields are only
// filled in when the device closes, and the device is never closed, so the samples are taken
// from the data chunk's start to the end of the file, whole frames only.
class WaveCapture
{
  public:
    explicit WaveCapture(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t format = Find(bytes, "fmt ");
        const std::size_t data = Find(bytes, "data");
        if (format + 24 > bytes.size() || data + 8 > bytes.size())
            throw std::runtime_error("No wave header in " + path.string());
        channels_ = Read16(bytes, format + 10);
        rate_ = Read32(bytes, format + 12);
        if (Read16(bytes, format + 22) != 16 || channels_ == 0)
            throw std::runtime_error("Not 16-bit samples in " + path.string());
        const std::size_t frameBytes = 2u * channels_;
        const std::size_t frames = (bytes.size() - data - 8) / frameBytes;
        samples_.resize(frames * channels_);
        std::memcpy(samples_.data(), bytes.data() + data + 8, samples_.size() * 2);
    }

    int Channels() const { return channels_; }
    int Rate() const { return static_cast<int>(rate_); }
    std::size_t Frames() const { return samples_.size() / channels_; }
    double Seconds(std::size_t frames) const { return static_cast<double>(frames) / rate_; }
    int Sample(std::size_t frame, int channel) const { return samples_[frame * channels_ + channel]; }

    double Rms(std::size_t begin, std::size_t end, int channel) const
    {
        double sum = 0;
        for (std::size_t frame = begin; frame < end; ++frame)
            sum += static_cast<double>(Sample(frame, channel)) * Sample(frame, channel);
        return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
    }

    // Upward zero crossings per second over the frames.
    double Frequency(std::size_t begin, std::size_t end, int channel) const
    {
        int crossings = 0;
        for (std::size_t frame = begin + 1; frame < end; ++frame)
        {
            if (Sample(frame - 1, channel) < 0 && Sample(frame, channel) >= 0)
                ++crossings;
        }
        return crossings / Seconds(end - begin);
    }

    struct Span
    {
        std::size_t Begin;
        std::size_t End;
    };

    // Stretches of sound, in 10 ms windows whose level in any channel is above the threshold;
    // the rest is silence (OpenAL Soft dithers it by a step or so).
    std::vector<Span> Sounding(double threshold = 300.0) const
    {
        const std::size_t window = std::max<std::size_t>(1, rate_ / 100);
        std::vector<Span> spans;
        for (std::size_t begin = 0; begin + window <= Frames(); begin += window)
        {
            bool loud = false;
            for (int channel = 0; channel < channels_; ++channel)
                loud = loud || Rms(begin, begin + window, channel) > threshold;
            if (!loud)
                continue;
            if (!spans.empty() && spans.back().End == begin)
                spans.back().End = begin + window;
            else
                spans.push_back(Span{begin, begin + window});
        }
        return spans;
    }

  private:
    static std::size_t Find(const std::vector<char>& bytes, const char* id)
    {
        const auto found = std::search(bytes.begin(), bytes.end(), id, id + 4);
        return static_cast<std::size_t>(found - bytes.begin());
    }
    static std::uint16_t Read16(const std::vector<char>& bytes, std::size_t at)
    {
        std::uint16_t value;
        std::memcpy(&value, bytes.data() + at, 2);
        return value;
    }
    static std::uint32_t Read32(const std::vector<char>& bytes, std::size_t at)
    {
        std::uint32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    int channels_ = 0;
    std::uint32_t rate_ = 0;
    std::vector<std::int16_t> samples_;
};

} // namespace SoundTests
