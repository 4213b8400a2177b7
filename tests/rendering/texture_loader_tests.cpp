// Images decoded for real into textures of a real context, from small files written here.
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/async/thread_pool.hpp"
#include "engine/rendering/mesh_loader.hpp"
#include "engine/rendering/texture_loader.hpp"
#include "render_heartbeats.hpp"
#include "renderer_fixture.hpp"
#include "tests/support/occurrences.hpp"
#include "tests/support/temporary_directory.hpp"

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Core::Rendering::OpenGlTexture;
using Core::Rendering::TextureLoader;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using TestSupport::Occurrences;

namespace
{

using Rgba = std::array<std::uint8_t, 4>;

// A PNG of width × height pixels given top row first.
std::string Png(int width, int height, const std::vector<Rgba>& pixels)
{
    std::string bytes;
    const auto append = [](void* target, void* data, int size)
    {
        static_cast<std::string*>(target)->append(static_cast<const char*>(data),
                                                  static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &bytes, width, height, 4, pixels.data(), width * 4) == 0)
        throw std::runtime_error("cannot encode the test image");
    return bytes;
}

// A PNG of width × height black pixels of one bit each, packed by zlib: a few kilobytes that decode
// to width × height × 4 bytes.
std::string BlackPng(std::uint32_t width, std::uint32_t height)
{
    const auto bigEndian = [](std::uint32_t value)
    {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data)
    {
        const std::string typed = type + data;
        return bigEndian(static_cast<std::uint32_t>(data.size())) + typed +
               bigEndian(static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    // Bit depth 1, grey, deflate, the standard filters, not interlaced.
    const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x01\0\0\0\0", 5);
    // Each row: filter type 0, then its bits, all zero.
    const std::string rows(static_cast<std::size_t>(height) * (1 + (width + 7) / 8), '\0');
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot pack the test image");
    packed.resize(packedSize);
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// Returns once every job posted to the shared pool before the call has finished: one job per
// worker (the pool has four), none of which ends before all of them run at once.
void WaitUntilThePoolIsIdle()
{
    constexpr int Workers = 4;
    struct Meeting
    {
        std::mutex Lock;
        std::condition_variable Changed;
        int Arrived = 0;
        int Left = 0;
    };
    const auto meeting = std::make_shared<Meeting>();
    for (int i = 0; i < Workers; ++i)
        Core::Async::ThreadPool::Shared().Post(
            [meeting]
            {
                std::unique_lock lock(meeting->Lock);
                ++meeting->Arrived;
                meeting->Changed.notify_all();
                meeting->Changed.wait(lock, [&] { return meeting->Arrived == Workers; });
                ++meeting->Left;
                meeting->Changed.notify_all();
            });
    std::unique_lock lock(meeting->Lock);
    meeting->Changed.wait(lock, [&] { return meeting->Left == Workers; });
}

class TextureLoaderTest : public TestSupport::RendererWithWindow
{
  protected:
    const GladGLContext& Gl() const { return *Subject.GlApi; }

    // Runs the renderer's heartbeats on this thread, the render thread, until the load has ended.
    std::shared_ptr<OpenGlTexture> Finish(Core::Async::Task<std::shared_ptr<OpenGlTexture>> load)
    {
        return TestSupport::FinishWithHeartbeats(Subject, std::move(load), "the load");
    }

    std::shared_ptr<OpenGlTexture> Load(const std::string& path)
    {
        return Finish(TextureLoader(path).Load(Subject));
    }

    struct TextureContents
    {
        int Width = 0;
        int Height = 0;
        GLint InternalFormat = 0;
        std::vector<float> Rgba; // first row first, as the texture holds it

        const float* At(int x, int y) const { return &Rgba[(static_cast<std::size_t>(y) * Width + x) * 4]; }
        // The texel that nearest sampling fetches at a texture coordinate inside the texture.
        const float* Sample(glm::vec2 st) const
        {
            return At(std::clamp(static_cast<int>(st.x * static_cast<float>(Width)), 0, Width - 1),
                      std::clamp(static_cast<int>(st.y * static_cast<float>(Height)), 0, Height - 1));
        }
    };

    TextureContents Read(const OpenGlTexture& texture)
    {
        TextureContents contents;
        Gl().BindTexture(GL_TEXTURE_2D, texture.TextureId);
        Gl().GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &contents.Width);
        Gl().GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &contents.Height);
        Gl().GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &contents.InternalFormat);
        contents.Rgba.resize(static_cast<std::size_t>(contents.Width) * contents.Height * 4);
        Gl().GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, contents.Rgba.data());
        return contents;
    }

    TestSupport::TemporaryDirectory Files;
};

