#pragma once

namespace TestSupport
{

// A vertex shader for batches drawn with the engine's uniforms (model, u_view, projection) that
// hands the texture coordinate on to the fragment shader.
inline constexpr const char* BatchVertexShader = R"(#version 450 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 texCoord;
uniform mat4 model;
uniform mat4 u_view;
uniform mat4 projection;
out vec2 vTexCoord;
void main()
{
    vTexCoord = texCoord;
    gl_Position = projection * u_view * model * vec4(position, 1.0);
}
)";

} // namespace TestSupport
