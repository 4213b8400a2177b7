/*
 * Starts the game executable from a copy of its runtime folder and drives it from outside through
 * X. WaitForWindow finds the process's window, which Focus, WaitForScreen and Close then use, so
 * it must succeed first. Input goes through the xdotool command, and screenshots are polled until
 * a test accepts one. OpenAL Soft is pointed at a config file in the copy that makes it write its
 * mix into a WAV file there.
 */
#include "game_run.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace TestSupport
{

using namespace std::chrono_literals;

RuntimeCopy::RuntimeCopy()
{
    // A recursive copy into a fresh temporary directory, so a test may change assets without
    // touching the build's runtime folder.
    std::filesystem::copy(VD_RUNTIME_DIR, Root(), std::filesystem::copy_options::recursive);
}

std::filesystem::path GameRun::WriteSoundConfig(const RuntimeCopy& folder)
{
    // The assets' own rate, so that OpenAL Soft mixes without resampling.
    const std::filesystem::path sound = folder / "played.wav";
    // The wave driver renders at a fixed 22050 Hz in 16-bit stereo, into played.wav inside the
    // same copy.
    std::ofstream config(folder / "alsoft.conf");
    config << "[general]\ndrivers = wave\nfrequency = 22050\nchannels = stereo\nsample-type = int16\n"
           << "[wave]\nfile = " << sound.string() << "\n";
    return sound;
}

GameRun::GameRun(const RuntimeCopy& folder, const Changes& environment)
    : Process(
          VD_GAME_EXECUTABLE, {},
          [&]
          {
              // The caller's environment entries are applied over these two, so a test can replace
              // either.
              Changes changes{{"ALSOFT_CONF", (folder / "alsoft.conf").string()},
                              {"ALSOFT_DRIVERS", std::nullopt}};
              for (const auto& [name, value] : environment)
                  changes[name] = value;
              // Written inside the initializer so the config file exists before the Process member
              // starts the game.
              WriteSoundConfig(folder);
              return changes;
          }(),
          folder.Root().string()),
      SoundFile(folder / "played.wav")
{
}

bool GameRun::WaitForWindow(std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Stops early when the game exits, so a crash during start-up does not cost the whole
    // patience.
    while (std::chrono::steady_clock::now() < deadline && Process.IsRunning())
    {
        if (const std::optional<XID> shown = X.ShownWindowOf(Process.Pid()))
        {
            Window = *shown;
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

std::optional<Screenshot> GameRun::WaitForScreen(const std::function<bool(const Screenshot&)>& test,
                                                 std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // do-while: at least one capture is taken even when the patience is zero.
    do
    {
        Screenshot shot = X.Capture(Window);
        // Captures with zero width, such as those taken before the window is drawn, are never
        // handed to the test.
        if (shot.Width > 0 && test(shot))
            return shot;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline && Process.IsRunning());
    return std::nullopt;
}

void GameRun::XDoTool(const std::vector<std::string>& arguments)
{
    ChildProcess tool("xdotool", arguments, {});
    // A timed-out wait gives an empty optional, which compares unequal to 0, so a hung xdotool
    // throws as well.
    const std::optional<int> status = tool.WaitFor(10s);
    if (status != 0)
        throw std::runtime_error("xdotool failed: " + tool.Output());
}

void GameRun::Focus()
{
    XDoTool({"windowfocus", "--sync", std::to_string(Window)});
}

void GameRun::Hold(const std::string& key, std::chrono::milliseconds time)
{
    Press(key);
    std::this_thread::sleep_for(time);
    Release(key);
}

void GameRun::Press(const std::string& key)
{
    XDoTool({"keydown", key});
}

void GameRun::Release(const std::string& key)
{
    XDoTool({"keyup", key});
}

void GameRun::MoveMouseBy(int dx, int dy)
{
    // The -- marks the end of options, so a negative dx is not read as an option.
    XDoTool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
}

std::optional<int> GameRun::Close(std::chrono::milliseconds patience)
{
    // Sends the close request and waits for the process, so an empty result means it was still
    // running at the deadline.
    X.AskToClose(Window);
    return Process.WaitFor(patience);
}

} // namespace TestSupport
