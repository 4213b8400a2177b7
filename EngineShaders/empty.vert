#version 450 core

// Passes the quad through; full-screen passes draw with identity matrices.
layout(location = 0) in vec3 position;

uniform mat4 model;
uniform mat4 u_view;
uniform mat4 projection;

void main()
{
    gl_Position = projection * u_view * model * vec4(position, 1.0);
}
