/*
 * Checks Transform::RecaulculateTransform against hand-worked matrices for chosen positions,
 * scales and directions. Also checks the branch taken when the direction is nearly straight up and
 * that a zero direction still yields a finite matrix. Covers the MathEx and Matrices helpers those
 * matrices rest on: the truth of a two-vector, the Y/Z swap and the order Chain applies its
 * matrices in.
 */
#include "engine/core/math_ex.hpp"
#include "engine/core/matrices.hpp"
#include "engine/core/transform.hpp"

#include <gtest/gtest.h>

#include <cmath>

using Core::Transform;
using Core::Matrices::FromRows;

namespace
{

// Compares all sixteen entries within 1e-6 through Matrices::Entry, whose row and column count
// from 1, and names a failing entry as M followed by its row and column.
void ExpectMatrixNear(const glm::mat4& actual, const glm::mat4& expected)
{
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column)
            EXPECT_NEAR(Core::Matrices::Entry(actual, row, column),
                        Core::Matrices::Entry(expected, row, column), 1e-6f)
                << "M" << row << column;
}

// One case: the pose written into a fresh Transform before recalculating, and the matrix that must
// come out.
struct TransformExample
{
    const char* name;
    glm::vec3 position;
    glm::vec3 scale;
    glm::vec3 direction;
    glm::mat4 expected;
};

} // namespace

TEST(Transform, WorkedExamples)
{
    // In the scaled case each coordinate of the position is multiplied by its scale, (10·2, 20·3,
    // 30·4) = (20, 60, 120), so translation comes before scale; facing +Y also negates X, hence
    // -2.
    const TransformExample examples[] = {
        {"facing +Y",
         {0, 0, 0},
         {1, 1, 1},
         {0, 1, 0},
         FromRows({-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1})},
        {"facing +X",
         {0, 0, 0},
         {1, 1, 1},
         {1, 0, 0},
         FromRows({0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1})},
        {"facing up", {0, 0, 0}, {1, 1, 1}, {0, 0, 1}, Core::MathEx::OrientationOutEngine()},
        {"facing down",
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, -1},
         FromRows({-1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1})},
        {"scale applies after translation",
         {10, 20, 30},
         {2, 3, 4},
         {0, 1, 0},
         FromRows({-2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {20, 60, 120, 1})},
        {"direction length does not matter",
         {0, 0, 0},
         {1, 1, 1},
         {0, 5, 0},
         FromRows({-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1})},
    };
    for (const auto& example : examples)
    {
        SCOPED_TRACE(example.name);
        Transform transform;
        transform.Position = example.position;
        transform.Scale = example.scale;
        transform.Direction = example.direction;
        transform.RecaulculateTransform();
        ExpectMatrixNear(transform.Matrix, example.expected);
        // Recalculating leaves Direction as given, so (0, 5, 0) stays unnormalised even though the
        // matrix is the same as for (0, 1, 0).
        EXPECT_EQ(transform.Direction, example.direction);
    }
}

TEST(Transform, ConstructionGivesTheFacingYMatrix)
{
    Transform transform;
    ExpectMatrixNear(transform.Matrix, FromRows({-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}));
}

TEST(Transform, CosineOfExactly0999TakesTheGeneralBranch)
{
    Transform transform;
    const float z = 0.999f;
    transform.Direction = {0.0f, std::sqrt(1.0f - z * z), z};
    // Guards that the normalised z really equals 0.999 in float, so the result tells which side of
    // the threshold equality falls on.
    ASSERT_EQ(transform.Direction.z / glm::length(transform.Direction), 0.999f);
    transform.RecaulculateTransform();
    // The general branch takes the side axis from up × forward: (-1, 0, 0) here, not the fixed (1, 0, 0).
    EXPECT_NEAR(Core::Matrices::Entry(transform.Matrix, 1, 1), -1.0f, 1e-6f);
}

TEST(Transform, ZeroDirectionGivesAFiniteMatrix)
{
    Transform transform;
    transform.Direction = {0, 0, 0};
    transform.RecaulculateTransform();
    // glm stores columns first, so Matrix[column][row] walks all sixteen entries.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(std::isfinite(transform.Matrix[column][row]));
}

TEST(MathEx, TruthOfATwoVector)
{
    EXPECT_FALSE(Core::MathEx::op_True({0.0f, 0.0f}));
    EXPECT_TRUE(Core::MathEx::op_True({1e-3f, 0.0f}));
    EXPECT_FALSE(Core::MathEx::op_True({1e-30f, 0.0f})) << "the square underflows to zero";
}

TEST(MathEx, OrientationOutEngineSwapsYAndZ)
{
    const glm::vec4 swapped =
        Core::Matrices::TransformRow(Core::MathEx::OrientationOutEngine(), {1, 2, 3, 1});
    EXPECT_EQ(swapped, glm::vec4(1, 3, 2, 1));
}

TEST(Matrices, ChainAppliesTheFirstMatrixFirst)
{
    using namespace Core::Matrices;
    // (1, 1, 1) is first moved to (2, 1, 1), then doubled to (4, 2, 2): Chain(A, B) applies A
    // before B.
    const glm::mat4 moveThenScale = Chain(Translation({1, 0, 0}), Scaling({2, 2, 2}));
    EXPECT_EQ(TransformPoint(moveThenScale, {1, 1, 1}), glm::vec4(4, 2, 2, 1));
    // Row 4, column 2 holds the y translation, since points are row vectors and the translation
    // sits in the bottom row.
    EXPECT_EQ(Entry(Translation({5, 6, 7}), 4, 2), 6.0f);
}
