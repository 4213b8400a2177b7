#pragma once

#include "engine/core/async/task.hpp"
#include "engine/core/event.hpp"

namespace Game::Vendrask::GameStates
{

// One screen of the game. The application loads every state once, then keeps exactly one active,
// switching to the other whenever the active one raises CallEnd.
class IGameState
{
  public:
    IGameState() = default;
    IGameState(const IGameState&) = delete;
    IGameState& operator=(const IGameState&) = delete;
    virtual ~IGameState() = default;

    // Raised with the state itself, from its per-frame update, when it wants to hand over.
    Core::Event<IGameState&> CallEnd;

    // Loads everything the state needs; returns at its first wait so that the states load side by
    // side, and changes nothing that is drawn or heard. Called once.
    virtual Core::Async::Task<> Initialize() = 0;
    // Makes the state active: camera, handlers, batches, passes and sounds.
    virtual Core::Async::Task<> Begin() = 0;
    // Undoes Begin. The other state's Begin follows at once, possibly while this one still waits
    // for the sound thread.
    virtual Core::Async::Task<> End() = 0;
};

} // namespace Game::Vendrask::GameStates
