#pragma once

#include "child_process.hpp"
#include "tests/support/temporary_directory.hpp"
#include "x_connection.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace TestSupport
{

// A copy of the folder the game runs from (EngineShaders/ and the generated Assets/), for a test to
// change; removed again afterwards.
class RuntimeCopy
{
  public:
    RuntimeCopy();

    const std::filesystem::path& Root() const { return folder_.Path(); }
    std::filesystem::path operator/(const std::string& relative) const { return Root() / relative; }

  private:
    TemporaryDirectory folder_;
};

// The game's executable started from a runtime copy as a new user starts it, with OpenAL Soft
// writing what it plays into a WAV file instead of a sound card.
class GameRun
{
  public:
    using Changes = std::map<std::string, std::optional<std::string>>;

    explicit GameRun(const RuntimeCopy& folder, const Changes& environment = {});

    ChildProcess Process;
    XConnection X;
    // The game's window once WaitForWindow found it.
    XID Window = 0;
    // Where OpenAL Soft writes the mixed output.
    const std::filesystem::path SoundFile;

    bool WaitForWindow(std::chrono::milliseconds patience);
    // The first screenshot of the window that satisfies the test, if one came within the time.
    std::optional<Screenshot> WaitForScreen(const std::function<bool(const Screenshot&)>& test,
                                            std::chrono::milliseconds patience);
    // Gives the window the keyboard focus: there is no window manager to do it.
    void Focus();
    // Real key and mouse events through xdotool; keys are X key names ("space", "w", "Left").
    // Down for the time, then up: a press and release between two frames would be lost.
    void Hold(const std::string& key, std::chrono::milliseconds time = std::chrono::milliseconds(300));
    void Press(const std::string& key);
    void Release(const std::string& key);
    void MoveMouseBy(int dx, int dy);
    // Asks the window to close as a window manager would; the exit status if it ended in time.
    std::optional<int> Close(std::chrono::milliseconds patience);

  private:
    static std::filesystem::path WriteSoundConfig(const RuntimeCopy& folder);
    void XDoTool(const std::vector<std::string>& arguments);
};

} // namespace TestSupport
