/*
 * Synthesizes instrument notes as mono sample vectors and mixes them into a stereo Track. Each
 * instrument renders one note of a set length at the track's rate. It builds the note from sine
 * partials, a plucked delay line, or noise and saw waves, and shapes it with an envelope. A Track
 * adds voices at start times with constant-power panning. It can then add a comb and all-pass
 * reverb of its whole mix and fade its end. Stereo and Mono scale the result to a chosen peak. In
 * a looping track, every write past the end wraps onto the start, so reverb and note tails
 * continue across the seam.
 */
#include "tools/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/angles.hpp"

namespace Tools::Synth
{

namespace
{

// A negative duration gives zero samples and any fraction is truncated, so 0.5 seconds at 44100 Hz
// gives 22050 samples.
std::size_t SampleCount(int rate, float seconds)
{
    return static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(rate));
}

// Attack, then exponential decay, then a short release at the very end to avoid clicks.
float Envelope(float t, float seconds, float attack, float decay)
{
    // The level rises linearly to full after `attack` seconds, so with an attack of 0.002 it is
    // 0.5 at t = 0.001.
    const float rise = std::min(1.0f, t / attack);
    // A large `decay` keeps this nearly flat: at 100, a two-second note still has about 98% of its
    // level.
    const float fall = std::exp(-t / decay);
    // This ramps to zero over the last 20 ms; past the end it turns negative, and the max below
    // clamps it to silence.
    const float release = std::min(1.0f, (seconds - t) / 0.02f);
    return rise * fall * std::max(0.0f, release);
}

// One-pole low-pass filter.
class LowPass
{
  public:
    // At a 2500 Hz cutoff and 44100 Hz, k is about 0.30, so each call moves the state 30% of the
    // way toward the input.
    LowPass(int rate, float cutoff) : k(1.0f - std::exp(-TwoPi * cutoff / static_cast<float>(rate))) {}
    float operator()(float x) { return state += k * (x - state); }

  private:
    float k;
    float state = 0.0f;
};

// The comb returns what was written `length` calls earlier and feeds each echo back scaled by
// `feedback` through a damping low-pass. More damping darkens later echoes, and more feedback
// makes them ring longer. The length must be at least one for the modulo.
class Comb
{
  public:
    Comb(std::size_t length, float feedback, float damping)
        : buffer(length, 0.0f), feedback(feedback), damping(damping)
    {
    }
    float operator()(float x)
    {
        const float out = buffer[index];
        filtered = out * (1.0f - damping) + filtered * damping;
        buffer[index] = x + filtered * feedback;
        index = (index + 1) % buffer.size();
        return out;
    }

  private:
    std::vector<float> buffer;
    float feedback, damping;
    float filtered = 0.0f;
    std::size_t index = 0;
};

// This all-pass stage has a fixed gain of 0.5 and smears echoes in time, cycling through its
// buffer just as the comb does.
class AllPass
{
  public:
    explicit AllPass(std::size_t length) : buffer(length, 0.0f) {}
    float operator()(float x)
    {
        const float delayed = buffer[index];
        const float out = -x + delayed;
        buffer[index] = x + delayed * 0.5f;
        index = (index + 1) % buffer.size();
        return out;
    }

  private:
    std::vector<float> buffer;
    std::size_t index = 0;
};

} // namespace

float NoteFrequency(float midiNote)
{
    // There are twelve notes per octave around note 69: note 81 gives 880 Hz and note 60 about
    // 261.6 Hz.
    return 440.0f * std::pow(2.0f, (midiNote - 69.0f) / 12.0f);
}

Voice Pluck(int rate, float frequency, float seconds, float brightness, Random& random)
{
    Voice out(SampleCount(rate, seconds));
    // The delay line is one period long, with at least two samples so the averaging reads a
    // different neighbour; 220 Hz at 44100 Hz gives 200 samples.
    const auto period =
        std::max<std::size_t>(2, static_cast<std::size_t>(static_cast<float>(rate) / frequency));
    std::vector<float> line(period);
    // A softened noise burst: a pick rather than a hammer.
    float previous = 0.0f;
    for (float& sample : line)
    {
        const float noise = random.Range(-1.0f, 1.0f);
        // A brightness of 1 keeps the raw noise, while smaller values low-pass the burst so fewer
        // high harmonics start ringing.
        sample = previous + brightness * (noise - previous);
        previous = sample;
    }
    std::size_t index = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const std::size_t next = (index + 1) % period;
        const float value = line[index];
        // Averaging neighbours damps the upper harmonics on each trip round the line, and 0.996
        // fades the whole string; each value is read before it is overwritten.
        line[index] = 0.996f * 0.5f * (value + line[next]);
        index = next;
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // With a ten-second decay, the envelope shapes only the onset and the last 20 ms; the
        // string's own damping does the fading.
        out[i] = value * Envelope(t, seconds, 0.002f, 10.0f);
    }
    return out;
}

