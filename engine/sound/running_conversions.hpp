#pragma once

#include "engine/core/async/completion_source.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Core::Sound
{

// The conversions under way, at most one per output file: a second one into the same file would
// delete or overwrite it while the first is writing it or its callers are about to read it.
class RunningConversions
{
  public:
    struct Conversion
    {
        std::string Input;
        bool Mono = false;
        // Completed with the written file's path or the conversion's failure, after Release.
        Async::CompletionSource<std::string> Done;
    };

    // The process-wide set; never destroyed, like the pool whose work may still use it at exit.
    static RunningConversions& Shared();

    // Registers mine as the conversion into output and returns none, or returns the conversion that
    // already runs into it. The lock is held for the lookup only.
    std::shared_ptr<const Conversion> Claim(const std::string& output,
                                            std::shared_ptr<const Conversion> mine);

    // Forgets the conversion into output: the next one into it runs anew.
    void Release(const std::string& output);

  private:
    std::mutex lock_;
    std::unordered_map<std::string, std::shared_ptr<const Conversion>> byOutput_;
};

} // namespace Core::Sound
