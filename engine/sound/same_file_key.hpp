#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace Core::Sound
{

// One key for every spelling of one file: "x.ogg", "./x.ogg", "a/../x.ogg" and the absolute path
// of any of them share it. The links of the part of the path that exists are followed, as opening
// the file would follow them, so "link/../x.ogg" names the file beside the link's target; the rest
// of a path that does not exist yet is folded lexically.
inline std::string SameFileKey(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : resolved.string();
}

// The key of a file that is written by being replaced: a link in its place is replaced too, not
// written through, so only the folder's links are followed.
inline std::string ReplacedFileKey(const std::string& path)
{
    const std::filesystem::path written(path);
    const std::filesystem::path folder = written.has_parent_path() ? written.parent_path() : ".";
    return (std::filesystem::path(SameFileKey(folder.string())) / written.filename()).string();
}

} // namespace Core::Sound
