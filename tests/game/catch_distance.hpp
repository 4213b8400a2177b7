#pragma once

#include "game/states/fish_play_rules.hpp"

#include <glm/glm.hpp>

#include <cmath>

namespace TestSupport
{

// An offset whose single-precision squared length is exactly the catch distance 0.2f. No single
// float squares to it, so two axes share it.
inline glm::vec3 OffsetAtCatchDistance()
{
    namespace Rules = Game::Vendrask::FishPlayRules;
    for (float x = 0.4f; x > 0.3f; x = std::nextafter(x, 0.0f))
    {
        float y = std::sqrt(Rules::CatchDistanceSquared - x * x);
        for (int step = 0; step < 8; ++step, y = std::nextafter(y, 1.0f))
        {
            const glm::vec3 offset{x, std::nextafter(y, 0.0f), 0.0f};
            if (Rules::SquaredDistance(offset, glm::vec3(0.0f)) == Rules::CatchDistanceSquared)
                return offset;
        }
    }
    return glm::vec3(1.0f);
}

} // namespace TestSupport
