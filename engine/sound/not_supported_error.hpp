#pragma once

#include <stdexcept>

namespace Core::Sound
{

// A sound file in a form the device does not play.
class NotSupportedError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

} // namespace Core::Sound
