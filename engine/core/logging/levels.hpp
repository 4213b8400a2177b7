#pragma once

#include <string_view>

namespace Core::Logging
{

// The writer of one log level; the level types below double as the keys of their level.
class ILogger
{
  public:
    virtual ~ILogger() = default;
    virtual void Log(std::string_view message) = 0;
};

class Info final : public ILogger
{
  public:
    void Log(std::string_view message) override;
};

class Warning final : public ILogger
{
  public:
    void Log(std::string_view message) override;
};

class Error final : public ILogger
{
  public:
    void Log(std::string_view message) override;
};

class Critical final : public ILogger
{
  public:
    void Log(std::string_view message) override;
};

} // namespace Core::Logging
