// A process whose sound device cannot start (the caller arranges that through the environment):
// it reports which operations completed and ends the way the game does. Its exit status is that
// of the sanitizers' checks, or 0.
#include "engine/core/async/task.hpp"
#include "engine/sound/openal_sound.hpp"
#include "engine/sound/openal_sound_device.hpp"
#include "engine/sound/openal_sound_source.hpp"
#include "engine/sound/process_exit.hpp"

#include <iostream>
#include <memory>
#include <string>

using namespace Core::Sound;

namespace
{

// The device holds the waiting operations; it stays reachable until the process ends.
OpenALSoundDevice* device = nullptr;

template <typename T> void Report(const std::string& name, const Core::Async::Task<T>& task)
{
    std::cout << name << ": " << (task.IsCompleted() ? "completed" : "waiting") << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    const std::string missing = argc > 1 ? argv[1] : "missing.wav";
    device = new OpenALSoundDevice();
    // Queued before the sound thread has even tried to start.
    Core::Async::Task<std::shared_ptr<ISoundSource>> early = device->CreateSource();

    Core::Async::Task<std::shared_ptr<ISound>> empty = device->LoadSound("");
    Core::Async::Task<std::shared_ptr<ISound>> absent = device->LoadSound(missing);
    const auto source = std::make_shared<OpenAlSoundSource>(*device, 1);
    const auto silence = std::make_shared<OpenAlSound>(*device);
    Core::Async::Task<void> playEmpty = device->Play(source, silence);
    Core::Async::Task<void> playNothing = device->Play(nullptr, silence);

    // Returns once the sound thread has ended: after a failed start nothing will ever run the
    // queue again.
    device->Dispose();
    Core::Async::Task<std::shared_ptr<ISoundSource>> late = device->CreateSource();
    Core::Async::Task<void> listen = device->UseListener(nullptr);
    Core::Async::Task<void> stop = device->Stop(source);

    Report("CreateSource before", early);
    Report("LoadSound empty", empty);
    Report("LoadSound missing", absent);
    Report("Play empty sound", playEmpty);
    Report("Play no source", playNothing);
    Report("CreateSource after", late);
    Report("UseListener", listen);
    Report("Stop", stop);
    EndProcess(0);
}
