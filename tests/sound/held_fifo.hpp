#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SoundTests
{

// A named pipe that the test holds open at both ends. A program that reads it has its data as the
// test writes it and sees its end only when the test closes it, so a conversion of it lasts exactly
// as long as the test wants, without any sleep. The test never reads it itself.
class HeldFifo
{
  public:
    explicit HeldFifo(const std::filesystem::path& path)
    {
        if (mkfifo(path.c_str(), 0600) != 0)
            ADD_FAILURE() << "mkfifo " << path << ": " << std::strerror(errno);
        // Never blocks on a pipe; closed on exec, so no program started meanwhile holds it open.
        fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0)
            ADD_FAILURE() << "open " << path << ": " << std::strerror(errno);
    }
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;
    ~HeldFifo() { Close(); }

    // Writes the file's bytes into the pipe and ends it once the reader has taken them all: closing
    // earlier, before the program has opened the pipe, would drop what it has not read.
    void FeedAndClose(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::size_t written = 0;
        while (written < bytes.size())
        {
            const ssize_t count = write(fd_, bytes.data() + written, bytes.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
            {
                ADD_FAILURE() << "write: " << std::strerror(errno);
                break;
            }
            written += static_cast<std::size_t>(count);
        }
        // A guard against a reader that never comes, not a speed goal.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int unread = 0;
        while (ioctl(fd_, FIONREAD, &unread) == 0 && unread > 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        EXPECT_EQ(unread, 0) << "nobody read the pipe";
        Close();
    }

    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

} // namespace SoundTests
