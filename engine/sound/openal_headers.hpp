#pragma once

// OpenAL's declarations without its prototypes: the library is opened at run time, so only the
// types, constants and function-pointer types are wanted from the headers.
#ifndef AL_NO_PROTOTYPES
#define AL_NO_PROTOTYPES
#endif
#ifndef ALC_NO_PROTOTYPES
#define ALC_NO_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>
