#include "engine/core/engine_resource.hpp"
#include "engine/core/logging/logger.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using Core::Logging::Logger;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{
class PlainResource : public Core::EngineResource
{
};
} // namespace

TEST(Logging, InfoPrintsNothingInEitherForm)
{
    PlainResource resource;
    CaptureStdout();
    Logger::Log<Core::Logging::Info>("quiet");
    Logger::Log<Core::Logging::Info>(resource, "quiet");
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST(Logging, WarningAboutAResourceIsOneLineWithItsGuid)
{
    PlainResource resource;
    CaptureStdout();
    Logger::Log<Core::Logging::Warning>(resource, "GL error");
    EXPECT_EQ(GetCapturedStdout(), "[WARN] " + resource.Id.ToString() + " GL error\n");
}

TEST(Logging, ErrorLineIsFollowedDirectlyByTheStackTrace)
{
    CaptureStdout();
    Logger::Log<Core::Logging::Error>("Size cannot be lower than 0!");
    Logger::Log<Core::Logging::Warning>("next");
    const std::string output = GetCapturedStdout();

    const std::string head = "#[ERROR] Size cannot be lower than 0!#\n";
    ASSERT_EQ(output.rfind(head, 0), 0u) << output;
    const std::string tail = "[WARN] next\n";
    ASSERT_GT(output.size(), head.size() + tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
    const std::string trace = output.substr(head.size(), output.size() - head.size() - tail.size());
    EXPECT_FALSE(trace.empty());
    EXPECT_NE(trace.back(), '\n') << "no line break is added after the trace";
}

TEST(Logging, CriticalWritesItsText)
{
    CaptureStdout();
    Logger::Log<Core::Logging::Critical>("There is none known thread for EngineTask!");
    EXPECT_NE(GetCapturedStdout().find("There is none known thread for EngineTask!\n"), std::string::npos);
}

TEST(Logging, LinesOfManyThreadsNeverMix)
{
    CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 200; ++i)
                    Logger::Log<Core::Logging::Warning>(std::string(40, static_cast<char>('a' + t)));
            });
    for (auto& thread : threads)
        thread.join();
    std::istringstream lines(GetCapturedStdout());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
    {
        ++count;
        ASSERT_EQ(line.size(), 47u);
        EXPECT_EQ(line.find_first_not_of(line.back(), 7), std::string::npos) << line;
    }
    EXPECT_EQ(count, 800);
}
