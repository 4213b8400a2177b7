// The executable on copies of its folder with something missing or broken, as a user might have it.
#include "game_run.hpp"
#include "game_run_checks.hpp"
#include "screen_checks.hpp"
#include "tests/support/occurrences.hpp"
#include "wave_file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace TestSupport;

namespace
{

// How long a test still watches for a title that must not come, once the game said why.
constexpr auto NeverPatience = 3s;

// Once the game has said why, the window runs on without showing the title and closes normally.
void ExpectNoTitleButACleanClose(GameRun& game, const std::string& reason)
{
    ASSERT_TRUE(game.WaitForWindow(WindowPatience)) << game.Process.Output();
    const auto deadline = std::chrono::steady_clock::now() + LoadPatience;
    while (game.Process.Output().find(reason) == std::string::npos && game.Process.IsRunning() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(game.Process.Output().find(reason), std::string::npos) << game.Process.Output();
    EXPECT_FALSE(game.WaitForScreen(ShowsTitle, NeverPatience).has_value());
    EXPECT_TRUE(game.Process.IsRunning());
    CloseCleanly(game);
}

// A PCM WAV file with three channels of silence.
void WriteThreeChannelWav(const std::filesystem::path& path)
{
    const std::uint16_t channels = 3, bits = 16;
    const std::uint32_t rate = 22050, frames = 2205;
    const std::uint32_t dataBytes = frames * channels * bits / 8;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const auto u32 = [&](std::uint32_t value) { file.write(reinterpret_cast<const char*>(&value), 4); };
    const auto u16 = [&](std::uint16_t value) { file.write(reinterpret_cast<const char*>(&value), 2); };
    file.write("RIFF", 4);
    u32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<std::uint16_t>(channels * bits / 8));
    u16(bits);
    file.write("data", 4);
    u32(dataBytes);
    const std::vector<char> silence(dataBytes, 0);
    file.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

} // namespace

TEST(GameFaults, WithoutTheSpruceTextureTheTitleShowsWithoutSpruces)
{
    RuntimeCopy whole;
    GameRun complete(whole);
    const Screenshot withSpruces = TitleOf(complete);
    CloseCleanly(complete);

    RuntimeCopy folder;
    std::filesystem::remove(folder / "Assets/Intro/t_spruce.png");
    GameRun game(folder);
    const Screenshot without = TitleOf(game);
    ASSERT_GT(without.Width, 0);
    EXPECT_LT(LargestColourShare(without, TitleScene), 0.5) << "the rest of the scene is drawn";
    // The spruces' pixels show something else now; the rest of the picture is the same.
    const double changed = ChangedShare(withSpruces, without, {0, 0, 800, 600});
    EXPECT_GT(changed, 0.005) << Saved(withSpruces, "with_spruces") << ", "
                              << Saved(without, "without_spruces");
    EXPECT_LT(changed, 0.5);
    CloseCleanly(game);
}

TEST(GameFaults, WithoutTheTitleMusicTheTitleIsSilent)
{
    RuntimeCopy folder;
    std::filesystem::remove(folder / "Assets/Sounds/intro.wav");
    GameRun game(folder);
    TitleOf(game);
    std::this_thread::sleep_for(3s);
    CloseCleanly(game);
    const MonoSound played = ReadMonoWav(game.SoundFile);
    EXPECT_GT(played.Seconds(), 2.0);
    EXPECT_LT(Peak(played), 0.001f);
}

TEST(GameFaults, WithoutTheFishSoundTheGameRuns)
{
    RuntimeCopy folder;
    std::filesystem::remove(folder / "Assets/Sounds/Fish.wav");
    GameRun game(folder);
    TitleOf(game);
    HudOf(game);
    CloseCleanly(game);
}

TEST(GameFaults, AMissingHudIconLeavesTheRestOfTheHud)
{
    RuntimeCopy folder;
    std::filesystem::remove(folder / "Assets/UI/t_r_tarv_1.png");
    GameRun game(folder);
    TitleOf(game);
    const Screenshot hud = HudOf(game);
    ASSERT_GT(hud.Width, 0);
    EXPECT_GT(IconMatch(hud, folder / "Assets/UI/t_r_tarv_2.png", IconLeft, RareIconTop), 0.9)
        << Saved(hud, "hud_one_icon");
    CloseCleanly(game);
}

TEST(GameFaults, ADamagedHudIconLeavesTheSceneAndTheRestOfTheHud)
{
    RuntimeCopy folder;
    const std::string icon = "Assets/UI/t_r_tarv_1.png";
    std::filesystem::resize_file(folder / icon, 60);
    GameRun game(folder);
    TitleOf(game);
    const Screenshot hud = HudOf(game);
    ASSERT_GT(hud.Width, 0);
    EXPECT_LT(LargestColourShare(hud, GameScene), 0.5) << Saved(hud, "hud_damaged_icon");
    EXPECT_GT(IconMatch(hud, folder / "Assets/UI/t_r_tarv_2.png", IconLeft, RareIconTop), 0.9)
        << Saved(hud, "hud_damaged_icon");
    // Many frames later the icon has still been reported once.
    std::this_thread::sleep_for(1s);
    CloseCleanly(game);
    const std::string output = game.Process.Output();
    EXPECT_EQ(Occurrences(output, "#[ERROR] Cannot use the interface image " + icon + ": "), 1u) << output;
    EXPECT_EQ(Occurrences(output, "#[ERROR]"), 1u) << output;
    EXPECT_EQ(Occurrences(output, "[CRITICAL]"), 0u) << output;
}

TEST(GameFaults, AFishModelWithoutAMeshStopsTheLoadingButNotTheWindow)
{
    RuntimeCopy folder;
    // A model the importer reads (it knows the format from the content) without a single face: no
    // mesh. An FBX scene without meshes would do as well, but the importer leaks on that one.
    std::ofstream(folder / "Assets/m_tarv.fbx", std::ios::trunc) << "o fish\nv 0 0 0\n";
    GameRun game(folder);
    ExpectNoTitleButACleanClose(game, "gave no mesh");
}

TEST(GameFaults, ASoundWithThreeChannelsStopsTheLoadingButNotTheWindow)
{
    RuntimeCopy folder;
    WriteThreeChannelWav(folder / "Assets/Sounds/s_default.wav");
    GameRun game(folder);
    ExpectNoTitleButACleanClose(game, "Only PCM 1/2 channels allowed");
}

TEST(GameFaults, WithoutASoundDeviceTheWindowRunsAndClosesNormally)
{
    RuntimeCopy folder;
    // No output OpenAL Soft knows: no device can be opened.
    GameRun game(folder, {{"ALSOFT_DRIVERS", "none-such"}});
    ExpectNoTitleButACleanClose(game, "Cant create OpenAL new device");
}
