#pragma once

#include "engine/sound/openal_headers.hpp"

namespace Core::Sound
{

// The OpenAL entry points the device calls: buffers, sources, the listener, the distance model and
// the error state. All null until loaded.
struct AlApi
{
    LPALGETERROR alGetError = nullptr;
    LPALDISTANCEMODEL alDistanceModel = nullptr;
    LPALGENBUFFERS alGenBuffers = nullptr;
    LPALDELETEBUFFERS alDeleteBuffers = nullptr;
    LPALBUFFERDATA alBufferData = nullptr;
    LPALGENSOURCES alGenSources = nullptr;
    LPALSOURCEI alSourcei = nullptr;
    LPALSOURCEF alSourcef = nullptr;
    LPALSOURCEFV alSourcefv = nullptr;
    LPALSOURCEPLAY alSourcePlay = nullptr;
    LPALSOURCESTOP alSourceStop = nullptr;
    LPALLISTENERFV alListenerfv = nullptr;
};

// The OpenAL context entry points: device, context and the context error state.
struct AlcApi
{
    LPALCOPENDEVICE alcOpenDevice = nullptr;
    LPALCCLOSEDEVICE alcCloseDevice = nullptr;
    LPALCCREATECONTEXT alcCreateContext = nullptr;
    LPALCMAKECONTEXTCURRENT alcMakeContextCurrent = nullptr;
    LPALCDESTROYCONTEXT alcDestroyContext = nullptr;
    LPALCGETERROR alcGetError = nullptr;
};

namespace OpenAlLibrary
{

// The OpenAL Soft library of this platform.
inline constexpr const char* DefaultFile = "libopenal.so.1";

// Opens the library and fills both tables; false, with both tables left empty, when the library
// cannot be opened or lacks any entry point. A library that loaded is never closed: OpenAL Soft's
// mixer threads run inside it for as long as a device is open, and devices are never closed.
bool Load(AlApi& al, AlcApi& alc, const char* file = DefaultFile);

} // namespace OpenAlLibrary

} // namespace Core::Sound
