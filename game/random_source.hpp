#pragma once

#include <cstdint>
#include <random>

namespace Game::Vendrask
{

// Where the game's random draws come from. Tests replace it to make the draws known.
class IRandomSource
{
  public:
    virtual ~IRandomSource() = default;
    // Uniform in [0, 1).
    virtual double NextDouble() = 0;
    // Uniform in [0, bound); bound is at least 1.
    virtual int Next(int bound) = 0;
};

// A Mersenne Twister, seeded from the system's entropy unless a seed is given.
class SystemRandomSource final : public IRandomSource
{
  public:
    SystemRandomSource();
    explicit SystemRandomSource(std::uint64_t seed);

    double NextDouble() override;
    int Next(int bound) override;

  private:
    std::mt19937_64 engine_;
};

} // namespace Game::Vendrask
