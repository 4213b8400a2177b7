#include "logger.hpp"

#include "../engine_resource.hpp"

#include <stdexcept>

namespace Core::Logging
{

Logger::Logger()
{
    writers_.emplace(typeid(Info), std::make_unique<Info>());
    writers_.emplace(typeid(Warning), std::make_unique<Warning>());
    writers_.emplace(typeid(Error), std::make_unique<Error>());
    writers_.emplace(typeid(Critical), std::make_unique<Critical>());
}

Logger& Logger::Instance()
{
    // A function-local static is created exactly once, even when threads race to it. It is never
    // destroyed: threads that outlive main may still log.
    static Logger* instance = new Logger();
    return *instance;
}

ILogger& Logger::WriterOf(std::type_index level) const
{
    const auto found = writers_.find(level);
    if (found == writers_.end())
        throw std::out_of_range("No log writer for this level");
    return *found->second;
}

std::string Logger::AboutResource(const EngineResource& resource, std::string_view message)
{
    std::string text = resource.Id.ToString();
    text.push_back(' ');
    text.append(message);
    return text;
}

} // namespace Core::Logging
