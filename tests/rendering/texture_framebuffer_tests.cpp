/*
 * Tests OpenGlTexture and Framebuffer against a live OpenGL context from the GpuTest fixture.
 * Textures are made with a size truncated to whole pixels, either filled or left empty. They are
 * then bound to a unit for a renderer's shader and read back with GetTextureImage. Framebuffers
 * gain colour and depth textures through WithTexture, and BindDraw or BindRead select them with a
 * full-size viewport. The helpers query state straight from OpenGL, so each expectation checks
 * what the driver holds rather than what the objects report.
 */
#include "batch_vertex_shader.hpp"
#include "engine/rendering/batch.hpp"
#include "engine/rendering/framebuffer.hpp"
#include "engine/rendering/opengl_texture.hpp"
#include "gpu_fixture.hpp"
#include "tests/support/occurrences.hpp"

#include <array>
#include <limits>
#include <string>
#include <vector>

using Core::Rendering::Batch;
using Core::Rendering::Framebuffer;
using Core::Rendering::OpenGlTexture;
using Core::Rendering::Renderer;
using Core::Rendering::TextureStorageError;
using TestSupport::BatchVertexShader;

namespace
{

class TextureTest : public TestSupport::GpuTest
{
  protected:
    // Starts at -1 so that a query which writes nothing shows as -1, a value none of the checked
    // states can take.
    GLint Integer(GLenum name)
    {
        GLint value = -1;
        Gl().GetIntegerv(name, &value);
        return value;
    }

    // GL_VIEWPORT writes four integers, x, y, width and height, into the vector's consecutive
    // components.
    glm::ivec4 Viewport()
    {
        glm::ivec4 viewport;
        Gl().GetIntegerv(GL_VIEWPORT, &viewport[0]);
        return viewport;
    }

    // Width and height of mip level 0 as OpenGL stored them, so truncated or clamped sizes can be
    // compared.
    glm::ivec2 LevelSize(const OpenGlTexture& texture)
    {
        glm::ivec2 size;
        Gl().GetTextureLevelParameteriv(texture.TextureId, 0, GL_TEXTURE_WIDTH, &size.x);
        Gl().GetTextureLevelParameteriv(texture.TextureId, 0, GL_TEXTURE_HEIGHT, &size.y);
        return size;
    }
};

// Samples the texture over twice its own extent, centred: a quarter of the way in on each side
// lies outside it.
constexpr const char* WideSampling = R"(#version 450 core
in vec2 vTexCoord;
uniform sampler2D image;
out vec4 colour;
void main() { colour = texture(image, vTexCoord * 2.0 - 0.5); }
)";

// Four GiB of float texels, though no side is longer than a texture's may be: OpenGL here refuses
// the storage with GL_OUT_OF_MEMORY.
const glm::vec2 RefusedSize(16384, 16384);

// A component of 0.5 is stored in an 8-bit target as 128, since 0.5 × 255 = 127.5 rounds up, which
// is the orange the drawing test expects.
constexpr const char* Orange = R"(#version 450 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.5, 0.0, 1.0); }
)";

} // namespace

