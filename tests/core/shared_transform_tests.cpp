/*
 * Tests that SharedTransform::Place stores a position and direction and rebuilds the matrix. Also
 * tests that Read, called on one thread while another thread keeps placing, always returns a whole
 * pose.
 */
#include "engine/core/shared_transform.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace SharedTransform = Core::SharedTransform;

TEST(SharedTransform, PlaceRebuildsTheMatrix)
{
    Core::Transform transform;
    SharedTransform::Place(transform, {1, 2, 3}, {1, 0, 0});
    const auto pose = SharedTransform::Read(transform);
    EXPECT_EQ(pose.Position, glm::vec3(1, 2, 3));
    EXPECT_EQ(pose.Direction, glm::vec3(1, 0, 0));
    EXPECT_EQ(transform.Matrix[3], glm::vec4(1, 2, 3, 1));
}

// The sound thread must never see the position of one write with the direction of another.
TEST(SharedTransform, AReaderNeverSeesAMixOfTwoWrites)
{
    Core::Transform transform;
    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                const float value = static_cast<float>(i);
                SharedTransform::Place(transform, {value, value, value}, {value + 1.0f, 0.0f, 0.0f});
            }
            done = true;
        });
    int mixes = 0;
    // The reader spins until the writer's atomic flag says all 20000 writes are done, so reads
    // overlap the writes the whole time.
    while (!done)
    {
        const auto pose = SharedTransform::Read(transform);
        // Every write keeps direction.x exactly one above position.x, so any other pair is a mix.
        // A pose with both at zero is let through, as the transform reads before the first Place
        // lands.
        if (pose.Direction.x != pose.Position.x + 1.0f && !(pose.Position.x == 0 && pose.Direction.x == 0))
            ++mixes;
    }
    writer.join();
    EXPECT_EQ(mixes, 0);
}
