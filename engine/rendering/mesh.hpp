#pragma once

#include "engine/core/disposable.hpp"
#include "engine/core/guid.hpp"
#include "engine/core/transform.hpp"
#include "vertex.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Core::Rendering
{

// One piece of indexed geometry on the CPU side. The views point at memory the mesh need not own;
// what it owns sits in Disposables. Nothing writes through the views: uploads transform a copy.
class Mesh final : public Core::ITransform, public Core::IDisposable
{
  public:
    Mesh(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::span<const Vertex> Vertices;
    std::span<const std::uint32_t> Indices;
    const Core::Guid Id;
    // Released by Dispose, in the order they were added.
    std::vector<std::shared_ptr<Core::IDisposable>> Disposables;

    // The placement inside the batch that uploads the mesh.
    Core::Transform& Transform() override { return transform_; }

    bool Equals(const Mesh* other) const { return other != nullptr && other->Id == Id; }
    std::int32_t GetHashCode() const;

    void Dispose() override;

  private:
    Core::Transform transform_;
};

} // namespace Core::Rendering
