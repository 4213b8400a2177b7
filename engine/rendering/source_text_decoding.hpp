#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace Core::Rendering
{

// Decodes a text file's bytes into UTF-8. A byte-order mark at the start selects UTF-8, UTF-16 or
// UTF-32 in either byte order and is dropped; without one the bytes are UTF-8 already. Units that
// name no character (a lone surrogate, a value past U+10FFFF, a cut-off final unit) become U+FFFD.
std::string DecodeSourceText(std::span<const std::byte> bytes);

} // namespace Core::Rendering
