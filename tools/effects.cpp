#include <cmath>
#include <vector>

#include "tools/angles.hpp"
#include "tools/random.hpp"
#include "tools/sounds.hpp"
#include "tools/synth.hpp"
#include "tools/wav_writer.hpp"

namespace Tools
{

namespace
{

using namespace Synth;

constexpr int Rate = 22050;

// A bubble: a sine whose pitch rises as it closes, with a quick swell and decay.
Voice Bubble(float frequency, float seconds, float rise)
{
    Voice out(static_cast<std::size_t>(seconds * Rate));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / Rate;
        const float progress = t / seconds;
        phase += TwoPi * frequency * (1.0f + rise * progress) / Rate;
        const float envelope = std::min(1.0f, t / 0.004f) * std::pow(1.0f - progress, 2.0f);
        out[i] = std::sin(phase) * envelope;
    }
    return out;
}

// The catch of a common fish: a low, round plop and a small bubble after it.
void WriteDefaultCatch(const std::filesystem::path& path)
{
    Track track(Rate, 0.45f, false);
    track.Mix(Bubble(140.0f, 0.22f, 2.2f), 0.0f, 1.0f);
    track.Mix(Bubble(310.0f, 0.09f, 1.4f), 0.13f, 0.35f);
    track.FadeOut(0.05f);
    WriteWav(path, 1, Rate, track.Mono(0.85f));
}

// The catch of a rare fish: a bright chime rising through an E major arpeggio.
void WriteEliteCatch(const std::filesystem::path& path)
{
    Track track(Rate, 1.6f, false);
    const int pitches[] = {88, 92, 95, 100};
    for (int i = 0; i < 4; ++i)
        track.Mix(
            Bell(Rate, NoteFrequency(static_cast<float>(pitches[i])), 1.5f - 0.07f * static_cast<float>(i)),
            0.07f * static_cast<float>(i), i == 3 ? 0.7f : 1.0f);
    track.Reverb(0.25f, 0.75f);
    track.FadeOut(0.1f);
    WriteWav(path, 1, Rate, track.Mono(0.8f));
}

// The fish's own sound: soft, sparse bubbling that loops without a seam. It is kept quiet:
// every fish plays it at once.
void WriteFishBubbles(const std::filesystem::path& path)
{
    constexpr float Seconds = 4.0f;
    Track track(Rate, Seconds, true);
    Random random(0xB0B1u);
    float time = 0.0f;
    while (time < Seconds)
    {
        const float size = random.Unit();
        const float frequency = 500.0f + 1100.0f * (1.0f - size) + random.Range(-60.0f, 60.0f);
        const float length = 0.03f + 0.05f * size;
        track.Mix(Bubble(frequency, length, 0.35f), time, 0.25f + 0.5f * size);
        // Bubbles come in little trains, with pauses between them.
        time += random.Unit() < 0.7f ? random.Range(0.04f, 0.12f) : random.Range(0.3f, 0.8f);
    }
    WriteWav(path, 1, Rate, track.Mono(0.35f));
}

} // namespace

void WriteEffects(const std::filesystem::path& assets)
{
    WriteDefaultCatch(assets / "Sounds/s_default.wav");
    WriteEliteCatch(assets / "Sounds/s_elite.wav");
    WriteFishBubbles(assets / "Sounds/Fish.wav");
}

} // namespace Tools