// GL_TEXTURE0 to GL_TEXTURE16 map to their index; GL_TEXTURE17, an enum that names no unit, zero
// and the largest 32-bit value all give 0, the same as GL_TEXTURE0.
TEST(OpenGlTextureUnits, ReadEnumGivesTheUnitIndex)
{
    const struct
    {
        std::uint32_t Unit;
        std::int32_t Index;
    } cases[] = {{GL_TEXTURE0, 0},
                 {GL_TEXTURE1, 1},
                 {GL_TEXTURE7, 7},
                 {GL_TEXTURE16, 16},
                 {GL_TEXTURE17, 0},
                 {GL_TEXTURE_2D, 0},
                 {0, 0},
                 {std::numeric_limits<std::uint32_t>::max(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(OpenGlTexture::ReadEnum(c.Unit), c.Index) << std::hex << c.Unit;
}

TEST_F(TextureTest, FractionalSizesTruncateForTexturesAndViewports)
{
    // 800.7 × 600.2 yields an 800 × 600 level, so the size is truncated, not rounded.
    Framebuffer target(Subject, glm::vec2(800.7f, 600.2f));
    target.WithTexture(GL_RGBA, GL_RGBA8, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(LevelSize(*target.ColorTexture), glm::ivec2(800, 600));

    // A stray viewport is set first so the check shows BindDraw replacing it with the
    // framebuffer's full extent; the same is done before BindRead.
    Gl().Viewport(1, 2, 3, 4);
    target.BindDraw(Subject);
    EXPECT_EQ(Viewport(), glm::ivec4(0, 0, 800, 600));
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.Fbo));
    Gl().Viewport(1, 2, 3, 4);
    target.BindRead(Subject);
    EXPECT_EQ(Viewport(), glm::ivec4(0, 0, 800, 600));
    EXPECT_EQ(Integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(target.Fbo));

    // A negative width gives a level 0 pixels wide, while the other side keeps its 3.
    OpenGlTexture negative(Subject, glm::vec2(-5.0f, 3.0f), {}, GL_RGBA, GL_RGBA8);
    EXPECT_EQ(LevelSize(negative), glm::ivec2(0, 3));
}

TEST_F(TextureTest, TextureHoldsItsPixelsWithFixedSampling)
{
    const std::array<std::uint8_t, 8> pixels{255, 0, 0, 255, 0, 255, 0, 255};
    // Making the texture leaves it bound to the active unit's 2D target, which the next check
    // reads.
    OpenGlTexture texture(Subject, glm::vec2(2, 1), std::as_bytes(std::span(pixels)), GL_RGBA, GL_RGBA8);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.TextureId));
    std::array<std::uint8_t, 8> stored{};
    Gl().GetTextureImage(texture.TextureId, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored.size(), stored.data());
    EXPECT_EQ(stored, pixels);

    // Sampled over twice its extent: nearest texels inside, white outside.
    auto target = ColourTarget(8, 8);
    auto shader = ShaderFromTexts(BatchVertexShader, WideSampling);
    auto batch = Batch::CreateFullscreenMesh();
    batch->PushToRenderer(Subject);
    Clear(*target);
    Subject.Shader(shader);
    // Binds to unit 3 and points the shader's image sampler at that unit.
    texture.Bind(Subject, GL_TEXTURE3, "image");
    Gl().BindVertexArray(batch->Vao);
    batch->Draw(Subject, glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f));

    const auto row = ReadColour(*target);
    using TestSupport::Rgba;
    const Rgba white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    // Pixel x of the 8-wide row has coordinate (x + 0.5) / 8, which the shader turns into (x +
    // 0.5) / 4 - 0.5. So x = 1 gives -0.125, outside; x = 2 and 3 give 0.125 and 0.375, the red
    // texel; x = 4 and 5 give 0.625 and 0.875, green; x = 6 gives 1.125, outside.
    const std::array<Rgba, 8> expected{white, white, red, red, green, green, white, white};
    for (int x = 0; x < 8; ++x)
    {
        // Row 4 samples at 4.5 / 4 - 0.5 = 0.625, inside the one-texel height. Row 0 samples at
        // -0.375, outside, so it is white throughout.
        EXPECT_EQ(row[static_cast<std::size_t>(4 * 8 + x)], expected[static_cast<std::size_t>(x)]) << x;
        EXPECT_EQ(row[static_cast<std::size_t>(0 * 8 + x)], white) << x;
    }
}

TEST_F(TextureTest, BindSetsUnitTextureAndSamplerForTheOwnerOnly)
{
    OpenGlTexture first(Subject, glm::vec2(1, 1), {}, GL_RGBA, GL_RGBA8);
    OpenGlTexture second(Subject, glm::vec2(1, 1), {}, GL_RGBA, GL_RGBA8);
    auto shader = ShaderFromTexts(BatchVertexShader, WideSampling);
    Subject.Shader(shader);
    // The program this renderer built for the shader, whose image uniform the sampler lambda reads
    // back.
    const GLuint program = shader->ProgramFor(Subject)->Id;
    const auto sampler = [&]
    {
        GLint unit = -1;
        Gl().GetUniformiv(program, Gl().GetUniformLocation(program, "image"), &unit);
        return unit;
    };

    first.Bind(Subject, GL_TEXTURE5, "image");
    // The second texture replaces the first on unit 5, and the sampler holds the unit's index 5,
    // not the GL_TEXTURE5 enum.
    second.Bind(Subject, GL_TEXTURE5, "image");
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(second.TextureId));
    EXPECT_EQ(sampler(), 5);

    // Bind and Unbind through a renderer that does not own the texture leave the active unit at
    // GL_TEXTURE0 and the sampler at 5.
    Renderer other;
    Gl().ActiveTexture(GL_TEXTURE0);
    first.Bind(other, GL_TEXTURE2, "image");
    first.Unbind(other, GL_TEXTURE5);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(sampler(), 5);

    // Unbinding through the owner selects unit 5 and clears its 2D binding.
    second.Unbind(Subject, GL_TEXTURE5);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
}

