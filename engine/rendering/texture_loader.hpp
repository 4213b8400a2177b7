#pragma once

#include "engine/core/async/task.hpp"
#include "opengl_texture.hpp"

#include <memory>
#include <string>

namespace Core::Rendering
{

class Renderer;

// Turns one image file into a texture: read whole on the pool, decoded to 8-bit RGBA where the read
// completed, made into a GL_RGBA32F texture on the main thread in the renderer's next heartbeat.
// Keeps no cache: every load reads, decodes and creates anew.
class TextureLoader final
{
  public:
    explicit TextureLoader(std::string path) : Path(std::move(path)) {}

    // Relative to the working directory.
    const std::string Path;

    // Completes with a new texture of the renderer, owned by the caller, inside the renderer's
    // heartbeat; or with null, without involving the main thread, when the file is missing, empty
    // or too large (the file loader logs why) or cannot be decoded (an Error "STBLoader Path-...");
    // or with null in that heartbeat, after the same Error, when the image is wider or taller than
    // the renderer's textures can be.
    // A failed read faults the operation, and so does a texture OpenGL makes no storage for, with a
    // TextureStorageError naming the path. The image's top row is the texture's first row (t = 0).
    // The loader is read only before the first suspension, so it may go away while the load runs;
    // loads share nothing and may run at the same time.
    Async::Task<std::shared_ptr<OpenGlTexture>> Load(Renderer& renderer) const;
};

} // namespace Core::Rendering
