#version 450 core

in vec2 vTexCoord;

layout(binding = 0) uniform sampler2D fbo;

layout(location = 0) out vec4 fragColor;

// The interface is premultiplied: composited with ONE, ONE_MINUS_SRC_ALPHA it lays over the scene
// weighted by its own alpha.
void main()
{
    fragColor = texture(fbo, vTexCoord);
}
