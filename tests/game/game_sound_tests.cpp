// What the states play, read back from OpenAL Soft: which sound each source holds, whether it
// loops, its gain and whether it plays.
#include "running_game.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/sound/openal_sound.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"
#include "game/fish_object.hpp"
#include "game/states/gs_fish_play.hpp"
#include "game/states/gs_intro.hpp"
#include "tests/sound/al_queries.hpp"
#include "tests/sound/sound_thread.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using TestSupport::RunningGame;

namespace
{

// Sound tests share the single process-wide running game, so each starts by bringing it to the
// state it needs. OpenAL queries are made on the device's sound thread.
class GameSounds : public testing::Test
{
  protected:
    // The buffer the device loaded from the file: sounds are cached by the path they were asked for.
    ALuint BufferOf(const std::string& path)
    {
        // Loading again returns the cached sound for the same path; SyncWait blocks until it
        // arrives, and the reference cast throws if the device returns another sound type.
        return dynamic_cast<Core::Sound::OpenAlSound&>(*Core::Async::SyncWait(device.LoadSound(path))).Buffer;
    }

    static ALuint Id(const std::shared_ptr<Core::Sound::ISoundSource>& source)
    {
        return dynamic_cast<Core::Sound::OpenAlSoundSource&>(*source).SourceId;
    }

    ALint Int(ALuint source, ALenum parameter)
    {
        // AL state is read on the sound thread, where the device makes its AL calls.
        return SoundTests::OnSoundThread(device, [&] { return al.SourceInt(source, parameter); });
    }

    float Float(ALuint source, ALenum parameter)
    {
        return SoundTests::OnSoundThread(device, [&] { return al.SourceFloat(source, parameter); });
    }

    // The sources' states once all have become the wanted one, or after the wait's guard gave up.
    std::vector<ALint> StatesOnceAre(const std::vector<ALuint>& sources, ALint wanted)
    {
        // Source states change asynchronously after the game asks, so this polls until every
        // source reaches the wanted state. The last states read are returned so a failed
        // expectation shows which sources differ.
        return SoundTests::Eventually(
            device,
            [&]
            {
                std::vector<ALint> states;
                for (ALuint source : sources)
                    states.push_back(al.SourceInt(source, AL_SOURCE_STATE));
                return states;
            },
            [&](const std::vector<ALint>& states)
            { return std::ranges::all_of(states, [&](ALint state) { return state == wanted; }); });
    }
    ALint StateOnceIs(ALuint source, ALint wanted) { return StatesOnceAre({source}, wanted)[0]; }

    // The same game object across all tests; earlier tests may have left it at the title or in
    // play.
    RunningGame& game = RunningGame::Get();
    Core::Sound::OpenALSoundDevice& device = *game.SoundDevice;
    Game::Vendrask::GSFishPlay& state = *game.App->GameplayState;
    Game::Vendrask::GameStates::GSIntro& title = *game.App->IntroState;
    // Built on the sound thread.
    AlQueries al = SoundTests::OnSoundThread(device, [] { return AlQueries(); });
};

} // namespace

TEST_F(GameSounds, EachCatchPlaysItsKindsSoundFromTheEffectSource)
{
    game.StartGame();
    // Keeps the fish from reaching the camera by themselves, so the only catches are the ones made
    // below.
    game.MoveFishAway();
    const ALuint effect = Id(state.EffectSource);
    struct Case
    {
        std::uint8_t Mode;
        std::string Sound;
    };
    int fish = 0;
    // Rare, common, then rare again, so the source's buffer must switch back and forth rather than
    // keep its first sound.
    for (const Case& c : {Case{1, "Assets/Sounds/s_elite.wav"}, Case{0, "Assets/Sounds/s_default.wav"},
                          Case{1, "Assets/Sounds/s_elite.wav"}})
    {
        SCOPED_TRACE(c.Sound);
        // No sound on the effect source until the catch gives it one.
        Core::Async::SyncWait(device.Stop(state.EffectSource));
        // Detaching the buffer first means a sound left by an earlier catch cannot satisfy the
        // check.
        SoundTests::OnSoundThread(device, [&] { al.SetSourceInt(effect, AL_BUFFER, 0); });

        // A different fish for each catch.
        game.Catch(*state.Fish[fish++], c.Mode);
        // These three catches must leave the game running; otherwise the state would have changed
        // under the checks.
        ASSERT_TRUE(game.GameActive());
        EXPECT_EQ(Int(effect, AL_BUFFER), static_cast<ALint>(BufferOf(c.Sound)));
        EXPECT_EQ(Int(effect, AL_LOOPING), AL_FALSE);
    }
}

