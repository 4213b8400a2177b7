#include "random_source.hpp"

#include <stdexcept>

namespace Game::Vendrask
{

SystemRandomSource::SystemRandomSource() : engine_(std::random_device{}()) {}

SystemRandomSource::SystemRandomSource(std::uint64_t seed) : engine_(seed) {}

double SystemRandomSource::NextDouble()
{
    // The top 53 bits scaled by 2^-53: never 1, which generate_canonical may round up to.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

int SystemRandomSource::Next(int bound)
{
    if (bound < 1)
        throw std::invalid_argument("The bound of a random integer must be at least 1");
    return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
}

} // namespace Game::Vendrask
