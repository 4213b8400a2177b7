/*
 * Exercises FileLoader end to end: a test sets Path, awaits Load through SyncWait, and checks the
 * returned pair of a success flag and a block against the loader's Loaded and Memory fields before
 * calling Dispose. Success is checked for a one-byte file and a file of several megabytes.
 * Refusals before any read (missing file, a directory, an empty file, an over-long file) must log
 * one error line and leave Memory null. A read that ends short must throw and keep its block, and
 * an open refused for lack of descriptors must throw before anything is allocated.
 */
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/file_loader.hpp"
#include "tests/support/occurrences.hpp"
#include "tests/support/pool_stall.hpp"
#include "tests/support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <sys/resource.h>
#include <system_error>
#include <thread>

using Core::FileLoader;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using TestSupport::Occurrences;

namespace
{

using LoadResult = std::pair<bool, FileLoader::Block>;

// Records the thread that resumed the coroutine after the load, so a test can tell whether the
// continuation ran on a pool thread or on the caller's thread.
Core::Async::Task<LoadResult> LoadNotingThread(FileLoader& loader, std::thread::id& completedOn)
{
    LoadResult result = co_await loader.Load();
    // Read immediately after the co_await returns, so this is the resuming thread, not the one
    // that started the task.
    completedOn = std::this_thread::get_id();
    co_return result;
}

} // namespace

TEST(FileLoader, OneByteFileLoadsOnAPoolThread)
{
    TestSupport::TemporaryDirectory directory;
    FileLoader loader;
    loader.Path = directory.Write("one", "x");

    // The read cannot finish before the load is awaited, so the awaiting code continues where it did.
    TestSupport::PoolStall stall;
    std::thread::id completedOn;
    auto load = LoadNotingThread(loader, completedOn);
    stall.Release();
    const auto [loaded, memory] = Core::Async::SyncWait(std::move(load));

    EXPECT_TRUE(loaded);
    EXPECT_TRUE(loader.Loaded);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory, loader.Memory);
    ASSERT_EQ(memory->Count(), 1u);
    EXPECT_EQ(memory->Span()[0], std::byte{'x'});
    // A thread id other than the test thread's shows the coroutine was resumed by the thread that
    // finished the read, not by the thread blocked in SyncWait.
    EXPECT_NE(completedOn, std::this_thread::get_id());

    // The second Dispose checks that a repeated disposal does not fail. Because the returned block
    // is the same object as Memory, the release shows through it as a null Pointer.
    loader.Dispose();
    loader.Dispose();
    EXPECT_EQ(memory->Pointer(), nullptr);
}

TEST(FileLoader, ContentArrivesWholeAndUnchanged)
{
    TestSupport::TemporaryDirectory directory;
    // The length is 17 bytes past a whole 3 MiB, so it is not a round power-of-two size.
    std::string content(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + i / 4096);
    FileLoader loader;
    loader.Path = directory.Write("big", content);

    const auto [loaded, memory] = Core::Async::SyncWait(loader.Load());

    ASSERT_TRUE(loaded);
    ASSERT_EQ(memory->Count(), content.size());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(memory->Pointer()), memory->Count()), content);
    loader.Dispose();
}

TEST(FileLoader, RefusedFilesLogOnceAndYieldNoBlock)
{
    TestSupport::TemporaryDirectory directory;
    const std::string empty = directory.Write("empty", "");
    // Sparse: 2 GiB of length without the disk space.
    const std::string tooLong = directory.Write("too-long", "");
    std::filesystem::resize_file(tooLong, std::uintmax_t{1} << 31);
    const std::string missing = directory.PathOf("missing");
    const std::string folder = directory.PathOf("folder");
    std::filesystem::create_directory(folder);

    // Each case pairs a path with the exact error text the loader is expected to print for it.
    const struct
    {
        std::string Path;
        std::string Message;
    } cases[] = {
        {missing, "No file at path " + missing},
        {folder, "No file at path " + folder},
        {empty, "File at " + empty + " is empty"},
        {tooLong, "File at " + tooLong + " exceeded 4GiB file limit for load"},
    };
    for (const auto& c : cases)
    {
        FileLoader loader;
        loader.Path = c.Path;
        // Stdout is captured around this one load only, so each case counts nothing but its own
        // log.
        CaptureStdout();
        const auto [loaded, memory] = Core::Async::SyncWait(loader.Load());
        const std::string output = GetCapturedStdout();
        EXPECT_FALSE(loaded) << c.Path;
        EXPECT_EQ(memory, nullptr) << c.Path;
        EXPECT_EQ(loader.Memory, nullptr) << c.Path;
        // The message is framed by "#[ERROR] " and "#\n" and must appear exactly once, so a
        // refusal logged twice fails.
        EXPECT_EQ(Occurrences(output, "#[ERROR] " + c.Message + "#\n"), 1u) << output;
    }
}

TEST(FileLoader, FileThatEndsEarlyFailsWithItsErrorAndKeepsTheBlock)
{
    // The kernel reports a length of a page for this file and delivers a few bytes.
    const std::string path = "/sys/devices/system/cpu/online";
    // Skipped where the file reports 64 bytes or less, because then the short delivery this test
    // relies on may not occur.
    if (std::filesystem::file_size(path) <= 64)
        GTEST_SKIP() << path << " does not report a length longer than its content here";
    FileLoader loader;
    loader.Path = path;

    // The short read surfaces as a std::system_error thrown from awaiting the load, not as a false
    // result.
    EXPECT_THROW(Core::Async::SyncWait(loader.Load()), std::system_error);

    EXPECT_FALSE(loader.Loaded);
    ASSERT_NE(loader.Memory, nullptr);
    // The block was sized to the length the file reported, before the read came up short.
    EXPECT_EQ(loader.Memory->Count(), std::filesystem::file_size(path));
    loader.Dispose();
    EXPECT_EQ(loader.Memory->Pointer(), nullptr);
}

namespace
{

// 0 when the load fails with "too many open files" before allocating anything.
int LoadWithoutDescriptors()
{
    TestSupport::TemporaryDirectory directory;
    FileLoader loader;
    loader.Path = directory.Write("present", "content");
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // A soft limit of 0 leaves no descriptor for the open. The hard limit is kept so that the
    // saved limits can be set back afterwards.
    const rlimit none{0, saved.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &none);
    std::exception_ptr fault;
    try
    {
        Core::Async::SyncWait(loader.Load());
    }
    catch (...)
    {
        fault = std::current_exception();
    }
    // Restored before the error is looked at: the sanitizers' checks need descriptors too.
    ::setrlimit(RLIMIT_NOFILE, &saved);
    int outcome = 1;
    try
    {
        if (fault)
            std::rethrow_exception(fault);
    }
    catch (const std::system_error& error)
    {
        // The outcome stays 1 when the load threw nothing. It becomes 2 when a system_error
        // carried another code or a block was allocated.
        outcome = error.code() == std::errc::too_many_files_open && loader.Memory == nullptr ? 0 : 2;
    }
    return outcome;
}

} // namespace

TEST(FileLoaderDeathTest, FileThatCannotBeOpenedFailsWithItsError)
{
    // As root no permission stops a read, so the open is refused by leaving no descriptor free,
    // in a child process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit hands the outcome to the child's exit status without running destructors or atexit
    // handlers, so only a 0 from LoadWithoutDescriptors passes.
    EXPECT_EXIT(std::_Exit(LoadWithoutDescriptors()), testing::ExitedWithCode(0), "");
}
