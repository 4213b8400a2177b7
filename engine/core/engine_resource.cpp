/*
 * Each resource's identity is a Guid made at construction, and ToString, Equals and the hash all
 * derive from it.
 */
#include "engine_resource.hpp"

namespace Core
{

EngineResource::EngineResource() : Id(Guid::NewVersion7()) {}

std::string EngineResource::ToString() const
{
    return Id.ToString();
}

bool EngineResource::Equals(const EngineResource* other) const
{
    return other != nullptr && other->Id == Id;
}

std::int32_t EngineResource::GetHashCode() const
{
    return Id.HashCode();
}

void EngineResource::Dispose()
{
    std::uint8_t expected = 0;
    // Only the first call swaps 0 for 1; later or racing calls return without raising or
    // releasing.
    if (!disposed_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    CalledDispose.Raise(*this);
    Disposing();
}

} // namespace Core
