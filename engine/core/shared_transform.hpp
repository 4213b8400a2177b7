#pragma once

#include "transform.hpp"

#include <glm/glm.hpp>
#include <mutex>

namespace Core
{

// Transforms that the main thread and the sound thread both touch (the listener's, those of objects
// a sound source follows, and every sound source's own) go through these two calls, which share one
// process-wide lock. A writer changes position and direction together with the matrix rebuild as one
// step; a reader copies position and direction as one step, so no reader sees half of a write.
// The lock covers only the copy or the change itself: never an OpenAL call, a wait or a heartbeat.
namespace SharedTransform
{

struct Pose
{
    glm::vec3 Position;
    glm::vec3 Direction;
};

std::mutex& Lock();

// Runs change(transform) and then rebuilds the matrix, under the lock.
template <typename Change> void Write(Core::Transform& transform, Change&& change)
{
    std::lock_guard guard(Lock());
    change(transform);
    transform.RecaulculateTransform();
}

// Sets position and direction and rebuilds the matrix, under the lock.
void Place(Core::Transform& transform, const glm::vec3& position, const glm::vec3& direction);

Pose Read(const Core::Transform& transform);

} // namespace SharedTransform

} // namespace Core
