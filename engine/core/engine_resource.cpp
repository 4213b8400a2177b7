#include "engine_resource.hpp"

#include <cstring>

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
    std::uint32_t hash = 0;
    for (int word = 0; word < 4; ++word)
    {
        std::uint32_t value;
        std::memcpy(&value, Id.Bytes.data() + 4 * word, sizeof value);
        hash ^= value;
    }
    return static_cast<std::int32_t>(hash);
}

void EngineResource::Dispose()
{
    std::uint8_t expected = 0;
    if (!disposed_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    CalledDispose.Raise(*this);
    Disposing();
}

} // namespace Core
