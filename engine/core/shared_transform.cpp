/*
 * Place is built on Write, so its matrix rebuild holds the same lock that Read takes for its copy.
 */
#include "shared_transform.hpp"

namespace Core::SharedTransform
{

std::mutex& Lock()
{
    // Built once, on first use and thread-safely, so every caller gets this same mutex.
    static std::mutex lock;
    return lock;
}

void Place(Core::Transform& transform, const glm::vec3& position, const glm::vec3& direction)
{
    Write(transform,
          [&](Core::Transform& t)
          {
              t.Position = position;
              t.Direction = direction;
          });
}

Pose Read(const Core::Transform& transform)
{
    std::lock_guard guard(Lock());
    return Pose{transform.Position, transform.Direction};
}

} // namespace Core::SharedTransform
