#version 450 core

// The engine's one vertex layout.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal; // part of the layout; lighting derives normals from positions
layout(location = 2) in vec2 texCoord;

// Engine matrices arrive with their rows as columns, so the chain reads right to left.
uniform mat4 model;
uniform mat4 u_view;
uniform mat4 projection;

out vec3 vWorldPosition;
out vec2 vTexCoord;

void main()
{
    vec4 world = model * vec4(position, 1.0);
    vec4 view = u_view * world;
    vWorldPosition = world.xyz;
    vTexCoord = texCoord;
    gl_Position = projection * view;
}
