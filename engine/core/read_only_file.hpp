#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Core
{

// An open file descriptor for reading, closed however its user ends. Failures throw
// std::system_error with the system's error code.
class ReadOnlyFile
{
  public:
    explicit ReadOnlyFile(const std::string& path);
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // Up to `length` bytes; 0 at the end of the file.
    std::size_t ReadSome(std::byte* target, std::size_t length);
    // The file's current length.
    std::int64_t Length() const;

  private:
    std::string path_;
    int descriptor_;
};

// Whether something other than a directory exists at the path.
bool IsFile(const std::string& path);

} // namespace Core
