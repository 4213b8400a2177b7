#pragma once

#include "tests/sound/al_queries.hpp"
#include "tests/sound/sound_thread.hpp"
#include "tests/sound/tone_files.hpp"
#include "tests/support/temporary_directory.hpp"

#include "engine/core/async/sync_wait.hpp"
#include "engine/sound/openal_sound.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace SoundTests
{

// A device on real OpenAL Soft, a folder for the files it loads, and OpenAL queries of what the
// device did.
class DeviceTest : public testing::Test
{
  protected:
    // The device ends before the test's own fixture members go: the objects placed there for its
    // loop to read (a listener, something a source follows) outlive it.
    void TearDown() override { device_.reset(); }

    std::shared_ptr<Core::Sound::OpenAlSound> Load(const std::string& path)
    {
        return std::dynamic_pointer_cast<Core::Sound::OpenAlSound>(
            Core::Async::SyncWait(device.LoadSound(path)));
    }

    // Writes the tone as a WAV file of the folder and loads it.
    std::shared_ptr<Core::Sound::OpenAlSound> LoadTone(const Tone& tone, const std::string& name = "tone.wav")
    {
        return Load(WriteTone(folder.PathOf(name), tone).string());
    }

    std::shared_ptr<Core::Sound::OpenAlSoundSource> NewSource()
    {
        return std::dynamic_pointer_cast<Core::Sound::OpenAlSoundSource>(
            Core::Async::SyncWait(device.CreateSource()));
    }

    TestSupport::TemporaryDirectory folder;
    std::unique_ptr<Core::Sound::OpenALSoundDevice> device_ =
        std::make_unique<Core::Sound::OpenALSoundDevice>();
    Core::Sound::OpenALSoundDevice& device = *device_;
    // Opened on the sound thread, after the device has opened OpenAL: one thread runs its set-up.
    AlQueries al = OnSoundThread(device, [] { return AlQueries(); });
};

} // namespace SoundTests
