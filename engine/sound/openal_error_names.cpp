/*
 * Turns OpenAL and ALC error codes into short names for messages. A code outside the listed set
 * comes back as its decimal number.
 */
#include "engine/sound/openal_error_names.hpp"

namespace Core::Sound
{

std::string AlErrorName(ALenum error)
{
    switch (error)
    {
    case AL_NO_ERROR:
        return "NoError";
    case AL_INVALID_NAME:
        return "InvalidName";
    case AL_INVALID_ENUM:
        return "InvalidEnum";
    case AL_INVALID_VALUE:
        return "InvalidValue";
    case AL_INVALID_OPERATION:
        return "InvalidOperation";
    case AL_OUT_OF_MEMORY:
        return "OutOfMemory";
    default:
        // Unknown codes still show up in the text, as a number.
        return std::to_string(error);
    }
}

std::string AlcErrorName(ALCenum error)
{
    switch (error)
    {
    case ALC_NO_ERROR:
        return "NoError";
    case ALC_INVALID_DEVICE:
        return "InvalidDevice";
    case ALC_INVALID_CONTEXT:
        return "InvalidContext";
    case ALC_INVALID_ENUM:
        return "InvalidEnum";
    case ALC_INVALID_VALUE:
        return "InvalidValue";
    case ALC_OUT_OF_MEMORY:
        return "OutOfMemory";
    default:
        return std::to_string(error);
    }
}

} // namespace Core::Sound
