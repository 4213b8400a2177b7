#pragma once

#include "game/random_source.hpp"

#include <deque>

namespace TestSupport
{

// Hands out the draws it was given, in order, then the fallbacks; counts what was asked of it.
class ScriptedRandom final : public Game::Vendrask::IRandomSource
{
  public:
    std::deque<double> Doubles;
    std::deque<int> Integers;
    double FallbackDouble = 0.0;
    int FallbackInteger = 1;
    int BoundAsked = 0;

    double NextDouble() override
    {
        if (Doubles.empty())
            return FallbackDouble;
        const double value = Doubles.front();
        Doubles.pop_front();
        return value;
    }

    int Next(int bound) override
    {
        BoundAsked = bound;
        if (Integers.empty())
            return FallbackInteger;
        const int value = Integers.front();
        Integers.pop_front();
        return value;
    }
};

} // namespace TestSupport
