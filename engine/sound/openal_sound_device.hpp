#pragma once

#include "engine/core/async/completion_source.hpp"
#include "engine/core/async/task.hpp"
#include "engine/core/engine_resource.hpp"
#include "engine/core/engine_task.hpp"
#include "engine/core/guid.hpp"
#include "engine/core/shared_transform.hpp"
#include "engine/core/stopwatch.hpp"
#include "engine/core/transform.hpp"
#include "engine/sound/device_link.hpp"
#include "engine/sound/openal_api.hpp"
#include "engine/sound/openal_sound.hpp"
#include "engine/sound/openal_sound_source.hpp"
#include "engine/sound/sound_device.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace Core::Sound
{

// The system's sound device: OpenAL Soft on a thread of its own. The constructor starts the sound
// thread, which opens OpenAL and then loops for the life of the process: each pass runs the work
// queued on SoundTask, moves the playing sources that follow an object, and places the listener.
// Every OpenAL call is made on that thread; the operations below first await SoundTask and so
// continue there, and so does whoever awaits them.
//
// When OpenAL cannot be loaded or opened the failure is logged and the thread ends; from then on
// the operations that need the thread never complete (a cached, empty or missing path and a play of
// an empty sound still do).
//
// The sound thread is detached and runs at the default priority. It may be inside OpenAL at any
// moment, so the process must not end by returning from main, which would run static destructors
// and OpenAL Soft's own teardown under it: end it with Core::Sound::EndProcess (process_exit.hpp).
class OpenALSoundDevice final : public Core::EngineResource, public ISoundDevice
{
  public:
    // Starts the sound thread and returns at once; makes no OpenAL call itself.
    OpenALSoundDevice();
    // Disposes the device and waits until the sound thread is done with it; never destroy it on the
    // sound thread, nor in code that the end of a load runs (a caller of LoadSound going on).
    ~OpenALSoundDevice() override;

    // The device's work queue; its heartbeat runs once per pass, on the sound thread only.
    Core::EngineTask SoundTask;

    // A sound, cached by path (letter case counts). A cached path completes at once on the calling
    // thread, and so do the empty path and a missing file (each with a new empty sound). Other
    // extensions than ".wav" are converted with ffmpeg first; the file is read off the sound
    // thread, uploaded on it. Fails with the reader's, the converter's or the file's error,
    // NotSupportedError for anything but 8- or 16-bit PCM with 1 or 2 channels, std::out_of_range
    // for a file without sample data. Loads of one file that overlap, however its path is spelt,
    // are one load: the later ones wait for it and go on where it ends, with its sound (cached
    // under each of their paths) or its failure. A failure is not kept. A load under way when the
    // device is disposed or destroyed ends all the same: with its sound when its upload was queued
    // before the loop ended, otherwise with "The sound device was destroyed while loading <path>".
    Async::Task<std::shared_ptr<ISound>> LoadSound(std::string path) override;
    // A new OpenAlSoundSource with default settings, an all-zero transform and nothing attached.
    Async::Task<std::shared_ptr<ISoundSource>> CreateSource() override;
    // Copies the source's id, its whole Settings and the sound's buffer now, on the calling thread,
    // then plays on the sound thread from the start of the sound. Completes at once, doing nothing,
    // for a missing source or sound and for an empty sound.
    Async::Task<void> Play(std::shared_ptr<ISoundSource> source, std::shared_ptr<ISound> sound) override;
    Async::Task<void> Stop(std::shared_ptr<ISoundSource> source) override;
    // The listener follows this object's transform from the pass that runs this on; none keeps it
    // at the origin.
    Async::Task<void> UseListener(Core::ITransform* listener) override;

    // Reads and clears both OpenAL error states and logs them; true when neither held an error.
    // Sound thread only.
    bool CheckError();

    // The play time a playing source has left, in 100-nanosecond ticks; none for a source that is
    // not in the table. Sound thread only.
    std::optional<std::int64_t> RemainingPlayTime(const ISoundSource& source) const;

    void Dispose() override { EngineResource::Dispose(); }

  protected:
    // Stops the loop. As the sound thread leaves its last pass it takes no more loads or unloads,
    // runs the work still queued and releases OpenAL; on any other thread this waits until that
    // has happened. Other operations that wait for the sound thread afterwards never complete. The
    // device itself is not closed.
    void Disposing() override;

  private:
    // Sounds reach their device through its link, which outlives it.
    friend class OpenAlSound;

    // Reached through ISoundDevice only.
    Async::Task<void> Unload(ISound& sound) override;
    // Deletes the buffer on the sound thread and forgets the sound's paths, if the device still
    // runs; a stopped device has released its sounds already.
    static Async::Task<void> Unload(std::shared_ptr<DeviceLink> link, std::uint32_t buffer, Core::Guid id);

    struct IdentityHash
    {
        std::size_t operator()(const std::shared_ptr<OpenAlSoundSource>& source) const noexcept
        {
            return std::hash<Core::EngineResource>()(*source);
        }
    };
    struct IdentityEqual
    {
        bool operator()(const std::shared_ptr<OpenAlSoundSource>& left,
                        const std::shared_ptr<OpenAlSoundSource>& right) const noexcept
        {
            return left->Equals(right.get());
        }
    };
    // Playing source and its remaining play time in ticks.
    using PlayTimeTable =
        std::unordered_map<std::shared_ptr<OpenAlSoundSource>, std::int64_t, IdentityHash, IdentityEqual>;

    // The sound thread's entry: opens OpenAL, runs the loop, and ends it (StopAndRelease).
    void Configure();
    void Run();
    // False when a continuation failed and the rest of the queue is still waiting.
    bool RunHeartbeat();
    // After the loop: no more work comes through the link, what is queued runs, OpenAL goes.
    void StopAndRelease();
    void AdvancePlayTimes(std::int64_t elapsed, std::vector<std::shared_ptr<OpenAlSoundSource>>& finished);
    void PlaceListener();
    // The source's transform takes the followed object's position and normalised direction (+Y for
    // a zero one, as a transform takes it), which are returned.
    Core::SharedTransform::Pose Follow(OpenAlSoundSource& source, Core::ITransform& followed);
    void SendPlacement(std::uint32_t sourceId, const glm::vec3& position, const glm::vec3& direction);
    void ReleaseOpenAl();

    using LoadUnderWay = Async::CompletionSource<std::shared_ptr<OpenAlSound>>;
    // A load under way and the paths of its callers, under which its sound is cached.
    struct SharedLoad
    {
        LoadUnderWay Done;
        std::vector<std::string> Paths;
    };
    // What a load of a path that is not cached finds: the sound cached meanwhile, the load of its
    // file already under way, or a load of its own, registered for the later ones to wait for.
    struct LoadTurn
    {
        // The file's SameFileKey.
        std::string Key;
        std::shared_ptr<OpenAlSound> Cached;
        LoadUnderWay Load;
        bool Mine = false;
    };

    std::shared_ptr<OpenAlSound> CachedSound(const std::string& path) const;
    LoadTurn JoinLoad(const std::string& path);
    // Forgets the load and caches its sound in one locked step, so that a load of the file that
    // starts later finds one or the other; none loaded gives a new empty sound. Returns the load's
    // fault, or the one that keeps the sound from the cache (whose buffer is then deleted): the
    // load is forgotten whatever fails.
    std::exception_ptr EndLoad(const std::string& key, std::shared_ptr<OpenAlSound>& sound,
                               std::exception_ptr fault) noexcept;
    // Converts, reads and uploads: the load itself, which callers of one file share. Completes
    // with none when there is nothing to load, and fails off the sound thread when the device has
    // stopped or gone meanwhile.
    Async::Task<std::shared_ptr<OpenAlSound>> LoadFile(std::string path, std::shared_ptr<DeviceLink> link);
    // Creates the sound on the sound thread from the whole WAV file in memory that was read at
    // path. Fails when OpenAL refuses the samples, leaving no buffer.
    std::shared_ptr<OpenAlSound> Upload(const std::string& path, std::span<const std::byte> file);

    // Read by the loop at the top of each pass; set by Configure, cleared by Disposing.
    std::atomic<bool> Running{false};
    // Set by Disposing before it clears Running, so a Configure that has not reached the loop yet
    // does not start it.
    std::atomic<bool> stopRequested_{false};
    AlApi al_;
    AlcApi alc_;
    // Started just before the loop; each pass reads it once.
    Core::Stopwatch Clock;
    // Fulfilled by the sound thread when it is done with the device: start-up failed, or the loop
    // has left and OpenAL is released.
    std::shared_future<void> soundThreadDone_;

    // Looked up on any thread, written on the sound thread; the lock covers both tables.
    mutable std::mutex soundsLock_;
    std::unordered_map<std::string, std::shared_ptr<OpenAlSound>> Sounds;
    // The loads under way, one per file, by SameFileKey, until their end.
    std::unordered_map<std::string, SharedLoad> loadsUnderWay_;
    // Stopped as the loop ends and cut by the destructor: the loads and unloads still off the sound
    // thread then queue nothing more, and once it is cut touch nothing of the device.
    const std::shared_ptr<DeviceLink> link_ = std::make_shared<DeviceLink>(this);

    // Sound thread only, as are the rest.
    PlayTimeTable PlayTimes;
    Core::ITransform* Listener = nullptr;
    ALCdevice* DeviceHandle = nullptr;
    ALCcontext* ContextHandle = nullptr;
    std::int64_t LastPassTime = 0;
};

} // namespace Core::Sound
