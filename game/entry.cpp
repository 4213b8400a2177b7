#include "entry.hpp"

#include "engine/core/glfw_window.hpp"
#include "engine/core/logging/logger.hpp"
#include "engine/core/silk_window.hpp"
#include "engine/rendering/renderer.hpp"

#include <exception>
#include <memory>
#include <string>

namespace Game::Entry
{

int Main()
{
    using Core::Logging::Logger;

    auto renderer = std::make_unique<Core::Rendering::Renderer>();
    std::shared_ptr<Core::SilkWindow> window;
    try
    {
        window = renderer->CreateWindow();
        renderer->Start();
    }
    catch (const std::exception& failure)
    {
        // Without a window there is no loop to run: say why and end, rather than wait for ever.
        Logger::Log<Core::Logging::Error>(std::string("Vadi Devizu could not start: ") + failure.what());
        return 1;
    }

    window->PlatformWindow().Run();
    return 0;
}

} // namespace Game::Entry
