#pragma once

#include "event.hpp"
#include "guid.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace Core
{

// Base of every engine object with an identity or a device object. Disposal tells subscribers
// first, then releases; it happens once, and a resource that is never disposed releases nothing.
class EngineResource
{
  public:
    EngineResource();
    EngineResource(const EngineResource&) = delete;
    EngineResource& operator=(const EngineResource&) = delete;
    virtual ~EngineResource() = default;

    Event<EngineResource&> CalledDispose;
    const Guid Id;

    virtual std::string ToString() const;
    // Equality by identity, with any resource or with none.
    bool Equals(const EngineResource* other) const;
    virtual std::int32_t GetHashCode() const;

    void Dispose();
    bool IsDisposed() const { return disposed_.load(std::memory_order_acquire) != 0; }

  protected:
    virtual void Disposing() {}

  private:
    std::atomic<std::uint8_t> disposed_{0};
};

inline bool operator==(const EngineResource& left, const EngineResource& right)
{
    return left.Equals(&right);
}

} // namespace Core

template <> struct std::hash<Core::EngineResource>
{
    std::size_t operator()(const Core::EngineResource& resource) const noexcept
    {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(resource.GetHashCode()));
    }
};
