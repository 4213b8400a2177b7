#pragma once

#include "levels.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace Core
{
class EngineResource;
}

namespace Core::Logging
{

// One lazily created instance maps each level type to its writer; the table never changes
// after construction, so lookups need no lock.
class Logger
{
  public:
    template <typename Level> static void Log(std::string_view message)
    {
        Instance().WriterOf(typeid(Level)).Log(message);
    }

    // The message is prefixed with the resource's GUID and one blank.
    template <typename Level> static void Log(const EngineResource& resource, std::string_view message)
    {
        ILogger& writer = Instance().WriterOf(typeid(Level));
        writer.Log(AboutResource(resource, message));
    }

    static Logger& Instance();

  private:
    Logger();
    ILogger& WriterOf(std::type_index level) const;
    static std::string AboutResource(const EngineResource& resource, std::string_view message);

    std::unordered_map<std::type_index, std::unique_ptr<ILogger>> writers_;
};

} // namespace Core::Logging
