/*
 * Tests OpenGlShaderPart::LoadFromFile, which returns a task yielding a file's text. Overlapping
 * loads of one path, even from two stages, share one read, and a later load of that path is
 * answered from a cache. A missing file is reported, and gives empty text, even after an earlier
 * successful read of that path. Empty files and failed reads are not remembered. A UTF-16 byte
 * order mark is decoded. Named pipes keep a read pending until the test writes, and make any
 * second read block.
 */
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/thread_pool.hpp"
#include "engine/rendering/opengl/opengl_shader_part.hpp"
#include "tests/support/pool_stall.hpp"
#include "tests/support/temporary_directory.hpp"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using Core::Async::SyncWait;
using Core::Rendering::OpenGL::OpenGlShaderPart;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{

constexpr const char* Source = "#version 450 core\nvoid main() {}\n";

// Writes the text into a named pipe once a reader has opened it, so that a test decides when a
// read of that path can finish, and a second reader would find nothing left to read.
void FeedPipe(const std::string& path, std::string_view text)
{
    // Opening for writing blocks until the load has opened the pipe for reading.
    const int descriptor = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(descriptor);
}

} // namespace

TEST(ShaderSource, OverlappingLoadsShareOneReadAndLaterLoadsUseTheCache)
{
    TestSupport::TemporaryDirectory directory;
    const std::string path = directory.PathOf("shared.vert");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    OpenGlShaderPart first(GL_VERTEX_SHADER);
    OpenGlShaderPart second(GL_FRAGMENT_SHADER);

    auto firstLoad = first.LoadFromFile(path);
    auto secondLoad = second.LoadFromFile(path);
    // Neither load can finish before the pipe is fed, so they overlap; the single write must
    // satisfy both.
    EXPECT_FALSE(firstLoad.IsCompleted());
    EXPECT_FALSE(secondLoad.IsCompleted());
    FeedPipe(path, Source);

    EXPECT_EQ(SyncWait(std::move(firstLoad)), Source);
    EXPECT_EQ(SyncWait(std::move(secondLoad)), Source);

    // Reading the pipe again would wait for a writer forever: the cache answers at once.
    auto cached = second.LoadFromFile(path);
    // Already completed when returned, so no read of the now writerless pipe took place.
    ASSERT_TRUE(cached.IsCompleted());
    EXPECT_EQ(SyncWait(std::move(cached)), Source);
}

TEST(ShaderSource, MissingFileIsReportedBeforeTheCacheIsAsked)
{
    TestSupport::TemporaryDirectory directory;
    const std::string path = directory.Write("gone.frag", Source);
    OpenGlShaderPart stage(GL_FRAGMENT_SHADER);
    ASSERT_EQ(SyncWait(stage.LoadFromFile(path)), Source);
    std::filesystem::remove(path);

    // The first path was read successfully before being deleted, yet it now gives empty text. The
    // second path never existed.
    for (const std::string& missing : {path, directory.PathOf("never.frag")})
    {
        CaptureStdout();
        const std::string text = SyncWait(stage.LoadFromFile(missing));
        const std::string output = GetCapturedStdout();
        EXPECT_EQ(text, "");
        // rfind(..., 0) == 0 means the captured output starts with this message.
        EXPECT_EQ(output.rfind("#[ERROR] Cant read shader at path " + missing + "#\n", 0), 0u) << output;
    }
}

TEST(ShaderSource, EmptyFileIsReportedAndNeverCached)
{
    TestSupport::TemporaryDirectory directory;
    const std::string path = directory.Write("empty.frag", "");
    OpenGlShaderPart stage(GL_FRAGMENT_SHADER);

    CaptureStdout();
    const std::string text = SyncWait(stage.LoadFromFile(path));
    const std::string output = GetCapturedStdout();
    EXPECT_EQ(text, "");
    const std::string message = "#[ERROR] " + stage.Id.ToString() + " Shader code " + path +
                                " exists, but can't be properly readed#\n";
    // The message names the stage's Id and the path; nothing is cached, so rewriting the file
    // makes the next load return the new text.
    EXPECT_EQ(output.rfind(message, 0), 0u) << output;

    // A later load reads the file again.
    directory.Write("empty.frag", Source);
    EXPECT_EQ(SyncWait(stage.LoadFromFile(path)), Source);
}

TEST(ShaderSource, ByteOrderMarkSelectsTheEncoding)
{
    TestSupport::TemporaryDirectory directory;
    // FF FE marks little-endian UTF-16. Each ASCII byte is followed by a zero byte, and the load
    // must decode this back to Source.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string_view(Source))
    {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    const std::string path = directory.Write("wide.vert", utf16);
    OpenGlShaderPart stage(GL_VERTEX_SHADER);
    EXPECT_EQ(SyncWait(stage.LoadFromFile(path)), Source);
}

TEST(ShaderSource, FailedReadFailsEveryLoadWaitingOnItAndIsNotRemembered)
{
    // Reading this file at offset 0 fails with an I/O error.
    const std::string path = "/proc/self/mem";
    OpenGlShaderPart first(GL_VERTEX_SHADER);
    OpenGlShaderPart second(GL_VERTEX_SHADER);

    TestSupport::PoolStall stall;
    // Both loads start while the stall is held and before Release, so they wait on the same
    // failing read.
    auto firstLoad = first.LoadFromFile(path);
    auto secondLoad = second.LoadFromFile(path);
    stall.Release();

    const auto expectIoError = [](Core::Async::Task<std::string> load)
    {
        try
        {
            SyncWait(std::move(load));
            ADD_FAILURE() << "the load did not fail";
        }
        catch (const std::system_error& error)
        {
            // Comparing error_code with std::errc uses the generic error condition, so any code
            // equivalent to an I/O error matches.
            EXPECT_EQ(error.code(), std::errc::io_error);
        }
    };
    expectIoError(std::move(firstLoad));
    expectIoError(std::move(secondLoad));
    // Nothing pending or cached is left behind: a new load reads, and fails, again.
    expectIoError(first.LoadFromFile(path));
}
