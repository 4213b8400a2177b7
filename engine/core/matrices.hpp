#pragma once

// The engine writes matrices in row-vector convention (p · M, translation in the fourth row).
// A glm::mat4 G holds engine matrix M as G[i][j] == M(i+1)(j+1): GLM's column index is the
// engine's row index, so G's memory is the row-first order that the shaders receive untransposed.

#include <glm/glm.hpp>

namespace Core::Matrices
{

// Builds the engine matrix whose rows are the given four vectors.
inline glm::mat4 FromRows(const glm::vec4& row1, const glm::vec4& row2, const glm::vec4& row3,
                          const glm::vec4& row4)
{
    return glm::mat4(row1, row2, row3, row4);
}

// Entry M(row, column), both counted from 1 as the engine names them.
inline float Entry(const glm::mat4& m, int row, int column)
{
    return m[row - 1][column - 1];
}

inline glm::vec4 Row(const glm::mat4& m, int row)
{
    return m[row - 1];
}

// The chain A · B: A applies first.
inline glm::mat4 Chain(const glm::mat4& first, const glm::mat4& second)
{
    return second * first;
}

inline glm::mat4 Chain(const glm::mat4& first, const glm::mat4& second, const glm::mat4& third)
{
    return third * second * first;
}

// The row vector (p, 1) · M.
inline glm::vec4 TransformPoint(const glm::mat4& m, const glm::vec3& p)
{
    return m * glm::vec4(p, 1.0f);
}

inline glm::vec4 TransformRow(const glm::mat4& m, const glm::vec4& row)
{
    return m * row;
}

inline glm::mat4 Translation(const glm::vec3& offset)
{
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(offset, 1.0f);
    return m;
}

inline glm::mat4 Scaling(const glm::vec3& scale)
{
    glm::mat4 m(1.0f);
    m[0][0] = scale.x;
    m[1][1] = scale.y;
    m[2][2] = scale.z;
    return m;
}

} // namespace Core::Matrices
