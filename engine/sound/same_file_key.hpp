#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace Core::Sound
{

// "x.ogg", "./x.ogg", "a/../x.ogg" and the absolute path of any of them name one file and share
// this key: the absolute path, lexically normalised. Links are not followed.
inline std::string SameFileKey(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace Core::Sound
