/*
 * Loads the OpenAL shared library at run time and looks up a fixed set of its entry points, so
 * tests can read back listener, source and buffer state and set a few values directly. The
 * constructor resolves every pointer before any method can be called, and throws if the library or
 * any symbol is absent, so each wrapper calls its pointer without checking it. The getters hand
 * OpenAL a local value to fill and return it. The setters pass OpenAL a pointer into the caller's
 * vector or array.
 */
#pragma once

#include "engine/sound/openal_headers.hpp"

#include <glm/glm.hpp>

#include <array>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

// OpenAL calls that only the tests make: reading back what the device sent, and setting a marker.
// Call them on the sound thread, as the device does.
class AlQueries
{
  public:
    AlQueries()
    {
        // RTLD_NOW binds every symbol of the library at load time, and RTLD_LOCAL keeps those
        // symbols out of the global namespace. The handle is used only for the lookups below.
        void* library = ::dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            throw std::runtime_error("OpenAL is not installed");
        Resolve(library, "alGetListenerfv", getListenerfv_);
        Resolve(library, "alListenerfv", listenerfv_);
        Resolve(library, "alGetSourcefv", getSourcefv_);
        Resolve(library, "alGetSourcef", getSourcef_);
        Resolve(library, "alGetSourcei", getSourcei_);
        Resolve(library, "alGetBufferi", getBufferi_);
        Resolve(library, "alIsBuffer", isBuffer_);
        Resolve(library, "alIsSource", isSource_);
        Resolve(library, "alSourcei", sourcei_);
        Resolve(library, "alSourcefv", sourcefv_);
        Resolve(library, "alGetError", getError_);
    }

    glm::vec3 ListenerVector(ALenum parameter) const
    {
        glm::vec3 value;
        // OpenAL writes three floats starting at this address, which relies on glm::vec3 storing
        // x, y and z contiguously.
        getListenerfv_(parameter, &value.x);
        return value;
    }
    std::array<float, 6> ListenerOrientation() const
    {
        // AL_ORIENTATION is six floats: the "at" vector followed by the "up" vector.
        std::array<float, 6> value{};
        getListenerfv_(AL_ORIENTATION, value.data());
        return value;
    }
    void SetListenerVector(ALenum parameter, const glm::vec3& value) const
    {
        listenerfv_(parameter, &value.x);
    }
    void SetListenerPosition(const glm::vec3& position) const { SetListenerVector(AL_POSITION, position); }
    void SetListenerOrientation(const std::array<float, 6>& orientation) const
    {
        listenerfv_(AL_ORIENTATION, orientation.data());
    }

    glm::vec3 SourceVector(ALuint source, ALenum parameter) const
    {
        glm::vec3 value;
        getSourcefv_(source, parameter, &value.x);
        return value;
    }
    float SourceFloat(ALuint source, ALenum parameter) const
    {
        float value = 0;
        getSourcef_(source, parameter, &value);
        return value;
    }
    ALint SourceInt(ALuint source, ALenum parameter) const
    {
        ALint value = 0;
        getSourcei_(source, parameter, &value);
        return value;
    }
    void SetSourceVector(ALuint source, ALenum parameter, const glm::vec3& value) const
    {
        sourcefv_(source, parameter, &value.x);
    }
    void SetSourceInt(ALuint source, ALenum parameter, ALint value) const
    {
        sourcei_(source, parameter, value);
    }
    ALint BufferInt(ALuint buffer, ALenum parameter) const
    {
        ALint value = 0;
        getBufferi_(buffer, parameter, &value);
        return value;
    }
    bool IsBuffer(ALuint buffer) const { return isBuffer_(buffer) == AL_TRUE; }
    bool IsSource(ALuint source) const { return isSource_(source) == AL_TRUE; }
    // alGetError returns the pending error and clears it, so a second call gives AL_NO_ERROR
    // unless another OpenAL call has failed in between.
    ALenum TakeError() const { return getError_(); }

  private:
    // Casts the untyped symbol address to the exact function pointer type of the member passed in.
    // A null result means the library exports no symbol of that name.
    template <typename Function> static void Resolve(void* library, const char* name, Function& slot)
    {
        slot = reinterpret_cast<Function>(::dlsym(library, name));
        if (slot == nullptr)
            throw std::runtime_error(std::string("OpenAL lacks ") + name);
    }

    LPALGETLISTENERFV getListenerfv_ = nullptr;
    LPALLISTENERFV listenerfv_ = nullptr;
    LPALGETSOURCEFV getSourcefv_ = nullptr;
    LPALGETSOURCEF getSourcef_ = nullptr;
    LPALGETSOURCEI getSourcei_ = nullptr;
    LPALGETBUFFERI getBufferi_ = nullptr;
    LPALISBUFFER isBuffer_ = nullptr;
    LPALISSOURCE isSource_ = nullptr;
    LPALSOURCEI sourcei_ = nullptr;
    LPALSOURCEFV sourcefv_ = nullptr;
    LPALGETERROR getError_ = nullptr;
};
