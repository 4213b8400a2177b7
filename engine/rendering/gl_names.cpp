/*
 * Map OpenGL enumerants to readable names for log lines; each function falls back to the decimal
 * number for a value it does not list, so no input fails.
 */
#include "gl_names.hpp"

#include <glad/gl.h>

namespace Core::Rendering
{

// Takes the unsigned code as glGetError returns it.
std::string ErrorName(std::uint32_t error)
{
    switch (error)
    {
    case GL_NO_ERROR:
        return "NoError";
    case GL_INVALID_ENUM:
        return "InvalidEnum";
    case GL_INVALID_VALUE:
        return "InvalidValue";
    case GL_INVALID_OPERATION:
        return "InvalidOperation";
    case GL_STACK_OVERFLOW:
        return "StackOverflow";
    case GL_STACK_UNDERFLOW:
        return "StackUnderflow";
    case GL_OUT_OF_MEMORY:
        return "OutOfMemory";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "InvalidFramebufferOperation";
    case GL_CONTEXT_LOST:
        return "ContextLost";
    default:
        return std::to_string(error);
    }
}

// Signed like DefaultShaderStage::Type, so a stage's type passes in without a cast.
std::string ShaderTypeName(std::int32_t type)
{
    switch (type)
    {
    case GL_VERTEX_SHADER:
        return "VertexShader";
    case GL_FRAGMENT_SHADER:
        return "FragmentShader";
    case GL_GEOMETRY_SHADER:
        return "GeometryShader";
    case GL_TESS_CONTROL_SHADER:
        return "TessControlShader";
    case GL_TESS_EVALUATION_SHADER:
        return "TessEvaluationShader";
    case GL_COMPUTE_SHADER:
        return "ComputeShader";
    default:
        return std::to_string(type);
    }
}

std::string AttachmentName(std::uint32_t attachment)
{
    // The 32 colour attachments are consecutive values, so the offset is the index:
    // GL_COLOR_ATTACHMENT3 gives ColorAttachment3.
    if (attachment >= GL_COLOR_ATTACHMENT0 && attachment <= GL_COLOR_ATTACHMENT31)
        return "ColorAttachment" + std::to_string(attachment - GL_COLOR_ATTACHMENT0);
    // Reached only outside the colour range, which none of these values fall in.
    switch (attachment)
    {
    case GL_DEPTH_ATTACHMENT:
        return "DepthAttachment";
    case GL_STENCIL_ATTACHMENT:
        return "StencilAttachment";
    case GL_DEPTH_STENCIL_ATTACHMENT:
        return "DepthStencilAttachment";
    default:
        return std::to_string(attachment);
    }
}

} // namespace Core::Rendering
