/*
 * Opens the OpenAL shared library at run time with dlopen and fills the AlApi and AlcApi tables by
 * name with dlsym. Load succeeds only when every name resolves; otherwise it clears both tables
 * and closes the library.
 */
#include "engine/sound/openal_api.hpp"

#include <dlfcn.h>

namespace Core::Sound::OpenAlLibrary
{

namespace
{

// Fills one slot; remembers in `complete` whether every slot so far was found.
template <typename Function> void Resolve(void* library, const char* name, Function& slot, bool& complete)
{
    // dlsym gives a void pointer, which is cast to the slot's function pointer type.
    slot = reinterpret_cast<Function>(::dlsym(library, name));
    // Once false, complete stays false, but every remaining slot is still looked up.
    complete = complete && slot != nullptr;
}

bool ResolveAll(void* library, AlApi& al, AlcApi& alc)
{
    bool complete = true;
    Resolve(library, "alGetError", al.alGetError, complete);
    Resolve(library, "alDistanceModel", al.alDistanceModel, complete);
    Resolve(library, "alGenBuffers", al.alGenBuffers, complete);
    Resolve(library, "alDeleteBuffers", al.alDeleteBuffers, complete);
    Resolve(library, "alBufferData", al.alBufferData, complete);
    Resolve(library, "alGenSources", al.alGenSources, complete);
    Resolve(library, "alSourcei", al.alSourcei, complete);
    Resolve(library, "alSourcef", al.alSourcef, complete);
    Resolve(library, "alSourcefv", al.alSourcefv, complete);
    Resolve(library, "alSourcePlay", al.alSourcePlay, complete);
    Resolve(library, "alSourceStop", al.alSourceStop, complete);
    Resolve(library, "alListenerfv", al.alListenerfv, complete);
    Resolve(library, "alcOpenDevice", alc.alcOpenDevice, complete);
    Resolve(library, "alcCloseDevice", alc.alcCloseDevice, complete);
    Resolve(library, "alcCreateContext", alc.alcCreateContext, complete);
    Resolve(library, "alcMakeContextCurrent", alc.alcMakeContextCurrent, complete);
    Resolve(library, "alcDestroyContext", alc.alcDestroyContext, complete);
    Resolve(library, "alcGetError", alc.alcGetError, complete);
    return complete;
}

} // namespace

bool Load(AlApi& al, AlcApi& alc, const char* file)
{
    // RTLD_NOW binds the library's own symbols at open, so unmet dependencies fail here.
    // RTLD_LOCAL keeps its symbols out of lookups for libraries loaded later.
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    if (!ResolveAll(library, al, alc))
    {
        // Cleared so the caller keeps no pointers into the closed library.
        al = {};
        alc = {};
        // Nothing of it has run yet, so this library may go again.
        ::dlclose(library);
        return false;
    }
    return true;
}

} // namespace Core::Sound::OpenAlLibrary
