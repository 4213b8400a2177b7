#include "game/entry.hpp"

int main()
{
    return Game::Entry::Main();
}
