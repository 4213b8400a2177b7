/*
 * Exercises OpenGL shader stages and programs on a GPU-backed renderer. Compiling an
 * OpenGlShaderPart records one shader object per renderer, and linking an OpenGlShader records one
 * program per renderer and completes its Linked task. Failures are written to stdout as "#[ERROR]
 * ...#\n" lines, which the tests capture and search, often checking their order. Other tests cover
 * Renderer::LoadShaders, which reads, compiles and links, the Shader setter that makes a program
 * current, and ShaderUniformProvider::TryPass, which sets uniforms on the recorded shader. Tests
 * that create a second Renderer call Window->Bind(Subject) so Subject's context is current again.
 */
#include "engine/core/matrices.hpp"
#include "engine/rendering/opengl/opengl_shader.hpp"
#include "engine/rendering/opengl/opengl_shader_part.hpp"
#include "engine/rendering/shader_uniform_provider.hpp"
#include "gpu_fixture.hpp"

#include <gmock/gmock.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Core::Rendering::IShader;
using Core::Rendering::Renderer;
using Core::Rendering::ShaderStageData;
using Core::Rendering::ShaderUniformProvider;
using Core::Rendering::OpenGL::OpenGlShader;
using Core::Rendering::OpenGL::OpenGlShaderPart;
using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{

// Both the model uniform and the vPosition output are used, so TryPass can set "model" and the
// fragment stage has a matching input.
constexpr const char* Vertex = R"(#version 450 core
layout(location = 0) in vec3 position;
uniform mat4 model;
out vec3 vPosition;
void main()
{
    vPosition = position;
    gl_Position = model * vec4(position, 1.0);
}
)";

// flag and number feed the output colour, so the linker keeps both uniforms active and
// GetUniformLocation finds them.
constexpr const char* Fragment = R"(#version 450 core
in vec3 vPosition;
uniform bool flag;
uniform int number;
out vec4 colour;
void main() { colour = vec4(vPosition, flag ? float(number) : 0.0); }
)";

// Reads an input that the vertex stage above does not write.
constexpr const char* Unmatched = R"(#version 450 core
in vec4 vNowhere;
out vec4 colour;
void main() { colour = vNowhere; }
)";

// Adds the framing the logger writes around an error, so a search matches a whole message. For
// example, ErrorLine("x") gives "#[ERROR] x#\n".
std::string ErrorLine(const std::string& text)
{
    return "#[ERROR] " + text + "#\n";
}

class ShaderProgramTest : public TestSupport::GpuTest
{
  protected:
    // Uses EXPECT rather than ASSERT, so a failed compile is recorded but the stage is still
    // returned to the caller.
    std::shared_ptr<OpenGlShaderPart> Compiled(std::int32_t type, const std::string& source)
    {
        auto stage = std::make_shared<OpenGlShaderPart>(type);
        EXPECT_TRUE(stage->Compile(Subject, source));
        return stage;
    }

    std::shared_ptr<OpenGlShader> Linked()
    {
        auto shader = std::make_shared<OpenGlShader>();
        shader->Stages.push_back(Compiled(GL_VERTEX_SHADER, Vertex));
        shader->Stages.push_back(Compiled(GL_FRAGMENT_SHADER, Fragment));
        EXPECT_TRUE(shader->Link(Subject));
        return shader;
    }

    // Starts at -1 so a failed query cannot be mistaken for program 0, which the tests use to mean
    // no program is bound.
    GLint CurrentProgram()
    {
        GLint program = -1;
        Gl().GetIntegerv(GL_CURRENT_PROGRAM, &program);
        return program;
    }
};

} // namespace

TEST_F(ShaderProgramTest, CompiledStageRecordsItsObjectForTheRendererUntilDisposed)
{
    auto stage = Compiled(GL_VERTEX_SHADER, Vertex);
    const ShaderStageData data = stage->GetData(Subject);
    EXPECT_TRUE(data.IsValid());
    EXPECT_EQ(data.Type, GL_VERTEX_SHADER);
    EXPECT_TRUE(Gl().IsShader(data.Id));
    // The expected text shows the stage type printed by name, then the object id, then the
    // validity flag.
    EXPECT_EQ(data.ToString(), "ShaderStageData { Type = VertexShader, Id = " + std::to_string(data.Id) +
                                   ", IsValid = True }");
    stage->Dispose();
    EXPECT_FALSE(Gl().IsShader(data.Id));
}

