#pragma once

#include <filesystem>
#include <system_error>

namespace Core::Sound
{

// Anything at the path but a folder counts as a file; links are followed. Never throws.
inline bool FileExists(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace Core::Sound
