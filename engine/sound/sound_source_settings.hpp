#pragma once

namespace Core::Sound
{

// How a source plays; Play copies the whole record when it is called. Values go to OpenAL as they
// are: a Gain above MaxGain is OpenAL's to clamp.
struct SoundSourceSettings
{
    float Gain = 1.0f;
    float Pitch = 1.0f;
    float MaxDistance = 10.0f;
    float ReferenceDistance = 10.0f;
    float MinGain = 0.0f;
    float MaxGain = 1.0f;
    bool Looping = false;
};

} // namespace Core::Sound
