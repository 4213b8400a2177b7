#include "engine/sound/process_exit.hpp"
#include "game/entry.hpp"

int main()
{
    // Not by returning: the sound thread may be inside OpenAL, and static destructors would run
    // under it.
    Core::Sound::EndProcess(Game::Entry::Main());
}