TEST_F(ShaderProgramTest, CompileRefusesAnotherThreadAndAnEmptySource)
{
    OpenGlShaderPart stage(GL_VERTEX_SHADER);
    bool compiled = true;
    CaptureStdout();
    // Compiling from a thread other than the renderer's render thread fails. So does an empty
    // source on the right thread. Neither records an object, so GetData then returns a default
    // ShaderStageData and logs that nothing is compiled.
    std::thread([&] { compiled = stage.Compile(Subject, Vertex); }).join();
    const bool emptyCompiled = stage.Compile(Subject, "");
    const std::string output = GetCapturedStdout();

    EXPECT_FALSE(compiled);
    EXPECT_FALSE(emptyCompiled);
    EXPECT_THAT(output, HasSubstr(ErrorLine("Can't compile shader on invalid render thread, early abort")));
    EXPECT_THAT(output, HasSubstr(ErrorLine("Can't compile empty shader, early abort")));
    CaptureStdout();
    EXPECT_EQ(stage.GetData(Subject), ShaderStageData{});
    EXPECT_THAT(GetCapturedStdout(),
                HasSubstr(ErrorLine(stage.Id.ToString() + " There no compiled shader for target " +
                                    Subject.Id.ToString())));
}

// A renderer that has never had a heartbeat has no known render thread. The EngineTask message
// must appear before the stage's refusal.
TEST(ShaderStageBeforeAnyHeartbeat, CompileIsRefusedAfterTheEngineTasksOwnMessage)
{
    Renderer renderer;
    OpenGlShaderPart stage(GL_VERTEX_SHADER);
    CaptureStdout();
    EXPECT_FALSE(stage.Compile(renderer, Vertex));
    const std::string output = GetCapturedStdout();
    const auto taskMessage = output.find("There is none known thread for EngineTask!");
    const auto stageMessage =
        output.find(ErrorLine("Can't compile shader on invalid render thread, early abort"));
    ASSERT_NE(taskMessage, std::string::npos) << output;
    ASSERT_NE(stageMessage, std::string::npos) << output;
    EXPECT_LT(taskMessage, stageMessage);
}

TEST_F(ShaderProgramTest, BrokenVertexShaderLogsTheDriversReport)
{
    OpenGlShaderPart stage(GL_VERTEX_SHADER);
    CaptureStdout();
    const bool compiled =
        stage.Compile(Subject, "#version 450 core\nvoid main() { gl_Position = nonsense; }\n");
    const std::string output = GetCapturedStdout();

    EXPECT_FALSE(compiled);
    // The renderer's debug output may report the failure first.
    const std::string head =
        "#[ERROR] " + stage.Id.ToString() + " VertexShader shader compilaton error, status:\r\n";
    const auto at = output.find(head);
    ASSERT_NE(at, std::string::npos) << output;
    // The driver's report is the text between the header, which ends in "\r\n", and the next "#\n"
    // terminator.
    const std::string driverLog = output.substr(at + head.size(), output.find("#\n", at) - at - head.size());
    EXPECT_THAT(driverLog, HasSubstr("nonsense"));
    CaptureStdout();
    EXPECT_FALSE(stage.GetData(Subject).IsValid());
    EXPECT_THAT(GetCapturedStdout(),
                HasSubstr("There no compiled shader for target " + Subject.Id.ToString()));
}

TEST_F(ShaderProgramTest, StageKeepsOneObjectPerRenderer)
{
    auto stage = Compiled(GL_FRAGMENT_SHADER, Fragment);
    Renderer other;
    auto otherWindow = other.CreateWindow();
    // One heartbeat registers the calling thread as the second renderer's render thread; without
    // it Compile would refuse, as the test above shows.
    other.RenderTask.Heartbeat();
    EXPECT_TRUE(stage->Compile(other, Fragment));
    EXPECT_TRUE(stage->GetData(other).IsValid());
    // IsShader asks the current context, so each renderer's window is bound before its own id is
    // checked.
    otherWindow->Bind(other);
    EXPECT_TRUE(other.GlApi->IsShader(stage->GetData(other).Id));
    Window->Bind(Subject);
    EXPECT_TRUE(Gl().IsShader(stage->GetData(Subject).Id));
}

