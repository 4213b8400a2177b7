/*
 * Tests how the renderer logs OpenGL debug messages and how named debug groups are numbered,
 * pushed and popped. The fixture creates a window through the renderer, captures stdout around GL
 * calls, and compares each log line against a prefix built from the renderer's Id. Some tests
 * replace the context's callback with Collect to record raw messages, and read
 * GL_DEBUG_GROUP_STACK_DEPTH to see pushes and pops. Group ids come from a registry that every
 * test shares, so the expectations are measured from LastId and Groups.size() as read when a test
 * starts.
 */
#include "engine/core/silk_window.hpp"
#include "engine/rendering/renderer.hpp"
#include "engine/rendering/renderer_debug_group.hpp"
#include "tests/support/window_frames.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Core::Rendering::BatchSet;
using Core::Rendering::DebugGroupScope;
using Core::Rendering::IRenderPass;
using Core::Rendering::RenderDebugGroupController;
using Core::Rendering::RendererDebugGroup;
using Core::Rendering::RenderPassStatistics;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{

class DebugOutput : public testing::Test
{
  protected:
    // The window is created first because every test needs its context before it makes any GL
    // call.
    void SetUp() override { Window = Subject.CreateWindow(); }

    const GladGLContext& Gl() { return *Subject.GlApi; }

    // The depth counts the default group at the bottom of the stack, so it reads 1 with no group
    // pushed and 2 with one pushed.
    GLint GroupDepth()
    {
        GLint depth = 0;
        Gl().GetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &depth);
        return depth;
    }

    // Every expected log line begins with this prefix, followed by the source name and then the
    // message.
    std::string Prefix() { return "[WARN] " + Subject.Id.ToString() + " GL error: "; }

    Core::Rendering::Renderer Subject;
    std::shared_ptr<Core::SilkWindow> Window;
};

struct Message
{
    GLenum Source;
    GLenum Type;
    GLuint Id;
    std::string Text;
};

// Stands in for the renderer's callback while a test watches what OpenGL reports.
void GLAD_API_PTR Collect(GLenum source, GLenum type, GLuint id, GLenum, GLsizei length, const GLchar* text,
                          const void* messages)
{
    // The user parameter is the vector passed to DebugMessageCallback. Exactly `length` bytes are
    // copied, so the text does not depend on a terminator.
    static_cast<std::vector<Message>*>(const_cast<void*>(messages))
        ->push_back(Message{source, type, id, std::string(text, static_cast<std::size_t>(length))});
}

} // namespace

TEST_F(DebugOutput, RealOpenGlErrorIsLoggedAsAWarningAboutTheRenderer)
{
    CaptureStdout();
    // A buffer name that was never generated: an invalid operation in the core profile.
    Gl().BindBuffer(GL_ARRAY_BUFFER, 4242);
    const std::string output = GetCapturedStdout();
    const std::string head = Prefix() + "DebugSourceApi, message: ";
    // rfind with position 0 returns 0 only when the output begins with the head.
    ASSERT_EQ(output.rfind(head, 0), 0u) << output;
    // The + 1 requires some message text besides the trailing newline.
    EXPECT_GT(output.size(), head.size() + 1);
    // The only newline must be the last character, so the warning takes a single line.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line";
}

TEST_F(DebugOutput, SeverityDecidesTheLevel)
{
    // Low-severity messages are off by default; turned on here so that they reach the callback.
    Gl().DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    struct Case
    {
        GLenum Source;
        GLenum Severity;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_SEVERITY_HIGH, "DebugSourceApplication, message: high"},
        {GL_DEBUG_SOURCE_THIRD_PARTY, GL_DEBUG_SEVERITY_MEDIUM, "DebugSourceThirdParty, message: medium"},
        {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_SEVERITY_LOW, ""},
        {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_SEVERITY_NOTIFICATION, ""},
    };
    for (const Case& c : cases)
    {
        // The text sent is the last word of the expected line, for example "high" from "message:
        // high". The silent severities send "quiet" and expect no output at all.
        const std::string text = c.Expected.empty() ? "quiet" : c.Expected.substr(c.Expected.rfind(' ') + 1);
        CaptureStdout();
        Gl().DebugMessageInsert(c.Source, GL_DEBUG_TYPE_OTHER, 1, c.Severity,
                                static_cast<GLsizei>(text.size()), text.c_str());
        EXPECT_EQ(GetCapturedStdout(), c.Expected.empty() ? "" : Prefix() + c.Expected + "\n") << c.Severity;
    }
}

TEST_F(DebugOutput, EverySourceHasItsName)
{
    const std::vector<std::pair<GLenum, std::string>> names = {
        {GL_DEBUG_SOURCE_API, "DebugSourceApi"},
        {GL_DEBUG_SOURCE_WINDOW_SYSTEM, "DebugSourceWindowSystem"},
        {GL_DEBUG_SOURCE_SHADER_COMPILER, "DebugSourceShaderCompiler"},
        {GL_DEBUG_SOURCE_THIRD_PARTY, "DebugSourceThirdParty"},
        {GL_DEBUG_SOURCE_APPLICATION, "DebugSourceApplication"},
        {GL_DEBUG_SOURCE_OTHER, "DebugSourceOther"},
    };
    // The text is the given number of bytes, not up to a terminator.
    const char text[] = "exactly this, not more";
    for (const auto& [source, name] : names)
    {
        CaptureStdout();
        // A length of 12 takes only "exactly this" from the 22-character text, so the logged line
        // must stop there.
        Subject.ErrorCallback(source, GL_DEBUG_TYPE_ERROR, 7, GL_DEBUG_SEVERITY_HIGH, 12, text, nullptr);
        EXPECT_EQ(GetCapturedStdout(), Prefix() + name + ", message: exactly this\n");
    }
}

