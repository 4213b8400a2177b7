#include "engine/sound/running_conversions.hpp"

#include <utility>

namespace Core::Sound
{

RunningConversions& RunningConversions::Shared()
{
    static RunningConversions* const shared = new RunningConversions();
    return *shared;
}

std::shared_ptr<const RunningConversions::Conversion>
RunningConversions::Claim(const std::string& output, std::shared_ptr<const Conversion> mine)
{
    std::lock_guard guard(lock_);
    const auto [entry, added] = byOutput_.try_emplace(output, std::move(mine));
    return added ? nullptr : entry->second;
}

void RunningConversions::Release(const std::string& output)
{
    std::lock_guard guard(lock_);
    byOutput_.erase(output);
}

} // namespace Core::Sound
