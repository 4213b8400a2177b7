#version 450 core

// The engine's one vertex layout.
layout(location = 0) in vec3 position;
// Lighting derives the surface's normal from positions; a zero normal marks a surface the light
// does not reach, such as a painted sky, which shows its texture as it is.
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;

// Engine matrices arrive with their rows as columns, so the chain reads right to left.
uniform mat4 model;
uniform mat4 u_view;
uniform mat4 projection;

out vec3 vWorldPosition;
out vec2 vTexCoord;
// 1 where the light reaches the surface, 0 where it shows its painted colours.
out float vLit;

void main()
{
    vec4 world = model * vec4(position, 1.0);
    vec4 view = u_view * world;
    vWorldPosition = world.xyz;
    vTexCoord = texCoord;
    vLit = dot(normal, normal) > 0.25 ? 1.0 : 0.0;
    gl_Position = projection * view;
}