TEST_F(DebugOutput, GroupsAreNumberedInRegistrationOrder)
{
    // These values are read first because the registry keeps groups from earlier tests.
    const auto last = RenderDebugGroupController::LastId;
    const auto registered = RenderDebugGroupController::Groups.size();
    RendererDebugGroup shadow("Shadow Pass");
    RendererDebugGroup lit("Lit Pass");
    EXPECT_EQ(shadow.Id, last + 1);
    EXPECT_EQ(lit.Id, last + 2);
    // Adding a group that was registered when it was constructed returns 0 and does not advance
    // LastId.
    EXPECT_EQ(RenderDebugGroupController::Add(shadow), 0u) << "registered already";
    EXPECT_EQ(RenderDebugGroupController::LastId, last + 2);
    // A group that has not been bound yet holds no context.
    EXPECT_EQ(shadow.Gl, nullptr);
    {
        RendererDebugGroup passing("Skia Pass");
        EXPECT_EQ(passing.Id, last + 3);
    }
    RendererDebugGroup fog("Game_FullscreenFog");
    // The destroyed group's id, last + 3, is not given out again. The registry grows by three, not
    // four, because that group left it.
    EXPECT_EQ(fog.Id, last + 4) << "ids are never reused";
    EXPECT_EQ(RenderDebugGroupController::Groups.size(), registered + 3) << "a destroyed group leaves the registry";
}

TEST_F(DebugOutput, BindPushesTheNamedGroupAndDisposePopsIt)
{
    RendererDebugGroup group("Lit Pass");
    std::vector<Message> messages;
    Gl().DebugMessageCallback(&Collect, &messages);

    EXPECT_EQ(&group.Bind(Gl()), &group);
    EXPECT_EQ(group.Gl, &Gl());
    // A depth of 2 means the default group plus this group.
    EXPECT_EQ(GroupDepth(), 2);
    group.Dispose();
    EXPECT_EQ(GroupDepth(), 1);
    // Bound once, pushed and popped every frame.
    group.Bind(Gl());
    group.Dispose();

    // The four messages are push, pop, push, pop. The first push carries the application source,
    // the group's Id and its name.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].Source, static_cast<GLenum>(GL_DEBUG_SOURCE_APPLICATION));
    EXPECT_EQ(messages[0].Type, static_cast<GLenum>(GL_DEBUG_TYPE_PUSH_GROUP));
    EXPECT_EQ(messages[0].Id, group.Id);
    EXPECT_EQ(messages[0].Text, "Lit Pass");
    EXPECT_EQ(messages[1].Type, static_cast<GLenum>(GL_DEBUG_TYPE_POP_GROUP));
    EXPECT_EQ(messages[2].Type, static_cast<GLenum>(GL_DEBUG_TYPE_PUSH_GROUP));
    EXPECT_EQ(messages[3].Type, static_cast<GLenum>(GL_DEBUG_TYPE_POP_GROUP));
}

TEST_F(DebugOutput, DisposingAGroupThatWasNeverBoundCallsNothing)
{
    RendererDebugGroup group("Shadow Pass");
    CaptureStdout();
    // This group was never bound, so Dispose must not pop. Otherwise the log, the GL error and the
    // depth checks below would catch it.
    group.Dispose();
    // A pop at the bottom of the stack would be an underflow error, logged by the renderer.
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(Gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(GroupDepth(), 1);
}

TEST_F(DebugOutput, FailingPassPopsItsGroupOnTheWayOut)
{
    class FailingPass : public IRenderPass
    {
      public:
        explicit FailingPass(Core::Rendering::Renderer& renderer) : renderer_(renderer) {}
        RenderPassStatistics Draw(double, const BatchSet&) override
        {
            // The scope pushes the group here, and its destructor pops it while the throw below
            // unwinds the stack.
            DebugGroupScope scope(group_, *renderer_.GlApi);
            renderer_.GlApi->GetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &DepthInside);
            throw std::runtime_error("half-way");
        }
        GLint DepthInside = 0;

      private:
        Core::Rendering::Renderer& renderer_;
        RendererDebugGroup group_{"Failing Pass"};
    };
    auto pass = std::make_shared<FailingPass>(Subject);
    Subject.Passes.push_back(pass);

    CaptureStdout();
    TestSupport::RunFrame(*Window);
    const std::string output = GetCapturedStdout();
    // The frame must catch the exception and log its type and message instead of letting it escape
    // the test.
    EXPECT_NE(output.find("std::runtime_error: half-way"), std::string::npos) << output;
    // A depth of 2 inside the pass shows the push happened, and a depth of 1 afterwards shows the
    // scope popped the group while unwinding.
    EXPECT_EQ(pass->DepthInside, 2);
    EXPECT_EQ(GroupDepth(), 1);
}
