#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Core::Rendering::Files
{

// The whole file, exactly as many bytes as the file system reports. Throws std::runtime_error
// when it cannot be opened or read to its end.
std::vector<std::uint8_t> ReadWhole(const std::string& path);

} // namespace Core::Rendering::Files
