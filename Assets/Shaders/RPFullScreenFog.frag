#version 450 core

// Drawn into the lit target while sampling it: each fragment reads only the texel it writes.
layout(binding = 0) uniform sampler2D sceneTex;
layout(binding = 1) uniform sampler2D depthTex;

layout(location = 0) out vec4 fragColor;

// The game camera's projection during play: near 0.1, far 1000, depth mapped to [0, 1].
const float Near = 0.1;
const float Far = 1000.0;
// Water swallows red first, then green; what is left fades into a cool blue haze.
const vec3 Absorption = vec3(0.07, 0.03, 0.018);
const vec3 Haze = vec3(0.05, 0.19, 0.29);
const float HazeDensity = 0.055;

float ViewDistance(float windowDepth)
{
    // The default depth range stores 0.5 * z + 0.5, so visible depths lie in [0.5, 1].
    float z = clamp(windowDepth * 2.0 - 1.0, 0.0, 1.0);
    return Near * Far / (Far - z * (Far - Near));
}

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 scene = texelFetch(sceneTex, texel, 0).rgb;
    float distance = ViewDistance(texelFetch(depthTex, texel, 0).r);

    vec3 absorbed = scene * exp(-Absorption * distance);
    float hazeAmount = 1.0 - exp(-(distance * HazeDensity) * (distance * HazeDensity));
    fragColor = vec4(mix(absorbed, Haze, hazeAmount), 1.0);
}
