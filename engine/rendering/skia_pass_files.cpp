/*
 * Reads facts about a file by path. StateOf takes its stat record (size, write and change times to
 * the nanosecond, inode) without opening the file. ReadWhole opens the file, asks for its size and
 * reads exactly that many bytes.
 */
#include "engine/rendering/skia_pass_files.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace Core::Rendering::Files
{

std::optional<FileState> StateOf(const std::string& path)
{
    struct stat info
    {
    };
    // A failed stat (nothing there, or no permission) and a directory both give none; any other
    // kind of entry gets a state.
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    return FileState{static_cast<std::uintmax_t>(info.st_size),
                     info.st_mtim.tv_sec,
                     info.st_mtim.tv_nsec,
                     info.st_ctim.tv_sec,
                     info.st_ctim.tv_nsec,
                     info.st_ino};
}

std::vector<std::uint8_t> ReadWhole(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw std::runtime_error("Cannot open the file: " + path);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        throw std::runtime_error("Cannot read the size of the file: " + path);

    // The buffer is sized from the reported length before reading, so a read that falls short
    // throws rather than returning fewer bytes.
    std::vector<std::uint8_t> bytes(size);
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw std::runtime_error("Cannot read the whole file: " + path);
    return bytes;
}

} // namespace Core::Rendering::Files
