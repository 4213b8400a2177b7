#pragma once

#include "engine/core/async/completion_source.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Core::Sound
{

// The conversions into each output file and the callers that still hold what one wrote. One
// conversion at a time writes a given file, and no other deletes or rewrites it until every caller
// of the one that wrote it has let go of it: a caller about to read the file would find it gone.
class RunningConversions
{
  public:
    struct Conversion
    {
        std::string InputKey;
        bool Mono = false;
        // The run's end, or its failure.
        Async::CompletionSource<> Ended;
        // Completed once the last holder has let go: the next conversion into the file may start.
        Async::CompletionSource<> Released;
        // Under the set's lock.
        std::size_t Holders = 1;
    };

    // A caller's part in one conversion: while it lasts, no other conversion touches the output.
    class Hold
    {
      public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { Release(); }

        // Lets go at once; the conversions waiting for the file go on here, on this thread.
        void Release() noexcept;

        Conversion& Of() const { return *conversion_; }

      private:
        friend class RunningConversions;
        Hold(RunningConversions& set, std::string outputKey, std::shared_ptr<Conversion> conversion);

        RunningConversions* set_ = nullptr;
        std::string outputKey_;
        std::shared_ptr<Conversion> conversion_;
    };

    // What a caller finds for an output file: a conversion of its own to run, the running
    // conversion of the same input and channel count to share (both held), or another one to wait
    // for until it is released (Busy).
    struct Turn
    {
        Hold Held;
        bool Runs = false;
        std::shared_ptr<Conversion> Busy;
    };

    // The process-wide set; never destroyed, like the pool whose work may still use it at exit.
    static RunningConversions& Shared();

    // Keys are those of same_file_key.hpp. The lock is held for the lookup only.
    Turn Claim(const std::string& outputKey, const std::string& inputKey, bool mono);

  private:
    void LetGo(const std::string& outputKey, const std::shared_ptr<Conversion>& conversion) noexcept;

    std::mutex lock_;
    std::unordered_map<std::string, std::shared_ptr<Conversion>> byOutput_;
};

} // namespace Core::Sound
