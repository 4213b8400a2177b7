/*
 * Saves RGBA pixels as PNG files, failing the running test if writing fails.
 */
#include "skia_test_files.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>

void WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4), 0) << path;
}
