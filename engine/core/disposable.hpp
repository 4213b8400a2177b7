#pragma once

namespace Core
{

// Plain objects that hold something native and release it on request (not engine resources).
class IDisposable
{
  public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace Core