TEST_F(ShaderProgramTest, LinkRecordsTheProgramOnceAndCompletesLinked)
{
    auto shader = Linked();
    const auto* program = shader->ProgramFor(Subject);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsValid());
    EXPECT_EQ(program->ShaderStages, &shader->Stages);
    EXPECT_TRUE(Gl().IsProgram(program->Id));
    EXPECT_TRUE(shader->Linked.IsCompleted());

    // Linking successfully again is misuse.
    EXPECT_THROW(shader->Link(Subject), std::invalid_argument);
    Renderer other;
    auto otherWindow = other.CreateWindow();
    other.RenderTask.Heartbeat();
    for (const auto& stage : shader->Stages)
    {
        auto part = std::static_pointer_cast<OpenGlShaderPart>(stage);
        EXPECT_TRUE(part->Compile(other, part->Type == GL_VERTEX_SHADER ? Vertex : Fragment));
    }
    // std::invalid_argument derives from std::logic_error, so this check also passes if the same
    // exception as above is thrown. Either way, a program for the other renderer is recorded.
    EXPECT_THROW(shader->Link(other), std::logic_error);
    EXPECT_NE(shader->ProgramFor(other), nullptr);
    Window->Bind(Subject);
}

TEST_F(ShaderProgramTest, LinkReportsStagesNotCompiledForTheRenderer)
{
    auto compiled = Compiled(GL_VERTEX_SHADER, Vertex);
    auto uncompiled = std::make_shared<OpenGlShaderPart>(GL_FRAGMENT_SHADER);
    OpenGlShader shader;
    shader.Stages = {compiled, uncompiled};

    CaptureStdout();
    // The stage's own "no compiled shader" line must come before the shader's "linking aborted"
    // line. No program is recorded and Linked stays incomplete.
    EXPECT_FALSE(shader.Link(Subject));
    const std::string output = GetCapturedStdout();
    const std::string stageLine = ErrorLine(uncompiled->Id.ToString() +
                                            " There no compiled shader for target " + Subject.Id.ToString());
    const std::string shaderLine = ErrorLine(
        shader.Id.ToString() + " " + uncompiled->Id.ToString() + " are not valid shader for target context " +
        Subject.Id.ToString() + ", shader linking aborted. Compile shader first!");
    const auto stageAt = output.find(stageLine), shaderAt = output.find(shaderLine);
    ASSERT_NE(stageAt, std::string::npos) << output;
    ASSERT_NE(shaderAt, std::string::npos) << output;
    EXPECT_LT(stageAt, shaderAt);
    EXPECT_EQ(shader.ProgramFor(Subject), nullptr);
    EXPECT_FALSE(shader.Linked.IsCompleted());
}

TEST_F(ShaderProgramTest, LinkReportsTheDriversLog)
{
    OpenGlShader shader;
    shader.Stages = {Compiled(GL_VERTEX_SHADER, Vertex), Compiled(GL_FRAGMENT_SHADER, Unmatched)};
    CaptureStdout();
    // The fragment input vNowhere has no matching vertex output, so the link fails and the
    // driver's log names it.
    EXPECT_FALSE(shader.Link(Subject));
    const std::string output = GetCapturedStdout();
    const std::string head =
        "#[ERROR] " + shader.Id.ToString() + " Error during shader programm linking, status:\r\n";
    const auto at = output.find(head);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_THAT(output.substr(at + head.size()), HasSubstr("vNowhere"));
    EXPECT_EQ(shader.ProgramFor(Subject), nullptr);
}

TEST_F(ShaderProgramTest, LoadShadersWithAMissingFileYieldsAnUnusableShader)
{
    const std::string vertex = Files.Write("present.vert", Vertex);
    const std::string missing = Files.PathOf("missing.frag");
    CaptureStdout();
    auto shader = Finish(Subject.LoadShaders(vertex, missing));
    const std::string output = GetCapturedStdout();

    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->ProgramFor(Subject), nullptr);
    // Each message is searched from where the previous one began, so the four must appear in this
    // order. The empty-source refusal follows because the missing file yields empty text.
    std::size_t at = 0;
    for (const std::string& part :
         {"Cant read shader at path " + missing, std::string("Can't compile empty shader, early abort"),
          "There no compiled shader for target " + Subject.Id.ToString(),
          std::string(" are not valid shader for target context ")})
    {
        const auto found = output.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << output;
        at = found;
    }

    // Making it current binds program 0, warns each time and keeps the recorded shader.
    auto usable = Linked();
    // A usable shader is recorded first, so the test can show that the failed shader does not
    // replace it.
    Subject.Shader(usable);
    CaptureStdout();
    Subject.Shader(shader);
    Subject.Shader(shader);
    const std::string warning = "[WARN] Cant use shader " + shader->ResourceId().ToString() +
                                " - it's not compiled or have problem during linking\n";
    EXPECT_EQ(GetCapturedStdout(), warning + warning);
    EXPECT_EQ(CurrentProgram(), 0);
    EXPECT_EQ(Subject.Shader(), usable);
}

