/*
 * Composes the intro and game music note by note from fixed tables and writes each as a stereo
 * WAV. Each piece lists chords and a melody in beats; every note is rendered by a Synth instrument
 * and mixed into a Track at its start in seconds (beat times Beat), with a gain and a pan. Every
 * note is mixed before Reverb runs, then the track is turned into stereo and written. The intro's
 * Random has a fixed seed, so its flute and plucks come out the same on every run.
 */
#include <vector>

#include "tools/sounds.hpp"
#include "tools/synth.hpp"
#include "tools/wav_writer.hpp"

namespace Tools
{

namespace
{

using namespace Synth;

// One sample rate is passed to every instrument, to each Track and to WriteWav, so pitch and
// timing agree in the written file.
constexpr int Rate = 22050;

struct Note
{
    // Start, in beats from the start of the piece.
    float Beat;
    // Length in beats.
    float Beats;
    int Pitch; // MIDI note
};

struct Chord
{
    float Beat;
    float Beats;
    std::vector<int> Pitches; // bass note first
};

// Title music: D major, 96 beats per minute, a folk tune on a breathy flute over plucked
// arpeggios, played once and left to ring.
void WriteIntro(const std::filesystem::path& path)
{
    // 96 beats per minute gives 0.625 s a beat; the closing chord at beat 28 starts at 17.5 s.
    constexpr float Beat = 60.0f / 96.0f;
    Track track(Rate, 20.0f, false);
    Random random(0x1A7A0u);

    const std::vector<Chord> chords{
        {0, 4, {50, 57, 62, 66}},  {4, 4, {47, 54, 59, 62}},  {8, 4, {43, 55, 59, 62}},
        {12, 4, {45, 57, 61, 64}}, {16, 4, {50, 57, 62, 66}}, {20, 4, {47, 54, 59, 62}},
        {24, 2, {43, 55, 59, 62}}, {26, 2, {45, 57, 61, 64}}, {28, 4, {50, 57, 62, 66}},
    };
    const std::vector<Note> melody{
        {0, 1, 69},    {1, 1, 74},      {2, 1, 76},  {3, 1, 78},                     // D
        {4, 1.5, 78},  {5.5, 0.5, 76},  {6, 1, 74},  {7, 1, 71},                     // Bm
        {8, 1.5, 71},  {9.5, 0.5, 74},  {10, 1, 79}, {11, 0.5, 78}, {11.5, 0.5, 76}, // G
        {12, 2, 76},   {14, 1, 73},     {15, 1, 69},                                 // A
        {16, 1, 69},   {17, 1, 74},     {18, 1, 76}, {19, 1, 78},                    // D
        {20, 1.5, 81}, {21.5, 0.5, 78}, {22, 1, 74}, {23, 1, 71},                    // Bm
        {24, 1, 79},   {25, 1, 78},     {26, 1, 76}, {27, 1, 73},                    // G A
        {28, 3.5, 74},                                                               // D
    };

    for (const Note& note : melody)
        track.Mix(
            Flute(Rate, NoteFrequency(static_cast<float>(note.Pitch)), note.Beats * Beat * 0.95f, random),
            note.Beat * Beat, 0.32f, 0.1f);

    // Arpeggio in eighths over the chord's four notes, rising and falling.
    static const int pattern[8] = {0, 1, 2, 3, 2, 1, 3, 1};
    for (const Chord& chord : chords)
    {
        // Only the closing D chord starts at beat 28 or later.
        const bool last = chord.Beat >= 28.0f;
        track.Mix(Bass(Rate, NoteFrequency(static_cast<float>(chord.Pitches[0] - 12)),
                       last ? 3.5f : chord.Beats * Beat),
                  chord.Beat * Beat, 0.34f);
        // The others get two eighths a beat, so 4 beats give 8 and 2 beats give 4, read from the
        // start of pattern; the closing chord gets a single eighth.
        const int eighths = last ? 1 : static_cast<int>(chord.Beats * 2.0f);
        for (int e = 0; e < eighths; ++e)
        {
            const int pitch = chord.Pitches[static_cast<std::size_t>(pattern[e % 8])];
            // Even eighths sit further left than odd ones, keeping the arpeggio left of centre.
            const float pan = (e % 2 == 0) ? -0.45f : -0.2f;
            track.Mix(Pluck(Rate, NoteFrequency(static_cast<float>(pitch)), 1.6f, 0.55f, random),
                      (chord.Beat + static_cast<float>(e) * 0.5f) * Beat, 0.2f, pan);
        }
        for (std::size_t i = 1; i < chord.Pitches.size(); ++i)
        {
            // Pads outlast their chord by 0.3 s, so neighbouring chords overlap instead of leaving
            // a gap.
            const float seconds = last ? 3.8f : chord.Beats * Beat + 0.3f;
            track.Mix(Pad(Rate, NoteFrequency(static_cast<float>(chord.Pitches[i])), seconds),
                      chord.Beat * Beat, 0.05f, 0.4f);
        }
        // The closing chord is strummed: each string enters 0.04 s after the one below it.
        if (last)
        {
            // The closing chord strummed once, slowly.
            for (std::size_t i = 0; i < chord.Pitches.size(); ++i)
                track.Mix(
                    Pluck(Rate, NoteFrequency(static_cast<float>(chord.Pitches[i])), 3.6f, 0.5f, random),
                    chord.Beat * Beat + static_cast<float>(i) * 0.04f, 0.22f, -0.3f);
        }
    }
    track.Reverb(0.35f, 0.82f);
    track.FadeOut(0.6f);
    WriteWav(path, 2, Rate, track.Stereo(0.8f));
}

// Game theme: A minor, 120 beats per minute, marimba and vibraphone under water; 16 s that
// loop without a seam.
void WriteTheme(const std::filesystem::path& path)
{
    // 120 beats per minute is half a second a beat, so the eight four-beat chords fill exactly the
    // 16 s of the track.
    constexpr float Beat = 0.5f;
    Track track(Rate, 16.0f, true);

    const std::vector<Chord> chords{
        {0, 4, {45, 57, 60, 64}},  {4, 4, {41, 57, 60, 65}},  {8, 4, {48, 55, 60, 64}},
        {12, 4, {43, 55, 59, 62}}, {16, 4, {45, 57, 60, 64}}, {20, 4, {41, 57, 60, 65}},
        {24, 4, {38, 57, 62, 65}}, {28, 4, {40, 56, 59, 64}},
    };
    const std::vector<Note> melody{
        {0, 1.5, 76},  {1.5, 0.5, 72},  {2, 2, 69},               // Am
        {4, 1, 77},    {5, 1, 76},      {6, 2, 72},               // F
        {8, 1.5, 79},  {9.5, 0.5, 76},  {10, 1, 72}, {11, 1, 76}, // C
        {12, 3, 74},   {15, 1, 71},                               // G
        {16, 1.5, 81}, {17.5, 0.5, 79}, {18, 2, 76},              // Am
        {20, 1, 77},   {21, 1, 76},     {22, 1, 74}, {23, 1, 72}, // F
        {24, 1.5, 74}, {25.5, 0.5, 77}, {26, 2, 81},              // Dm
        {28, 2, 80},   {30, 1, 83},     {31, 1, 76},              // E
    };

    for (const Note& note : melody)
        track.Mix(Bell(Rate, NoteFrequency(static_cast<float>(note.Pitch)), 2.2f), note.Beat * Beat, 0.17f,
                  0.25f);

    static const int pattern[8] = {1, 2, 3, 2, 1, 3, 2, 3};
    for (const Chord& chord : chords)
    {
        track.Mix(Bass(Rate, NoteFrequency(static_cast<float>(chord.Pitches[0] - 12)), 1.9f),
                  chord.Beat * Beat, 0.36f);
        // A second, quieter bass note falls two and a half beats into each chord.
        track.Mix(Bass(Rate, NoteFrequency(static_cast<float>(chord.Pitches[0] - 12)), 0.9f),
                  (chord.Beat + 2.5f) * Beat, 0.22f);
        for (int e = 0; e < 8; ++e)
        {
            const int pitch = chord.Pitches[static_cast<std::size_t>(pattern[e])];
            const float pan = (e % 2 == 0) ? -0.35f : 0.35f;
            // Eighths 0 and 4, the first and third beats of the chord, are accented.
            const float accent = (e % 4 == 0) ? 1.0f : 0.75f;
            track.Mix(Marimba(Rate, NoteFrequency(static_cast<float>(pitch)), 0.9f),
                      (chord.Beat + static_cast<float>(e) * 0.5f) * Beat, 0.16f * accent, pan);
        }
        for (std::size_t i = 1; i < chord.Pitches.size(); ++i)
            track.Mix(
                Pad(Rate, NoteFrequency(static_cast<float>(chord.Pitches[i])), chord.Beats * Beat + 0.4f),
                chord.Beat * Beat - 0.2f, 0.04f, -0.2f);
    }
    track.Reverb(0.45f, 0.86f);
    WriteWav(path, 2, Rate, track.Stereo(0.75f));
}

} // namespace

void WriteMusic(const std::filesystem::path& assets)
{
    WriteIntro(assets / "Sounds/intro.wav");
    WriteTheme(assets / "Sounds/game_theme.wav");
}

} // namespace Tools
