#pragma once

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/task.hpp"
#include "engine/sound/not_supported_error.hpp"
#include "engine/sound/sound.hpp"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace SoundTests
{

namespace Detail
{
// Describes the outcome where the load ends, so the error is made, read and freed on one thread:
// the reference count that would order a read here against the free there lives in the
// uninstrumented C++ runtime, where ThreadSanitizer cannot see it.
inline Core::Async::Task<std::string> Describe(Core::Async::Task<std::shared_ptr<Core::Sound::ISound>> load)
{
    std::string outcome = "loaded";
    try
    {
        co_await std::move(load);
    }
    catch (const Core::Sound::NotSupportedError& error)
    {
        outcome = std::string("not supported: ") + error.what();
    }
    catch (const std::out_of_range&)
    {
        outcome = "out of range";
    }
    catch (const std::overflow_error&)
    {
        outcome = "overflow";
    }
    catch (const std::bad_alloc&)
    {
        outcome = "out of memory";
    }
    catch (const std::runtime_error& error)
    {
        outcome = std::string("failed: ") + error.what();
    }
    co_return outcome;
}
} // namespace Detail

// How a load ended: "loaded", or the kind of its failure and, for a runtime error, its message.
inline std::string LoadOutcome(Core::Async::Task<std::shared_ptr<Core::Sound::ISound>> load)
{
    return Core::Async::SyncWait(Detail::Describe(std::move(load)));
}

} // namespace SoundTests
