#include "mesh.hpp"

#include <cstring>

namespace Core::Rendering
{

Mesh::Mesh(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices)
    : Vertices(vertices), Indices(indices), Id(Core::Guid::NewVersion7())
{
}

std::int32_t Mesh::GetHashCode() const
{
    // The same hash as an engine resource's: the four words of the identity combined.
    std::uint32_t hash = 0;
    for (int word = 0; word < 4; ++word)
    {
        std::uint32_t value;
        std::memcpy(&value, Id.Bytes.data() + 4 * word, sizeof value);
        hash ^= value;
    }
    return static_cast<std::int32_t>(hash);
}

void Mesh::Dispose()
{
    // Take the list first: a second call finds it empty and disposes nothing.
    std::vector<std::shared_ptr<Core::IDisposable>> owned;
    owned.swap(Disposables);
    for (const auto& disposable : owned)
        disposable->Dispose();
}

} // namespace Core::Rendering
