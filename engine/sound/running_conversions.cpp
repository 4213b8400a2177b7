/*
 * Tracks, for each output file key, the conversion writing it and how many callers hold its
 * result. Claim hands a caller one of three things: a new run, a share of a matching unfinished
 * run, or the busy conversion to wait on. The last Hold to let go erases the entry and completes
 * Released, so the waiters can claim again.
 */
#include "engine/sound/running_conversions.hpp"

#include <utility>

namespace Core::Sound
{

RunningConversions::Hold::Hold(RunningConversions& set, std::string outputKey,
                               std::shared_ptr<Conversion> conversion)
    : set_(&set), outputKey_(std::move(outputKey)), conversion_(std::move(conversion))
{
}

// The moved-from hold is left with a null set, so its destructor lets go of nothing and the count
// drops only once.
RunningConversions::Hold::Hold(Hold&& other) noexcept
    : set_(std::exchange(other.set_, nullptr)), outputKey_(std::move(other.outputKey_)),
      conversion_(std::move(other.conversion_))
{
}

RunningConversions::Hold& RunningConversions::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other)
    {
        // Lets go of this hold's earlier conversion before taking the other's, so its holder count
        // is not left raised.
        Release();
        set_ = std::exchange(other.set_, nullptr);
        outputKey_ = std::move(other.outputKey_);
        conversion_ = std::move(other.conversion_);
    }
    return *this;
}

void RunningConversions::Hold::Release() noexcept
{
    if (RunningConversions* const set = std::exchange(set_, nullptr))
        set->LetGo(outputKey_, conversion_);
}

RunningConversions& RunningConversions::Shared()
{
    // Allocated once and never deleted, so no static destructor runs while pool work may still
    // call it.
    static RunningConversions* const shared = new RunningConversions();
    return *shared;
}

RunningConversions::Turn RunningConversions::Claim(const std::string& outputKey, const std::string& inputKey,
                                                   bool mono)
{
    Turn turn;
    std::lock_guard guard(lock_);
    const auto found = byOutput_.find(outputKey);
    if (found == byOutput_.end())
    {
        auto mine = std::make_shared<Conversion>();
        mine->InputKey = inputKey;
        mine->Mono = mono;
        byOutput_.emplace(outputKey, mine);
        // Holders starts at 1, which counts this first caller.
        turn.Held = Hold(*this, outputKey, std::move(mine));
        turn.Runs = true;
        return turn;
    }
    const std::shared_ptr<Conversion>& other = found->second;
    // A run that has ended is not joined: its holders read the file it wrote, and a new call
    // converts anew once they are done.
    if (other->InputKey == inputKey && other->Mono == mono && !other->Ended.IsCompleted())
    {
        // Under the lock, so LetGo cannot erase the entry between the match above and this
        // increment.
        ++other->Holders;
        turn.Held = Hold(*this, outputKey, other);
        return turn;
    }
    turn.Busy = other;
    return turn;
}

void RunningConversions::LetGo(const std::string& outputKey, const std::shared_ptr<Conversion>& conversion) noexcept
{
    {
        std::lock_guard guard(lock_);
        if (--conversion->Holders > 0)
            return;
        byOutput_.erase(outputKey);
    }
    // Outside the lock: the waiters claim the file anew as they go on.
    conversion->Released.TrySetResult();
}

} // namespace Core::Sound
