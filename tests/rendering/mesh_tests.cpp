/*
 * Tests a mesh that views vertex and index spans it does not copy, has its own Id for equality and
 * hashing, and releases the disposables listed in it when disposed.
 */
#include "engine/core/default_plane.hpp"
#include "engine/core/unmanaged_memory.hpp"
#include "engine/rendering/mesh.hpp"

#include <gtest/gtest.h>


using Core::Rendering::Mesh;
using Core::Rendering::Vertex;

namespace
{

// Appends its name to a shared log on each Dispose, so tests can see the order and count of
// releases.
class CountingDisposable : public Core::IDisposable
{
  public:
    CountingDisposable(std::vector<int>& log, int name) : log_(log), name_(name) {}
    void Dispose() override { log_.push_back(name_); }

  private:
    // Held by reference, so the log must outlive this object.
    std::vector<int>& log_;
    int name_;
};

} // namespace

TEST(Mesh, IdentityIsItsOwnNotItsViews)
{
    const std::array<Vertex, 1> vertices{};
    const std::array<std::uint32_t, 3> indices{0, 0, 0};
    Mesh first(vertices, indices);
    Mesh second(vertices, indices);
    EXPECT_TRUE(first.Equals(&first));
    // Meshes over the same spans still differ, because equality goes by Id and not by data.
    EXPECT_FALSE(first.Equals(&second));
    EXPECT_FALSE(first.Equals(nullptr));
    EXPECT_NE(first.Id, second.Id);
    EXPECT_EQ(first.Vertices.data(), vertices.data());
    EXPECT_EQ(first.Indices.data(), indices.data());
}

TEST(Mesh, HashIsTheHashOfItsId)
{
    Mesh mesh({}, {});
    EXPECT_EQ(mesh.GetHashCode(), mesh.Id.HashCode());
}

TEST(Mesh, StartsWithDefaultTransformAndNoOwnedObjects)
{
    Mesh mesh({}, {});
    EXPECT_TRUE(mesh.Vertices.empty());
    EXPECT_TRUE(mesh.Indices.empty());
    EXPECT_TRUE(mesh.Disposables.empty());
    EXPECT_EQ(mesh.Transform().Matrix, Core::Transform().Matrix);
}

TEST(Mesh, DisposeReleasesOwnedObjectsInOrderOnce)
{
    std::vector<int> log;
    Mesh mesh({}, {});
    mesh.Disposables.push_back(std::make_shared<CountingDisposable>(log, 1));
    mesh.Disposables.push_back(std::make_shared<CountingDisposable>(log, 2));
    mesh.Dispose();
    // Released in insertion order, and the list is then emptied, so the second Dispose releases
    // nothing.
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_TRUE(mesh.Disposables.empty());
    mesh.Dispose();
    EXPECT_EQ(log.size(), 2u);
}

TEST(Mesh, OwnedNativeBlocksAreFreedAndTheViewsStay)
{
    auto vertices = std::make_shared<Core::UnmanagedMemory<Vertex>>(4);
    auto indices = std::make_shared<Core::UnmanagedMemory<std::uint32_t>>(6);
    Mesh mesh(vertices->Span(), indices->Span());
    mesh.Disposables.push_back(vertices);
    mesh.Disposables.push_back(indices);
    mesh.Dispose();
    // Disposing frees the native blocks, while the mesh's spans keep their sizes.
    EXPECT_EQ(vertices->Pointer(), nullptr);
    EXPECT_EQ(indices->Pointer(), nullptr);
    EXPECT_EQ(mesh.Vertices.size(), 4u);
    EXPECT_EQ(mesh.Indices.size(), 6u);
}

TEST(Mesh, OverTheSharedQuadOwnsNothing)
{
    // Views shared constant data and lists no disposables, so Dispose leaves the data in place.
    Mesh mesh(Core::DefaultPlane::Vertices, Core::DefaultPlane::Indices);
    mesh.Dispose();
    EXPECT_EQ(mesh.Vertices.data(), Core::DefaultPlane::Vertices.data());
    EXPECT_EQ(Core::DefaultPlane::Vertices[2].Position, glm::vec3(1, 1, -0.99f));
}
