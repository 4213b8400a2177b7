#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace Core::Sound
{

// A file that must exist does not; the message is the caller's, the file is kept for handlers.
class FileNotFoundError : public std::runtime_error
{
  public:
    FileNotFoundError(const std::string& message, std::string fileName)
        : std::runtime_error(message), fileName_(std::move(fileName))
    {
    }

    const std::string& FileName() const { return fileName_; }

  private:
    std::string fileName_;
};

} // namespace Core::Sound
