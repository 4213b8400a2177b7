#pragma once

#include "async/task.hpp"
#include "disposable.hpp"
#include "unmanaged_memory.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace Core
{

// Reads one whole file into a native block. A plain disposable object, used by one load at a time;
// it must outlive the load it runs.
class FileLoader final : public IDisposable
{
  public:
    using Block = std::shared_ptr<UnmanagedMemory<std::byte>>;

    // Set by the creator before Load.
    std::string Path;
    // The block of the latest Load that got as far as allocating one.
    Block Memory;
    // Whether a Load has read the whole file.
    bool Loaded = false;

    // Completes with (Loaded, the block): (Loaded, none) after logging a missing file or a refused
    // length. An existing file that cannot be opened or ends early fails the operation with its I/O
    // error (std::system_error). The read, and so the completion, happens on a pool thread.
    Async::Task<std::pair<bool, Block>> Load();

    // Frees the block; nothing else.
    void Dispose() override;
};

} // namespace Core
