#pragma once

#include "batch.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/disposable.hpp"

#include <memory>
#include <stdexcept>
#include <string>

namespace Core::Rendering
{

// A model the importer read but whose data cannot be drawn safely: a face without vertex indices,
// or one that refers to a vertex its mesh does not have. The text names the file.
class MalformedModelError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Turns one model file (any format the importer recognises from the content) into an unpushed
// batch of one mesh per imported mesh with vertices and faces. No OpenGL call: the caller gives the
// batch its shader and texture and pushes it on the render thread.
class MeshLoader final : public Core::IDisposable
{
  public:
    // Relative to the working directory or absolute; set before Load.
    std::string Path;

    // Completes with the batch, or with null when the file is missing, empty or too large (the file
    // loader logs why) or the importer rejects it (a Warning with the importer's text). A failed
    // read, or an exception while importing or copying (logged as an Error with the importer's
    // text), faults the operation; so does a MalformedModelError, logged as an Error with its own
    // text. Continues on the thread that completed the file read. The loader
    // is read only before the first suspension, so it may go away while the load runs; loads share
    // nothing and may run at the same time.
    Async::Task<std::shared_ptr<Batch>> Load();

    // Nothing to release.
    void Dispose() override {}
};

} // namespace Core::Rendering
