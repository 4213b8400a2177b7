#include "mesh.hpp"

namespace Core::Rendering
{

Mesh::Mesh(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices)
    : Vertices(vertices), Indices(indices), Id(Core::Guid::NewVersion7())
{
}

std::int32_t Mesh::GetHashCode() const
{
    // The same hash as an engine resource's.
    return Id.HashCode();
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