TEST_F(TextureLoaderTest, OnePixelImageGivesAOneByOneFloatTextureOfTheRenderer)
{
    const std::string path = Files.Write("dot.png", Png(1, 1, {{255, 128, 0, 64}}));

    const auto texture = Load(path);

    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Owner, &Subject);
    EXPECT_TRUE(Gl().IsTexture(texture->TextureId));
    const TextureContents contents = Read(*texture);
    EXPECT_EQ(contents.Width, 1);
    EXPECT_EQ(contents.Height, 1);
    EXPECT_EQ(contents.InternalFormat, GL_RGBA32F);
    // Each byte keeps its normalised value in floating point.
    EXPECT_FLOAT_EQ(contents.At(0, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(contents.At(0, 0)[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(contents.At(0, 0)[2], 0.0f);
    EXPECT_FLOAT_EQ(contents.At(0, 0)[3], 64.0f / 255.0f);
}

// A picture on a model, both through the loaders: each corner of a square shows the image's corner
// on the same side (the import flips v, and the image's top row is the texture's first row).
TEST_F(TextureLoaderTest, ImageIsUprightOnTheModelThatMapsIt)
{
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // Three by two, top row first: red, grey, green over blue, grey, white.
    const Rgba grey{128, 128, 128, 255};
    const std::string image = Files.Write("corners.png", Png(3, 2, {red, grey, green, blue, grey, white}));
    // A square facing +z, y up, mapped the usual way of model files: v = 0 at the image's bottom.
    const std::string model = Files.Write("square.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                                        "vt 0.1 0.2\nvt 0.9 0.2\nvt 0.9 0.8\nvt 0.1 0.8\n"
                                                        "f 1/1 2/2 3/3 4/4\n");

    Core::Rendering::MeshLoader meshLoader;
    meshLoader.Path = model;
    const auto batch = Core::Async::SyncWait(meshLoader.Load());
    const auto texture = Load(image);

    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->Meshes.size(), 1u);
    ASSERT_NE(texture, nullptr);
    const TextureContents contents = Read(*texture);
    ASSERT_EQ(contents.Width, 3);
    ASSERT_EQ(contents.Height, 2);
    int corners = 0;
    for (const Core::Rendering::Vertex& vertex : batch->Meshes[0]->Vertices)
    {
        const bool top = vertex.Position.y > 0.0f, left = vertex.Position.x < 0.0f;
        const Rgba& expected = top ? (left ? red : green) : (left ? blue : white);
        const float* texel = contents.Sample(vertex.TexCoord);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_FLOAT_EQ(texel[channel], static_cast<float>(expected[channel]) / 255.0f)
                << (top ? "top " : "bottom ") << (left ? "left" : "right") << ", channel " << channel;
        ++corners;
    }
    EXPECT_EQ(corners, 4);
}

// Refused data never reaches the main thread: the load ends without a heartbeat. The message says
// which file and what is wrong with it on one line, the trace on lines of its own below.
TEST_F(TextureLoaderTest, UndecodableFileGivesNullAndOneErrorNamingThePathAndTheReason)
{
    const std::string png = Png(2, 2, std::vector<Rgba>(4, Rgba{1, 2, 3, 4}));
    const struct
    {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"words.png", "These are words, not pixels.\n", "unknown image type"},
        {"cut-in-the-pixels.png", png.substr(0, 45), "outofdata"},
        // Cut in the header of its pixel chunk, which stb_image would name "I" from the bytes it finds
        // missing.
        {"cut-in-half.png", png.substr(0, png.size() / 2), "the data is damaged or cut short"},
    };
    for (const auto& c : cases)
    {
        const std::string path = Files.Write(c.Name, c.Bytes);
        CaptureStdout();
        const auto texture = Core::Async::SyncWait(TextureLoader(path).Load(Subject));
        const std::string output = GetCapturedStdout();

        EXPECT_EQ(texture, nullptr) << c.Name;
        const std::string line = "#[ERROR] STBLoader Path-" + path +
                                 ": Can't load image! Error: STBI could not load an image from the "
                                 "provided data: " +
                                 c.Reason + "\n";
        EXPECT_EQ(output.rfind(line, 0), 0u) << output;
        EXPECT_GT(output.size(), line.size() + 1) << "a stack trace follows; " << output;
        EXPECT_EQ(output.find('\r'), std::string::npos) << "nothing to overwrite the line on a terminal";
        EXPECT_EQ(Occurrences(output, "#[ERROR]"), 1u) << output;
        EXPECT_EQ(Occurrences(output, "[WARN]"), 0u) << output;
    }
}

// OpenGL would make such a texture without storage, and say so only on its debug output.
TEST_F(TextureLoaderTest, ImageLargerThanTheContextsTexturesGivesNullAndOneErrorNamingTheLimit)
{
    GLint largest = 0;
    Gl().GetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    const std::string limit = std::to_string(largest);
    const Rgba grey{90, 90, 90, 255};

    const auto atTheLimit = Load(Files.Write("limit.png", Png(largest, 1, std::vector<Rgba>(largest, grey))));
    ASSERT_NE(atTheLimit, nullptr);
    EXPECT_EQ(Read(*atTheLimit).Width, largest);

    const struct
    {
        const char* Name;
        int Width;
        int Height;
    } cases[] = {{"wide.png", largest + 1, 1}, {"tall.png", 1, largest + 1}};
    for (const auto& c : cases)
    {
        const std::string path =
            Files.Write(c.Name, Png(c.Width, c.Height, std::vector<Rgba>(largest + 1, grey)));
        CaptureStdout();
        const auto texture = Load(path);
        const std::string output = GetCapturedStdout();

        EXPECT_EQ(texture, nullptr) << c.Name;
        const std::string start = "#[ERROR] STBLoader Path-" + path +
                                  ": Can't load image! Error: the image is " + std::to_string(c.Width) +
                                  " x " + std::to_string(c.Height) + " pixels, more than the " + limit +
                                  " a side";
        EXPECT_EQ(output.rfind(start, 0), 0u) << output;
        EXPECT_EQ(Occurrences(output, "#[ERROR]"), 1u) << output;
    }
}

// Within the largest side, but 2 GiB of float texels: OpenGL here refuses such storage (from about
// 1.5 GiB). The caller is told, naming the file, rather than handed a texture of no size.
TEST_F(TextureLoaderTest, ImageOpenGlMakesNoStorageForFaultsTheLoadNamingThePath)
{
    GLint largest = 0;
    Gl().GetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GE(largest, 16384) << "the image must pass the check of its sides";
    const std::string path = Files.Write("vast.png", BlackPng(16384, 8192));

    std::shared_ptr<OpenGlTexture> texture;
    std::string fault;
    CaptureStdout();
    try
    {
        texture = Load(path);
    }
    catch (const Core::Rendering::TextureStorageError& error)
    {
        fault = error.what();
    }
    const std::string output = GetCapturedStdout();

    EXPECT_EQ(fault, "No texture for the image " + path +
                         ": OpenGL made no storage for a texture of 16384 x 8192 pixels: OutOfMemory");
    EXPECT_EQ(texture, nullptr) << "completed with a texture";
    EXPECT_EQ(Occurrences(output, "#[ERROR]"), 0u) << "left to the caller; " << output;
}

TEST_F(TextureLoaderTest, MissingFileEndsAtOnceWithOnlyTheFileLoadersError)
{
    const std::string path = Files.PathOf("missing.png");

    CaptureStdout();
    auto load = TextureLoader(path).Load(Subject);
    const bool endedAtOnce = load.IsCompleted();
    const auto texture = Core::Async::SyncWait(std::move(load));
    const std::string output = GetCapturedStdout();

    EXPECT_TRUE(endedAtOnce);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(output.rfind("#[ERROR] No file at path " + path + "#\n", 0), 0u) << output;
    EXPECT_EQ(Occurrences(output, "#[ERROR]"), 1u) << output;
}

Core::Async::Task<std::shared_ptr<OpenGlTexture>>
LoadNotingThread(const TextureLoader& loader, Core::Rendering::Renderer& renderer, std::thread::id& endedOn)
{
    auto texture = co_await loader.Load(renderer);
    endedOn = std::this_thread::get_id();
    co_return texture;
}

// Decoded on the pool, the textures wait for the renderer: they are made in its next heartbeat and
// the loads end there, on its thread. Each load makes its own texture.
TEST_F(TextureLoaderTest, TexturesExistOnlyAfterTheRenderersNextHeartbeat)
{
    const TextureLoader loader(Files.Write("pair.png", Png(2, 1, {{10, 20, 30, 255}, {40, 50, 60, 255}})));
    std::thread::id firstEndedOn, secondEndedOn;

    auto first = LoadNotingThread(loader, Subject, firstEndedOn);
    auto second = LoadNotingThread(loader, Subject, secondEndedOn);
    WaitUntilThePoolIsIdle();
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());

    Subject.RenderTask.Heartbeat();

    ASSERT_TRUE(first.IsCompleted());
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_EQ(firstEndedOn, std::this_thread::get_id());
    EXPECT_EQ(secondEndedOn, std::this_thread::get_id());
    const auto one = Core::Async::SyncWait(std::move(first));
    const auto other = Core::Async::SyncWait(std::move(second));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(one->TextureId, other->TextureId);
    EXPECT_NE(one->Id, other->Id);
    EXPECT_EQ(Read(*one).Rgba, Read(*other).Rgba);
}

} // namespace