Voice Marimba(int rate, float frequency, float seconds)
{
    Voice out(SampleCount(rate, seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // The three partials sit at 1, 3.93 and 9.4 times the note and die away over 0.45, 0.06
        // and 0.012 seconds, so the knock is gone right after the strike.
        const float body = std::sin(TwoPi * frequency * t) * std::exp(-t / 0.45f);
        const float overtone = 0.25f * std::sin(TwoPi * frequency * 3.93f * t) * std::exp(-t / 0.06f);
        const float knock = 0.1f * std::sin(TwoPi * frequency * 9.4f * t) * std::exp(-t / 0.012f);
        out[i] = (body + overtone + knock) * Envelope(t, seconds, 0.003f, 100.0f);
    }
    return out;
}

Voice Bell(int rate, float frequency, float seconds)
{
    static constexpr std::array<std::array<float, 3>, 5> partials{{
        // ratio, level, decay seconds
        {1.0f, 1.0f, 1.2f},
        {2.0f, 0.5f, 0.8f},
        {2.76f, 0.35f, 0.5f},
        {4.07f, 0.2f, 0.3f},
        {5.43f, 0.12f, 0.18f},
    }};
    Voice out(SampleCount(rate, seconds));
    // Partials above 45% of the rate are left out. At 44100 Hz that limit is 19845 Hz, so a 4000
    // Hz note drops its 5.43 partial (21720 Hz) but keeps the 4.07 one.
    const float nyquist = static_cast<float>(rate) * 0.45f;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        float sum = 0.0f;
        for (const auto& [ratio, level, decay] : partials)
            if (frequency * ratio < nyquist)
                sum += level * std::sin(TwoPi * frequency * ratio * t) * std::exp(-t / decay);
        out[i] = sum * Envelope(t, seconds, 0.002f, 100.0f);
    }
    return out;
}

Voice Flute(int rate, float frequency, float seconds, Random& random)
{
    Voice out(SampleCount(rate, seconds));
    LowPass breath(rate, 2500.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Vibrato grows in after the attack, as a player's would.
        const float vibrato = 1.0f + 0.004f * std::min(1.0f, t / 0.4f) * std::sin(TwoPi * 5.2f * t);
        // Accumulating the phase lets the vibrato bend the pitch smoothly. The vibrato is 0.4%
        // deep at 5.2 Hz and reaches full depth after 0.4 s; wrapping keeps the phase small.
        phase += TwoPi * frequency * vibrato / static_cast<float>(rate);
        if (phase > TwoPi)
            phase -= TwoPi;
        const float tone = std::sin(phase) + 0.18f * std::sin(2.0f * phase) + 0.06f * std::sin(3.0f * phase);
        const float air = breath(random.Range(-1.0f, 1.0f)) * 0.12f;
        const float attack = std::min(1.0f, t / 0.06f);
        const float release = std::min(1.0f, std::max(0.0f, seconds - t) / 0.12f);
        // The note has its own 60 ms attack and 120 ms release, and the last factor eases from 1
        // to 0.85 after the onset.
        out[i] = (tone + air) * attack * release * (0.85f + 0.15f * std::exp(-t / 0.3f));
    }
    return out;
}

Voice Pad(int rate, float frequency, float seconds)
{
    Voice out(SampleCount(rate, seconds));
    LowPass filter(rate, frequency * 3.0f);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        float sum = 0.0f;
        // Three slightly detuned, soft-edged saw waves.
        for (const float detune : {0.997f, 1.0f, 1.003f})
        {
            const float cycle = frequency * detune * t;
            // Each saw runs from -1 to 1 over a cycle, and the 0.3% detuning makes the three beat
            // slowly against each other.
            sum += 2.0f * (cycle - std::floor(cycle)) - 1.0f;
        }
        const float attack = std::min(1.0f, t / 0.5f);
        const float release = std::min(1.0f, std::max(0.0f, seconds - t) / 0.6f);
        out[i] = filter(sum / 3.0f) * attack * release;
    }
    return out;
}

