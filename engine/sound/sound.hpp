#pragma once

namespace Core::Sound
{

// A loaded sound.
class ISound
{
  public:
    virtual ~ISound() = default;
    virtual void Dispose() = 0;
};

} // namespace Core::Sound
