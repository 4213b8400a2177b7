#pragma once

#include "engine/core/silk_window.hpp"

#include <chrono>
#include <functional>

namespace TestSupport
{

// One iteration of the window loop: poll events, then render.
void RunFrame(Core::SilkWindow& window);

// Polls events (no render) until the condition holds; false when it did not within the time.
bool PollUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds patience = std::chrono::seconds(5));

} // namespace TestSupport
