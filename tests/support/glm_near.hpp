#pragma once

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace TestSupport
{

// Component-wise closeness of vectors and matrices, printing both when they differ:
// EXPECT_TRUE(Near(actual, expected)).
template <glm::length_t Size>
testing::AssertionResult Near(const glm::vec<Size, float>& actual, const glm::vec<Size, float>& expected,
                              float tolerance = 1e-5f)
{
    for (glm::length_t i = 0; i < Size; ++i)
    {
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
        {
            std::ostringstream text;
            text << "component " << i << ": (";
            for (glm::length_t j = 0; j < Size; ++j)
                text << actual[j] << (j + 1 < Size ? ", " : ") instead of (");
            for (glm::length_t j = 0; j < Size; ++j)
                text << expected[j] << (j + 1 < Size ? ", " : ")");
            return testing::AssertionFailure() << text.str();
        }
    }
    return testing::AssertionSuccess();
}

// Compared row by row in the engine's convention (GLM column i is engine row i + 1).
inline testing::AssertionResult Near(const glm::mat4& actual, const glm::mat4& expected,
                                     float tolerance = 1e-5f)
{
    for (int row = 0; row < 4; ++row)
    {
        if (auto rowNear = Near(actual[row], expected[row], tolerance); !rowNear)
            return testing::AssertionFailure() << "row " << row + 1 << ", " << rowNear.message();
    }
    return testing::AssertionSuccess();
}

} // namespace TestSupport