TEST_F(TextureTest, DepthOnlyFramebufferDrawsAndReadsNoColourUntilItGetsSome)
{
    Framebuffer target(Subject, glm::vec2(32, 32));
    // An unsized depth format is passed; the level still gets depth bits, as the
    // GL_TEXTURE_DEPTH_SIZE query below shows.
    target.WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_DEPTH_ATTACHMENT);
    ASSERT_NE(target.DepthTexture, nullptr);
    EXPECT_EQ(target.ColorTexture, nullptr);
    GLint internalFormat = 0;
    Gl().GetTextureLevelParameteriv(target.DepthTexture->TextureId, 0, GL_TEXTURE_DEPTH_SIZE,
                                    &internalFormat);
    EXPECT_GT(internalFormat, 0);

    // With no colour texture both binds set the draw and read buffers to GL_NONE, which keeps the
    // framebuffer complete.
    target.BindDraw(Subject);
    target.BindRead(Subject);
    EXPECT_EQ(Integer(GL_DRAW_BUFFER), GL_NONE);
    EXPECT_EQ(Integer(GL_READ_BUFFER), GL_NONE);
    EXPECT_EQ(Gl().CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    // Adding colour later switches both buffers to the new attachment on the next binds.
    target.WithTexture(GL_RGBA, GL_RGBA8, GL_COLOR_ATTACHMENT0);
    target.BindDraw(Subject);
    target.BindRead(Subject);
    EXPECT_EQ(Integer(GL_DRAW_BUFFER), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(Integer(GL_READ_BUFFER), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(Gl().CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    Gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(TextureTest, DisposingTheFramebufferDeletesEachTextureOnce)
{
    Framebuffer target(Subject, glm::vec2(16, 16));
    target.WithTexture(GL_RGBA, GL_RGBA8, GL_COLOR_ATTACHMENT0);
    target.WithTexture(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT);
    const GLuint colour = target.ColorTexture->TextureId, depth = target.DepthTexture->TextureId;

    // One Dispose deletes both textures and marks both OpenGlTexture objects disposed.
    target.Dispose();
    EXPECT_FALSE(Gl().IsTexture(colour));
    EXPECT_FALSE(Gl().IsTexture(depth));
    EXPECT_TRUE(target.ColorTexture->IsDisposed());
    EXPECT_TRUE(target.DepthTexture->IsDisposed());

    // Names are reused: a second Dispose must not delete the textures that now carry them.
    OpenGlTexture reuse(Subject, glm::vec2(1, 1), {}, GL_RGBA, GL_RGBA8);
    OpenGlTexture reuseToo(Subject, glm::vec2(1, 1), {}, GL_RGBA, GL_RGBA8);
    target.Dispose();
    EXPECT_TRUE(Gl().IsTexture(reuse.TextureId));
    EXPECT_TRUE(Gl().IsTexture(reuseToo.TextureId));
}

TEST_F(TextureTest, AttachingAgainDeletesTheTextureItReplaces)
{
    const struct
    {
        const char* Name;
        GLenum Format, InternalFormat;
        GLenum FirstAttachment, SecondAttachment;
    } cases[] = {
        {"colour twice", GL_RGBA, GL_RGBA8, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT0},
        {"depth twice", GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT, GL_DEPTH_ATTACHMENT},
        // Either colour attachment becomes the one colour texture: the first must not stay
        // attached where it was.
        {"colour at another point", GL_RGBA, GL_RGBA8, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1},
    };
    for (const auto& c : cases)
    {
        Framebuffer target(Subject, glm::vec2(8, 8));
        // Returns a reference to the framebuffer's own member, so calls after the second
        // WithTexture see the texture that replaced the first.
        const auto slot = [&]() -> std::shared_ptr<OpenGlTexture>&
        { return c.FirstAttachment == GL_DEPTH_ATTACHMENT ? target.DepthTexture : target.ColorTexture; };

        target.WithTexture(c.Format, c.InternalFormat, c.FirstAttachment);
        // This copy keeps the first texture object alive after the framebuffer drops it, so its
        // disposal can still be checked.
        const std::shared_ptr<OpenGlTexture> replaced = slot();
        ASSERT_NE(replaced, nullptr) << c.Name;
        target.WithTexture(c.Format, c.InternalFormat, c.SecondAttachment);

        ASSERT_NE(slot(), nullptr) << c.Name;
        EXPECT_NE(slot(), replaced) << c.Name;
        EXPECT_TRUE(replaced->IsDisposed()) << c.Name;
        EXPECT_FALSE(Gl().IsTexture(replaced->TextureId)) << c.Name;
        // Only the second attachment point may name a texture. In the third case attachment 0 must
        // read 0 after the texture moved to 1; in the first two cases both points are the same and
        // name the new texture.
        for (GLenum attachment : {c.FirstAttachment, c.SecondAttachment})
        {
            GLint attached = -1;
            Gl().GetNamedFramebufferAttachmentParameteriv(target.Fbo, attachment,
                                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
            const GLint expected =
                attachment == c.SecondAttachment ? static_cast<GLint>(slot()->TextureId) : 0;
            EXPECT_EQ(attached, expected) << c.Name << ", attachment " << std::hex << attachment;
        }
        // WithTexture leaves no framebuffer bound.
        EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), 0) << c.Name;
        EXPECT_TRUE(Gl().IsTexture(slot()->TextureId)) << c.Name;
    }
}

TEST_F(TextureTest, DrawingGoesToTheColourTextureWhereverItIsAttached)
{
    const struct
    {
        const char* Name;
        // Attachment points passed to WithTexture in order; the last one ends up holding the
        // colour texture.
        std::vector<GLenum> Attachments;
    } cases[] = {
        {"at attachment 1", {GL_COLOR_ATTACHMENT1}},
        {"moved from attachment 0 to 1", {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}},
        {"moved from attachment 1 to 0", {GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT0}},
    };
    auto shader = ShaderFromTexts(BatchVertexShader, Orange);
    auto batch = Batch::CreateFullscreenMesh();
    batch->PushToRenderer(Subject);
    const TestSupport::Rgba orange{255, 128, 0, 255};
    for (const auto& c : cases)
    {
        Framebuffer target(Subject, glm::vec2(4, 4));
        for (GLenum attachment : c.Attachments)
            target.WithTexture(GL_RGBA, GL_RGBA8, attachment);

        Clear(target);
        Subject.Shader(shader);
        Gl().BindVertexArray(batch->Vao);
        batch->Draw(Subject, glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f));

        // The 4 × 4 texture's sixteen texels in rows; index 5 is row 1, column 1, since 1 × 4 + 1
        // = 5.
        std::array<TestSupport::Rgba, 16> stored{};
        Gl().GetTextureImage(target.ColorTexture->TextureId, 0, GL_RGBA, GL_UNSIGNED_BYTE, sizeof stored,
                             stored.data());
        EXPECT_EQ(stored[5], orange) << c.Name << ": the colour texture holds the drawing";
        // PixelAt reads through the framebuffer, so its read buffer has to follow the colour
        // texture to whichever attachment it was moved to.
        EXPECT_EQ(PixelAt(target, 1, 1), orange) << c.Name << ": reading gives it back";
        Gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// A texture without storage would sample as nothing and draw nowhere. The refusal's error is taken
// with it, not left for the next check of an OpenGL error to find.
TEST_F(TextureTest, TextureOpenGlMakesNoStorageForIsNoTextureAndNoAttachment)
{
    // Construction must throw TextureStorageError naming the size and the OpenGL error. Reaching
    // ADD_FAILURE means a texture was made, and its level size is reported.
    try
    {
        OpenGlTexture texture(Subject, RefusedSize, {}, GL_RGBA, GL_RGBA32F);
        ADD_FAILURE() << "made, with a level of " << LevelSize(texture).x << " x " << LevelSize(texture).y;
    }
    catch (const TextureStorageError& error)
    {
        EXPECT_STREQ(error.what(),
                     "OpenGL made no storage for a texture of 16384 x 16384 pixels: OutOfMemory");
    }
    EXPECT_EQ(Gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));

    Framebuffer target(Subject, RefusedSize);
    testing::internal::CaptureStdout();
    // WithTexture does not throw on the same refusal. It prints an ERROR line naming the
    // framebuffer's id and the attachment, and leaves ColorTexture null.
    target.WithTexture(GL_RGBA, GL_RGBA32F, GL_COLOR_ATTACHMENT0);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(target.ColorTexture, nullptr);
    EXPECT_EQ(TestSupport::Occurrences(output, "#[ERROR] " + target.Id.ToString() +
                                                   " Cant create FBO texture target ColorAttachment0#\n"),
              1u)
        << output;
    // That line is the only error printed, so the refusal is not reported a second time.
    EXPECT_EQ(TestSupport::Occurrences(output, "#[ERROR]"), 1u) << output;
    EXPECT_EQ(Gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    target.BindDraw(Subject);
    // Without a colour texture BindDraw sets the draw buffer to GL_NONE, as in the depth-only
    // case.
    EXPECT_EQ(Integer(GL_DRAW_BUFFER), GL_NONE) << "no colour attachment to draw into";
    Gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
}
