/*
 * Wraps a POSIX descriptor opened read-only and close-on-exec, reads it in pieces and measures it
 * through fstat. Each failure becomes a std::system_error carrying errno and the file's path.
 */
#include "read_only_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Core
{

ReadOnlyFile::ReadOnlyFile(const std::string& path)
    : path_(path), descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    // A throwing constructor never reaches the destructor, so a failed open is never passed to
    // close.
    if (descriptor_ < 0)
        throw std::system_error(errno, std::generic_category(), "Cannot open " + path_);
}

ReadOnlyFile::~ReadOnlyFile()
{
    ::close(descriptor_);
}

std::size_t ReadOnlyFile::ReadSome(std::byte* target, std::size_t length)
{
    // Loops only when a signal interrupts the read (EINTR); a short count is returned as it is,
    // and any other failure throws.
    for (;;)
    {
        const ssize_t count = ::read(descriptor_, target, length);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "Cannot read " + path_);
    }
}

std::int64_t ReadOnlyFile::Length() const
{
    struct stat info
    {
    };
    if (::fstat(descriptor_, &info) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot measure " + path_);
    return info.st_size;
}

bool IsFile(const std::string& path)
{
    struct stat info
    {
    };
    // A failed stat, for a missing or unreachable path, gives false instead of throwing; stat
    // follows symbolic links.
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace Core
