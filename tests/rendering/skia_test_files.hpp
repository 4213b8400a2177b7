#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes straight-alpha RGBA pixels, width x height, as a PNG file.
void WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
