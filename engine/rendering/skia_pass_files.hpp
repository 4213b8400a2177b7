#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Core::Rendering::Files
{

// What tells a file's versions apart without reading it. Its length and write time alone do not:
// a copy or restore that keeps both (cp -p, rsync -a, tar x) sets the time back. The change time
// cannot be set back, and a file put in its place is another inode.
struct FileState
{
    std::uintmax_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
    std::int64_t ChangedSeconds = 0;
    std::int64_t ChangedNanoseconds = 0;
    std::uintmax_t Inode = 0;

    bool operator==(const FileState&) const = default;
};

// None when nothing but a directory, or nothing at all, is at the path.
std::optional<FileState> StateOf(const std::string& path);

// The whole file, exactly as many bytes as the file system reports. Throws std::runtime_error
// when it cannot be opened or read to its end.
std::vector<std::uint8_t> ReadWhole(const std::string& path);

} // namespace Core::Rendering::Files