TEST_F(ShaderProgramTest, OverlappingLoadsOfOneProgramReadEachFileOnceAndMakeTwoShaders)
{
    const std::string vertex = Files.PathOf("piped.vert"), fragment = Files.PathOf("piped.frag");
    // Named pipes make each file readable only once: a second read of either pipe would block with
    // no writer.
    ASSERT_EQ(::mkfifo(vertex.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fragment.c_str(), 0600), 0);
    auto first = Subject.LoadShaders(vertex, fragment);
    auto second = Subject.LoadShaders(vertex, fragment);
    // A second read of either pipe would wait for a writer that never comes.
    for (const auto& [path, text] : {std::pair{vertex, Vertex}, std::pair{fragment, Fragment}})
    {
        // Opening a pipe for writing blocks until a reader has opened it, so this waits for the
        // loads' shared read to start.
        const int descriptor = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
        ::close(descriptor);
    }

    auto firstShader = std::static_pointer_cast<OpenGlShader>(Finish(std::move(first)));
    auto secondShader = std::static_pointer_cast<OpenGlShader>(Finish(std::move(second)));
    ASSERT_NE(firstShader->ProgramFor(Subject), nullptr);
    ASSERT_NE(secondShader->ProgramFor(Subject), nullptr);
    // The two loads share the file reads but still produce separate stage objects and separately
    // linked programs.
    EXPECT_NE(firstShader->ProgramFor(Subject)->Id, secondShader->ProgramFor(Subject)->Id);
    EXPECT_NE(firstShader->Stages[0], secondShader->Stages[0]);
}

TEST_F(ShaderProgramTest, ShaderSetterRecordsOnlyUsableShaders)
{
    auto shader = Linked();
    Subject.Shader(shader);
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(shader->ProgramFor(Subject)->Id));
    EXPECT_EQ(Subject.Shader(), shader);

    CaptureStdout();
    // A null shader binds program 0 without any warning and leaves the recorded shader unchanged.
    Subject.Shader(nullptr);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(CurrentProgram(), 0);
    EXPECT_EQ(Subject.Shader(), shader);
}

TEST_F(ShaderProgramTest, TryPassSetsUniformsOfTheRecordedShader)
{
    auto shader = Linked();
    Subject.Shader(shader);
    const GLuint program = shader->ProgramFor(Subject)->Id;
    const auto intValue = [&](const char* name)
    {
        GLint value = -1;
        Gl().GetUniformiv(program, Gl().GetUniformLocation(program, name), &value);
        return value;
    };

    // A bool is stored in the uniform as an int, so it reads back as 1 or 0.
    EXPECT_TRUE(ShaderUniformProvider::TryPass(true, "flag"));
    EXPECT_EQ(intValue("flag"), 1);
    EXPECT_TRUE(ShaderUniformProvider::TryPass(false, "flag"));
    EXPECT_EQ(intValue("flag"), 0);
    EXPECT_TRUE(ShaderUniformProvider::TryPass(std::int32_t{7}, "number"));
    EXPECT_EQ(intValue("number"), 7);

    // An engine translation (fourth row) arrives as the shader's fourth column.
    EXPECT_TRUE(ShaderUniformProvider::TryPass(Core::Matrices::Translation({1, 2, 3}), "model"));
    GLfloat model[16];
    Gl().GetUniformfv(program, Gl().GetUniformLocation(program, "model"), model);
    // GetUniformfv returns the matrix in column-major order, so elements 12 to 14 are the shader's
    // fourth column.
    EXPECT_EQ(glm::vec4(model[12], model[13], model[14], model[15]), glm::vec4(1, 2, 3, 1));
    EXPECT_EQ(model[3], 0.0f);

    // An empty, null or unknown uniform name makes TryPass return false. The final GetError check
    // shows none of the three left an OpenGL error.
    EXPECT_FALSE(ShaderUniformProvider::TryPass(std::int32_t{3}, ""));
    EXPECT_FALSE(ShaderUniformProvider::TryPass(std::int32_t{3}, nullptr));
    EXPECT_FALSE(ShaderUniformProvider::TryPass(std::int32_t{3}, "absent"));
    EXPECT_EQ(Gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderProgramTest, TryPassWithoutRendererOrShaderChangesNothing)
{
    // With no current renderer, TryPass returns false.
    Core::Rendering::Renderer::Current = nullptr;
    EXPECT_FALSE(ShaderUniformProvider::TryPass(true, "flag"));

    Renderer unused;
    // The second case uses a started renderer that has no shader recorded. Subject is started
    // again last.
    unused.Start();
    EXPECT_FALSE(ShaderUniformProvider::TryPass(true, "flag"));
    Subject.Start();
}
