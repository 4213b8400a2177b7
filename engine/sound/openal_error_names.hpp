#pragma once

#include "engine/sound/openal_headers.hpp"

#include <string>

namespace Core::Sound
{

// Symbolic names of OpenAL's error codes, as the device logs them: "NoError" for 0, "InvalidName",
// "OutOfMemory" and so on; a code OpenAL does not define prints as its decimal number.
std::string AlErrorName(ALenum error);
std::string AlcErrorName(ALCenum error);

} // namespace Core::Sound
