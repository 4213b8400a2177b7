#pragma once

#include "engine/core/async/task.hpp"

#include <memory>
#include <mutex>

namespace Core::Rendering
{
class IShader;
class Mesh;
class OpenGlTexture;
class Renderer;
} // namespace Core::Rendering

namespace Core::Sound
{
class ISound;
class OpenALSoundDevice;
} // namespace Core::Sound

namespace Game::Vendrask
{

// The assets every fish shares, loaded once: the fish mesh, the shader, the common and the rare
// fish's textures and the fish sound. A cache shared by concurrent loads on any thread.
class FishLoader
{
  public:
    FishLoader() = delete;

    struct Assets
    {
        // The first mesh of "Assets/m_tarv.fbx"; none when the model gave no mesh.
        std::shared_ptr<Core::Rendering::Mesh> Mesh;
        std::shared_ptr<Core::Rendering::IShader> Shader;
        // None when its image failed to load.
        std::shared_ptr<Core::Rendering::OpenGlTexture> Texture1;
        std::shared_ptr<Core::Rendering::OpenGlTexture> Texture2;
        std::shared_ptr<Core::Sound::ISound> Sound;

        bool AllPresent() const { return Mesh && Shader && Texture1 && Texture2 && Sound; }
    };

    // Completes at once when all five are present; otherwise loads all five and stores them
    // together, replacing what an overlapping load stored. Fails with a load's failure, storing
    // nothing then.
    static Core::Async::Task<> Load(Core::Rendering::Renderer& renderer,
                                    Core::Sound::OpenALSoundDevice& device);

    // The five as one consistent reading.
    static Assets Current();
    static std::shared_ptr<Core::Rendering::OpenGlTexture> Texture1() { return Current().Texture1; }
    static std::shared_ptr<Core::Rendering::OpenGlTexture> Texture2() { return Current().Texture2; }

  private:
    // Held only for the presence test, the store or a reading: never across a wait.
    static inline std::mutex lock_;
    static inline Assets assets_;
};

} // namespace Game::Vendrask