TEST_F(GameSounds, TheThemeLoopsWhileTheGameRunsAndStopsWhenItEnds)
{
    game.StartGame();
    const ALuint theme = Id(state.ThemeSource);
    // Waits for playing first, since the game's play request reaches OpenAL on the sound thread.
    EXPECT_EQ(StateOnceIs(theme, AL_PLAYING), AL_PLAYING);
    EXPECT_EQ(Int(theme, AL_BUFFER), static_cast<ALint>(BufferOf("Assets/Sounds/game_theme.wav")));
    EXPECT_EQ(Int(theme, AL_LOOPING), AL_TRUE);

    game.EndGame();
    ASSERT_TRUE(game.TitleActive());
    // Ending the game returns to the title, and the theme's source must reach stopped there.
    EXPECT_EQ(StateOnceIs(theme, AL_STOPPED), AL_STOPPED);
}

TEST_F(GameSounds, EveryFishSoundLoopsAtATenthWhileTheGameRunsAndStopsWhenItEnds)
{
    game.StartGame();
    game.MoveFishAway();
    const ALint fishSound = static_cast<ALint>(BufferOf("Assets/Sounds/Fish.wav"));
    // The counts below assume exactly 32 fish, one source each.
    ASSERT_EQ(state.Fish.size(), 32u);
    std::vector<ALuint> sources;
    for (const auto& fish : state.Fish)
        sources.push_back(Id(fish->Source));
    // Compared as whole vectors, so a failure lists every source's state.
    EXPECT_EQ(StatesOnceAre(sources, AL_PLAYING), std::vector<ALint>(32, AL_PLAYING));
    for (ALuint source : sources)
    {
        // Exact equality on the gain.
        EXPECT_EQ(Float(source, AL_GAIN), 0.1f);
        EXPECT_EQ(Int(source, AL_LOOPING), AL_TRUE);
        EXPECT_EQ(Int(source, AL_BUFFER), fishSound);
    }

    game.EndGame();
    ASSERT_TRUE(game.TitleActive());
    EXPECT_EQ(StatesOnceAre(sources, AL_STOPPED), std::vector<ALint>(32, AL_STOPPED));
}

TEST_F(GameSounds, TheTitleMusicPlaysOnceFromEachTitleAndStopsWhenTheTitleEnds)
{
    // Runs at least one frame, as the previous test may have left the game elsewhere than at the
    // title.
    ASSERT_TRUE(game.FramesUntil([&] { return game.TitleActive(); }));
    const ALuint music = Id(title.IntroSource);
    EXPECT_EQ(StateOnceIs(music, AL_PLAYING), AL_PLAYING);
    EXPECT_EQ(Int(music, AL_BUFFER), static_cast<ALint>(BufferOf("Assets/Sounds/intro.wav")));
    EXPECT_EQ(Int(music, AL_LOOPING), AL_FALSE) << "played once";

    RunningGame::PressSpace();
    // Space is cleared after one frame, so the game must begin within a few frames of it.
    ASSERT_TRUE(game.FramesUntil([&] { return game.GameActive(); }, 5));
    EXPECT_EQ(StateOnceIs(music, AL_STOPPED), AL_STOPPED);

    // Back at the title, the music starts again.
    game.EndGame();
    ASSERT_TRUE(game.TitleActive());
    // Returning to the title must restart the same source, still not looping.
    EXPECT_EQ(StateOnceIs(music, AL_PLAYING), AL_PLAYING);
    EXPECT_EQ(Int(music, AL_LOOPING), AL_FALSE);
}
