#pragma once

namespace Game::Entry
{

// Sets the engine up, runs the window loop and answers the process exit status.
int Main();

} // namespace Game::Entry
