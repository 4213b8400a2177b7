#pragma once

#include <vector>

#include "tools/random.hpp"

namespace Tools::Synth
{

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float NoteFrequency(float midiNote);

// One voice: mono samples of a note, at the track's rate.
using Voice = std::vector<float>;

// Plucked string (Karplus-Strong): guitar and harp.
Voice Pluck(int rate, float frequency, float seconds, float brightness, Random& random);
// Wooden bar struck softly.
Voice Marimba(int rate, float frequency, float seconds);
// Metal bell with inharmonic partials.
Voice Bell(int rate, float frequency, float seconds);
// Breathy flute-like lead with a gentle vibrato.
Voice Flute(int rate, float frequency, float seconds, Random& random);
// Soft sustained chord tone.
Voice Pad(int rate, float frequency, float seconds);
// Round bass note.
Voice Bass(int rate, float frequency, float seconds);

// A stereo mix. A looping track wraps everything past its end (note tails, echoes) onto its
// beginning, so that it repeats without a seam.
class Track
{
  public:
    Track(int rate, float seconds, bool loops);

    int Rate() const { return rate; }
    std::size_t Frames() const { return left.size(); }

    // Mixes the voice in at `start` seconds; pan -1 (left) to 1 (right), constant power.
    void Mix(const Voice& voice, float start, float gain, float pan = 0.0f);
    // Adds a room reverberation of the current mix.
    void Reverb(float wet, float roomSize);
    // Fades the last `seconds` to silence (for a track that does not loop).
    void FadeOut(float seconds);

    // Interleaved stereo, or the mono sum, scaled so that the loudest sample is `peak`.
    std::vector<float> Stereo(float peak) const;
    std::vector<float> Mono(float peak) const;

  private:
    void Add(std::size_t index, float l, float r);

    int rate;
    bool loops;
    std::vector<float> left;
    std::vector<float> right;
};

} // namespace Tools::Synth
