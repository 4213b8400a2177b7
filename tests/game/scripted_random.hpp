#pragma once

#include "game/random_source.hpp"

#include <deque>
#include <stdexcept>

namespace TestSupport
{

// Hands out the draws it was given, in order, and counts what was asked of it.
class ScriptedRandom final : public Game::Vendrask::IRandomSource
{
  public:
    std::deque<double> Doubles;
    std::deque<int> Integers;
    int BoundAsked = 0;

    double NextDouble() override
    {
        if (Doubles.empty())
            throw std::logic_error("no scripted double left");
        const double value = Doubles.front();
        Doubles.pop_front();
        return value;
    }

    int Next(int bound) override
    {
        if (Integers.empty())
            throw std::logic_error("no scripted integer left");
        BoundAsked = bound;
        const int value = Integers.front();
        Integers.pop_front();
        return value;
    }
};

} // namespace TestSupport
