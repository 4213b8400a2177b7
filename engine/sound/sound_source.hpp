#pragma once

#include "engine/core/transform.hpp"

namespace Core::Sound
{

// A playable source with a transform of its own.
class ISoundSource : public Core::ITransform
{
  public:
    virtual void Dispose() = 0;
};

} // namespace Core::Sound
