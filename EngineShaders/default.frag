#version 450 core

in vec3 vWorldPosition;
in vec2 vTexCoord;
in vec3 vTowardEye;
in float vLit;

// The light's view-projection; its depth row also tells where the light is.
uniform mat4 light;
uniform int shadowsEnabled;
// Fixed units: the shadow map is bound while another program is current, so its sampler value
// never reaches this program.
layout(binding = 0) uniform sampler2D shadowMap;
layout(binding = 1) uniform sampler2D uv1;

layout(location = 0) out vec4 fragColor;

// Points toward the light the game aims; used when no light matrix was uploaded.
const vec3 FallbackToLight = normalize(vec3(-0.4, -0.1, 1.0));
// Warm sunlight over a cool sky light: an upward face in full sun stays just below white.
const vec3 SunColor = vec3(1.0, 0.96, 0.88) * 0.72;
const vec3 SkyAmbient = vec3(0.24, 0.29, 0.34);
const vec3 GroundAmbient = vec3(0.12, 0.11, 0.10);

vec3 DirectionToLight()
{
    // Depth in the light's orthographic view grows away from the light: the direction to the
    // light is minus the gradient of its depth over world space.
    vec3 depthGradient = vec3(light[0][2], light[1][2], light[2][2]);
    float length2 = dot(depthGradient, depthGradient);
    return length2 > 1e-12 ? -depthGradient * inversesqrt(length2) : FallbackToLight;
}

// Batches bake a mesh's placement into its positions but not into its normals, and the placements
// the engine builds are mirror images, so vertex normals can point the wrong way. The surface's
// own normal comes from the baked positions instead, turned to the side the eye is on: a visible
// face is seen from its front. Where neighbouring pixels give no usable derivative (a face seen
// edge-on, or positions too far out to differ between pixels), the face is taken as facing the eye.
vec3 SurfaceNormal()
{
    vec3 across = cross(dFdx(vWorldPosition), dFdy(vWorldPosition));
    float length2 = dot(across, across);
    if (length2 == 0.0)
        return normalize(vTowardEye);
    vec3 n = across * inversesqrt(length2);
    return dot(n, vTowardEye) < 0.0 ? -n : n;
}

// Weights of a 2 x 2 quarter in the order a gather returns its texels: (left, upper),
// (right, upper), (right, lower), (left, lower), the lower row being the one nearer t = 0.
// `column` weighs left and right, `row` lower and upper.
vec4 QuarterWeights(vec2 column, vec2 row)
{
    return vec4(column.x * row.y, column.y * row.y, column.y * row.x, column.x * row.x);
}

// 1 for each texel of the 2 x 2 quarter whose shared corner is `corner` that the light reaches at
// `depth`; outside the map the border's depth 1 counts as lit.
vec4 Passes(float depth, vec2 corner)
{
    return vec4(lessThanEqual(vec4(depth), textureGather(shadowMap, corner, 0)));
}

// Fraction of light reaching the point: 3 x 3 percentage-closer filtering with bilinear weights,
// done here because the depth texture has no compare mode.
float Sunlit(vec3 n, vec3 toLight)
{
    vec4 clip = light * vec4(vWorldPosition, 1.0);
    vec3 ndc = clip.xyz / clip.w;
    vec2 uv = ndc.xy * 0.5 + 0.5;
    // A [0, 1] depth projection under the default depth range stores 0.5 * z + 0.5.
    float depth = ndc.z * 0.5 + 0.5;
    if (depth >= 1.0 || any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return 1.0;

    float slope = 1.0 - clamp(dot(n, toLight), 0.0, 1.0);
    float biased = depth - (0.0003 + 0.0015 * slope);

    vec2 size = vec2(textureSize(shadowMap, 0));
    vec2 texel = uv * size - 0.5;
    vec2 cell = floor(texel);
    vec2 f = texel - cell;
    // Nine bilinear taps one texel apart cover a 4 x 4 block with these weights per axis, gathered
    // as four 2 x 2 quarters.
    vec2 left = vec2(1.0 - f.x, 1.0), right = vec2(1.0, f.x);
    vec2 low = vec2(1.0 - f.y, 1.0), high = vec2(1.0, f.y);
    vec2 corner = cell / size;
    vec2 step = 2.0 / size;
    float lit = 0.0;
    lit += dot(QuarterWeights(left, low), Passes(biased, corner));
    lit += dot(QuarterWeights(right, low), Passes(biased, corner + vec2(step.x, 0.0)));
    lit += dot(QuarterWeights(left, high), Passes(biased, corner + vec2(0.0, step.y)));
    lit += dot(QuarterWeights(right, high), Passes(biased, corner + step));
    return lit / 9.0;
}

void main()
{
    vec4 albedo = texture(uv1, vTexCoord);
    vec3 n = SurfaceNormal();
    vec3 toLight = DirectionToLight();

    float diffuse = max(dot(n, toLight), 0.0);
    if (shadowsEnabled == 1 && diffuse > 0.0)
        diffuse *= Sunlit(n, toLight);

    // The world's up axis is Z: faces looking up catch the sky, faces looking down the ground.
    vec3 ambient = mix(GroundAmbient, SkyAmbient, n.z * 0.5 + 0.5);
    vec3 lighting = mix(vec3(1.0), ambient + SunColor * diffuse, vLit);
    fragColor = vec4(albedo.rgb * lighting, albedo.a);
}
