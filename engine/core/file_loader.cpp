#include "file_loader.hpp"

#include "async/thread_pool.hpp"
#include "logging/logger.hpp"
#include "read_only_file.hpp"

#include <cstdint>
#include <ios>
#include <limits>
#include <sys/stat.h>

namespace Core
{

namespace
{

// Exactly `length` bytes into `target`: one request for the whole file, which the system may hand
// over in several pieces.
void ReadExactly(ReadOnlyFile& file, std::byte* target, std::size_t length, const std::string& path)
{
    std::size_t done = 0;
    while (done < length)
    {
        const std::size_t count = file.ReadSome(target + done, length - done);
        if (count == 0)
            throw std::ios_base::failure("File at " + path + " ended after " + std::to_string(done) + " of " +
                                         std::to_string(length) + " bytes");
        done += count;
    }
}

} // namespace

Async::Task<std::pair<bool, FileLoader::Block>> FileLoader::Load()
{
    // A directory is not a file.
    struct stat info
    {
    };
    if (::stat(Path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
    {
        Logging::Logger::Log<Logging::Error>("No file at path " + Path);
        co_return std::pair<bool, Block>(Loaded, nullptr);
    }

    const std::int64_t length = info.st_size;
    if (length == 0)
    {
        Logging::Logger::Log<Logging::Error>("File at " + Path + " is empty");
        co_return std::pair<bool, Block>(Loaded, nullptr);
    }
    if (length > std::numeric_limits<std::int32_t>::max())
    {
        Logging::Logger::Log<Logging::Error>("File at " + Path + " exceeded 4GiB file limit for load");
        co_return std::pair<bool, Block>(Loaded, nullptr);
    }

    ReadOnlyFile file(Path);
    // A block of an earlier load stays with whoever still holds it.
    Memory = std::make_shared<UnmanagedMemory<std::byte>>(static_cast<std::uint32_t>(length));
    const Block block = Memory;

    co_await Async::ResumeOnPool();
    ReadExactly(file, block->Pointer(), static_cast<std::size_t>(length), Path);
    if (file.Length() >= length)
        Loaded = true;
    co_return std::pair<bool, Block>(Loaded, block);
}

void FileLoader::Dispose()
{
    if (Memory)
        Memory->Dispose();
}

} // namespace Core