Voice Bass(int rate, float frequency, float seconds)
{
    Voice out(SampleCount(rate, seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // The second harmonic fades within about 0.15 s, leaving a nearly pure sine.
        const float tone = std::sin(TwoPi * frequency * t) +
                           0.3f * std::sin(TwoPi * 2.0f * frequency * t) * std::exp(-t / 0.15f);
        out[i] = tone * Envelope(t, seconds, 0.01f, 1.2f);
    }
    return out;
}

Track::Track(int rate, float seconds, bool loops)
    : rate(rate), loops(loops), left(SampleCount(rate, seconds), 0.0f), right(left.size(), 0.0f)
{
}

void Track::Add(std::size_t index, float l, float r)
{
    // A non-looping track drops frames past its end, and a looping one wraps them with one modulo,
    // however far past they are.
    if (index >= left.size())
    {
        if (!loops)
            return;
        index %= left.size();
    }
    left[index] += l;
    right[index] += r;
}

void Track::Mix(const Voice& voice, float start, float gain, float pan)
{
    // Pan maps to an angle from 0 to π/2, and because cos² + sin² = 1 the power stays constant:
    // pan 0 gives each side about 0.707 of the gain, and pan -1 sends it all left.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * Pi / 4.0f;
    const float l = gain * std::cos(angle), r = gain * std::sin(angle);
    // A looping track takes a note that starts before its beginning from its end.
    auto first = static_cast<long>(std::floor(start * static_cast<float>(rate)));
    // A note at -0.5 s on a 10 s loop at 44100 Hz starts at frame 418950, and Add wraps its second
    // half onto the start; a non-looping track instead skips the frames before zero.
    while (first < 0 && loops)
        first += static_cast<long>(left.size());
    for (std::size_t i = 0; i < voice.size(); ++i)
        if (first + static_cast<long>(i) >= 0)
            Add(static_cast<std::size_t>(first + static_cast<long>(i)), voice[i] * l, voice[i] * r);
}

void Track::Reverb(float wet, float roomSize)
{
    // Delays are given in samples at 44100 Hz and scaled to the track's rate, so at 22050 Hz the
    // 1116-sample comb becomes 558.
    const float scale = static_cast<float>(rate) / 44100.0f;
    auto length = [scale](float samples)
    { return std::max<std::size_t>(1, static_cast<std::size_t>(samples * scale)); };
    for (int channel = 0; channel < 2; ++channel)
    {
        std::vector<float>& samples = channel == 0 ? left : right;
        // The right channel's delays are a little longer: a wider room.
        const float spread = channel == 0 ? 0.0f : 23.0f;
        // Each channel gets fresh filters: six parallel combs whose outputs are averaged, then two
        // all-passes in series.
        std::vector<Comb> combs;
        for (const float delay : {1116.0f, 1188.0f, 1277.0f, 1356.0f, 1422.0f, 1491.0f})
            combs.emplace_back(length(delay + spread), roomSize, 0.3f);
        std::vector<AllPass> allPasses{AllPass(length(556.0f + spread)), AllPass(length(441.0f + spread))};
        // A looping track runs through the filters twice so that its tail lands on its start.
        const int passes = loops ? 2 : 1;
        std::vector<float> output(samples.size(), 0.0f);
        for (int pass = 0; pass < passes; ++pass)
            for (std::size_t i = 0; i < samples.size(); ++i)
            {
                float sum = 0.0f;
                for (Comb& comb : combs)
                    sum += comb(samples[i]);
                sum /= static_cast<float>(combs.size());
                for (AllPass& allPass : allPasses)
                    sum = allPass(sum);
                output[i] = sum;
            }
        // The wet signal is added only after both passes, so the filters hear only the dry mix.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] += wet * output[i];
    }
}

void Track::FadeOut(float seconds)
{
    // The fade is a linear ramp over at most the whole track: the last frame gets gain 0, and the
    // earliest faded frame gets (count - 1) / count.
    const std::size_t count = std::min(left.size(), SampleCount(rate, seconds));
    for (std::size_t i = 0; i < count; ++i)
    {
        const float gain = static_cast<float>(i) / static_cast<float>(count);
        left[left.size() - 1 - i] *= gain;
        right[right.size() - 1 - i] *= gain;
    }
}

std::vector<float> Track::Stereo(float peak) const
{
    // Starting just above zero avoids a division by zero, and a silent track stays silent.
    float loudest = 1e-9f;
    for (std::size_t i = 0; i < left.size(); ++i)
        loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
    // Both channels share one scale, which keeps their balance, and frames are interleaved left,
    // then right.
    std::vector<float> out(left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        out[i * 2] = left[i] * peak / loudest;
        out[i * 2 + 1] = right[i] * peak / loudest;
    }
    return out;
}

std::vector<float> Track::Mono(float peak) const
{
    std::vector<float> out(left.size());
    float loudest = 1e-9f;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        // The peak is measured on the sum; a centred voice adds about 0.707 from each side.
        out[i] = left[i] + right[i];
        loudest = std::max(loudest, std::abs(out[i]));
    }
    for (float& sample : out)
        sample *= peak / loudest;
    return out;
}

} // namespace Tools::Synth
