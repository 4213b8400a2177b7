/*
 * Tests how a Renderer changes its pass list. PushPassBefore and PushPassAfter queue an insertion
 * next to the first pass whose type is exactly the anchor type. The queued change is applied only
 * at the next render-thread heartbeat, from DrawOnce or a window frame. RemovePass takes effect at
 * once. The fixture keeps named passes in a map, Set replaces Subject.Passes with them, and Names
 * reads the order back. Every push returns a task that stays incomplete until a heartbeat has
 * handled it.
 */
#include "engine/core/async/sync_wait.hpp"
#include "engine/core/silk_window.hpp"
#include "engine/rendering/renderer.hpp"
#include "tests/support/window_frames.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using Core::Rendering::BatchSet;
using Core::Rendering::IRenderPass;
using Core::Rendering::Renderer;
using Core::Rendering::RenderPassStatistics;

namespace
{

// Counts its Draw calls and returns empty statistics; the name is what Names reports, so order can
// be checked by string.
class NamedPass : public IRenderPass
{
  public:
    explicit NamedPass(std::string name) : Name(std::move(name)) {}
    RenderPassStatistics Draw(double, const BatchSet&) override
    {
        ++Draws;
        return {};
    }
    const std::string Name;
    int Draws = 0;
};

// The anchor type, one derived from it (which is no anchor), and any other pass.
class AnchorPass : public NamedPass
{
    using NamedPass::NamedPass;
};
// Row five of the table shows the match is on exact type. Pushing before AnchorPass into
// {"derived", "lit"} puts "shadow" before "lit", not before "derived".
class DerivedAnchorPass : public AnchorPass
{
    using AnchorPass::AnchorPass;
};
class OtherPass : public NamedPass
{
    using NamedPass::NamedPass;
};

class PassList : public testing::Test
{
  protected:
    // Two distinct AnchorPass objects, "lit" and "lit2", let a list hold two anchors, so the tests
    // can check that only the first counts.
    PassList()
    {
        for (const char* name : {"lit", "lit2"})
            passes_[name] = std::make_shared<AnchorPass>(name);
        passes_["derived"] = std::make_shared<DerivedAnchorPass>("derived");
        for (const char* name : {"shadow", "fog", "ui"})
            passes_[name] = std::make_shared<OtherPass>(name);
    }

    // map::at throws std::out_of_range for a name the constructor did not create.
    std::shared_ptr<IRenderPass> Pass(const std::string& name) { return passes_.at(name); }

    // Clears first, so each table row starts from its own Before list rather than the last row's
    // result.
    void Set(const std::vector<std::string>& names)
    {
        Subject.Passes.clear();
        for (const auto& name : names)
            Subject.Passes.push_back(Pass(name));
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& pass : Subject.Passes)
            names.push_back(static_cast<const NamedPass&>(*pass).Name);
        return names;
    }

    Renderer Subject;

  private:
    std::map<std::string, std::shared_ptr<IRenderPass>> passes_;
};

} // namespace

TEST_F(PassList, InsertionsAroundTheFirstPassOfExactlyTheAnchorType)
{
    struct Case
    {
        std::vector<std::string> Before;
        bool After;
        std::string Inserted;
        std::vector<std::string> Expected;
    };
    // With no exact anchor, as in {"derived", "ui"} or the empty list, nothing is inserted, yet
    // the task still completes without throwing. The last row inserts the anchor pass after
    // itself, so the same object appears twice.
    const std::vector<Case> cases = {
        {{"lit", "ui"}, false, "shadow", {"shadow", "lit", "ui"}},
        {{"shadow", "lit", "ui"}, true, "fog", {"shadow", "lit", "fog", "ui"}},
        {{"lit", "lit2"}, false, "shadow", {"shadow", "lit", "lit2"}},
        {{"lit", "lit2"}, true, "fog", {"lit", "fog", "lit2"}},
        {{"derived", "lit"}, false, "shadow", {"derived", "shadow", "lit"}},
        {{"derived", "ui"}, true, "fog", {"derived", "ui"}},
        {{}, false, "shadow", {}},
        {{"lit", "ui"}, true, "lit", {"lit", "lit", "ui"}},
    };
    for (const Case& c : cases)
    {
        Set(c.Before);
        auto task = c.After ? Subject.PushPassAfter<AnchorPass>(Pass(c.Inserted))
                            : Subject.PushPassBefore<AnchorPass>(Pass(c.Inserted));
        EXPECT_FALSE(task.IsCompleted());
        EXPECT_EQ(Names(), c.Before) << "nothing changes before the heartbeat";

        // This heartbeat applies the queued insertion and completes the task; before it, the list
        // equals Before.
        Subject.DrawOnce(0);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_NO_THROW(Core::Async::SyncWait(std::move(task)));
        EXPECT_EQ(Names(), c.Expected)
            << testing::PrintToString(c.Before) << (c.After ? " after " : " before ") << c.Inserted;
    }
}

TEST_F(PassList, PushFromAnotherThreadLandsAtTheNextHeartbeatOnTheRenderThread)
{
    Set({"lit", "ui"});
    Core::Async::Task<> task;
    // The push is only queued from the other thread; the list is changed later by the thread that
    // calls DrawOnce.
    std::thread other([&] { task = Subject.PushPassBefore<AnchorPass>(Pass("shadow")); });
    other.join();
    EXPECT_EQ(Names(), (std::vector<std::string>{"lit", "ui"}));

    Subject.DrawOnce(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"shadow", "lit", "ui"}));
    EXPECT_TRUE(task.IsCompleted());
    // Confirms that the thread which ran DrawOnce, and so applied the insertion, is the one
    // RenderTask treats as its render thread.
    EXPECT_TRUE(Subject.RenderTask.ValidateThread());
}

TEST_F(PassList, RemoveTakesOutTheFirstOccurrenceOnly)
{
    // Removing "ui", which is not in the list, changes nothing. Each removal of "fog" takes only
    // the frontmost copy.
    Set({"fog", "lit", "fog"});
    Subject.RemovePass(Pass("ui"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"fog", "lit", "fog"}));
    Subject.RemovePass(Pass("fog"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"lit", "fog"}));
    Subject.RemovePass(Pass("fog"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"lit"}));
}

TEST_F(PassList, PushFromBeforeRenderIsDrawnFromTheNextFrame)
{
    auto window = Subject.CreateWindow();
    Set({"lit"});
    Core::Async::Task<> task;
    bool pushed = false;
    Subject.BeforeRender.Add(
        [&](double)
        {
            // The flag makes the push happen once; without it every frame would queue another
            // "fog".
            if (!pushed)
                task = Subject.PushPassAfter<AnchorPass>(Pass("fog"));
            pushed = true;
        });
    auto& fog = static_cast<NamedPass&>(*Pass("fog"));

    // The push is made during this frame's BeforeRender, after this frame's heartbeat. So "fog" is
    // neither inserted nor drawn until the next frame, where it is drawn exactly once.
    TestSupport::RunFrame(*window);
    EXPECT_EQ(Names(), (std::vector<std::string>{"lit"}));
    EXPECT_EQ(fog.Draws, 0);

    TestSupport::RunFrame(*window);
    EXPECT_EQ(Names(), (std::vector<std::string>{"lit", "fog"}));
    EXPECT_EQ(fog.Draws, 1);
    EXPECT_TRUE(task.IsCompleted());
}
