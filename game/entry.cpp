#include "entry.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/core/silk_window.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "game/app.hpp"

#include <exception>
#include <string>

namespace Game::Entry
{

namespace
{

// The set-up ran on this thread up to its first wait; when it ended before releasing the
// semaphore, it failed, and its task holds why.
int ReportFailedSetUp(Core::Async::Task<> setUp)
{
    using Core::Logging::Logger;
    std::string reason = "the set-up ended early";
    if (setUp.IsCompleted())
    {
        try
        {
            Core::Async::SyncWait(std::move(setUp));
        }
        catch (const std::exception& failure)
        {
            reason = failure.what();
        }
    }
    Logger::Log<Core::Logging::Error>("Vadi Devizu could not start: " + reason);
    return 1;
}

} // namespace

int Main()
{
    Renderer = std::make_unique<Core::Rendering::Renderer>();
    SoundDevice = std::make_unique<Core::Sound::OpenALSoundDevice>();
    App = std::make_unique<Game::App>();
    App->Renderer = Renderer.get();
    App->SoundDevice = SoundDevice.get();

    Core::Async::Task<> setUp = App->Initialize();
    // A set-up that failed never released the semaphore: waiting for it would never end.
    if (!StartupSemaphore.try_acquire())
        return ReportFailedSetUp(std::move(setUp));

    App->Window->PlatformWindow().Run();
    return 0;
}

} // namespace Game::Entry
