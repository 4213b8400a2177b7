#include "entry.hpp"

#include "engine/core/logging/output.hpp"

namespace Game::Entry
{

int Main()
{
    Core::Logging::Output::WriteWhole("Vadi Devizu\n");
    return 0;
}

} // namespace Game::Entry
