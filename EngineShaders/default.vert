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
// From the point toward the eye; any length.
out vec3 vTowardEye;
// 1 where the light reaches the surface, 0 where it shows its painted colours.
out float vLit;

// The eye's homogeneous world position: the one point that the projection sends to x = y = w = 0,
// (eye, 1) for a perspective view and (the view axis turned back, 0) for an orthographic one, up
// to a factor whose sign is chosen so that depth falls toward it. Mirrored views, any projection
// and any placement of the view's origin are covered alike.
vec4 EyePoint(mat4 toClip)
{
    mat4 rows = transpose(toClip);
    vec4 x = rows[0], y = rows[1], depth = rows[2], w = rows[3];
    // Orthogonal to the x, y and w rows: their four-dimensional cross product.
    vec4 eye = vec4(dot(x.yzw, cross(y.yzw, w.yzw)), -dot(x.xzw, cross(y.xzw, w.xzw)),
                    dot(x.xyw, cross(y.xyw, w.xyw)), -dot(x.xyz, cross(y.xyz, w.xyz)));
    return dot(depth, eye) > 0.0 ? -eye : eye;
}

void main()
{
    vec4 world = model * vec4(position, 1.0);
    vec4 view = u_view * world;
    vec4 eye = EyePoint(projection * u_view);
    vWorldPosition = world.xyz;
    vTexCoord = texCoord;
    vTowardEye = eye.xyz - eye.w * world.xyz;
    vLit = dot(normal, normal) > 0.25 ? 1.0 : 0.0;
    gl_Position = projection * view;
}
