// The fishing game's arithmetic: catch distance, placement, the leave test.
#include "catch_distance.hpp"
#include "game/states/fish_play_rules.hpp"
#include "scripted_random.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Rules = Game::Vendrask::FishPlayRules;
using TestSupport::ScriptedRandom;

// The shared offset's squared length is exactly 0.2f. Both IsCatch and IsRelease must reject it,
// so the boundary belongs to neither side and a fish there keeps whatever touching state it had.
TEST(FishPlayRules, ADistanceOfExactlyPointTwoNeitherCatchesNorReleases)
{
    const float squared = Rules::SquaredDistance(TestSupport::OffsetAtCatchDistance(), glm::vec3(0.0f));
    ASSERT_EQ(squared, 0.2f);
    // In double precision 0.2f is above 0.2: a double comparison would call it released.
    ASSERT_GT(static_cast<double>(squared), 0.2);
    EXPECT_FALSE(Rules::IsCatch(squared));
    EXPECT_FALSE(Rules::IsRelease(squared));

    // These are the floats one step below and one step above 0.2f. Catch and release must flip
    // exactly there, in float, with no tolerance around the threshold.
    const float below = std::nextafter(squared, 0.0f);
    const float above = std::nextafter(squared, 1.0f);
    EXPECT_TRUE(Rules::IsCatch(below));
    EXPECT_FALSE(Rules::IsRelease(below));
    EXPECT_FALSE(Rules::IsCatch(above));
    EXPECT_TRUE(Rules::IsRelease(above));
}

TEST(FishPlayRules, SquaredDistanceCountsAllThreeAxes)
{
    // The per-axis differences are 0.5, 1 and 2, which square to 0.25 + 1 + 4 = 5.25. No square
    // root is taken, so callers compare against 0.2 as a squared distance.
    EXPECT_FLOAT_EQ(Rules::SquaredDistance({1.0f, 2.0f, 3.0f}, {0.5f, 1.0f, 1.0f}), 0.25f + 1.0f + 4.0f);
}

TEST(FishPlayRules, CatchChangesTheScoreByKind)
{
    // Kind 0 costs a point, kind 1 gains two, and any other kind, such as 7, leaves the score as
    // it is.
    EXPECT_EQ(Rules::CatchChange(0), -1);
    EXPECT_EQ(Rules::CatchChange(1), 2);
    EXPECT_EQ(Rules::CatchChange(7), 0);
}

TEST(FishPlayRules, PushOutKeepsCoordinatesAtLeastThreeFromZero)
{
    struct Case
    {
        float Drawn;
        float Placed;
    };
    // Zero of either sign goes to -3, so zero is treated as the negative side. Any positive value
    // under 3, even 1e-30, goes to +3. Values whose magnitude is 3 or more come back unchanged.
    const std::vector<Case> cases = {
        {0.0f, -3.0f}, {-0.0f, -3.0f}, {0.5f, 3.0f},   {-0.5f, -3.0f},   {1e-30f, 3.0f},
        {3.0f, 3.0f},  {-3.0f, -3.0f}, {24.9f, 24.9f}, {-25.0f, -25.0f}, {3.0001f, 3.0001f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::PushOut(c.Drawn), c.Placed) << c.Drawn;
}

TEST(FishPlayRules, LerpRandomWeighsTheFirstBoundByTheDraw)
{
    ScriptedRandom random;
    // Each call consumes the next scripted double in order.
    random.Doubles = {0.0, 0.5, 0.75};
    // The result is first * t + second * (1 - t). At t = 0 that gives 25, at t = 0.5 it gives 0,
    // and at t = 0.75 over (-1, 1) it gives -0.75 + 0.25 = -0.5.
    EXPECT_EQ(Rules::LerpRandom(random, -25.0, 25.0), 25.0);
    EXPECT_EQ(Rules::LerpRandom(random, -25.0, 25.0), 0.0);
    EXPECT_EQ(Rules::LerpRandom(random, -1.0, 1.0), -0.5);
}

TEST(FishPlayRules, PlacementDrawsXYZThenHeadingThenKind)
{
    ScriptedRandom random;
    // x from 0.5 gives 0 (pushed to -3); y from 0.49 gives about 0.5 (pushed to 3); z = 0.5;
    // m = -0.5; r = 0 makes a rare fish.
    random.Doubles = {0.5, 0.49, 0.25, 0.75};
    // This is the single integer draw for the kind.
    random.Integers = {0};
    const Rules::Placement placement = Rules::DrawPlacement(random);
    // A placement consumes exactly four doubles, in the order x, y, z and then the heading target
    // m.
    EXPECT_TRUE(random.Doubles.empty());
    // The kind is drawn with Next(11), so it lies in 0..10.
    EXPECT_EQ(random.BoundAsked, 11);
    EXPECT_EQ(placement.Position, glm::vec3(-3.0f, 3.0f, 0.5f));
    // The heading is the unit vector from the position towards the point (m, m, m).
    const glm::vec3 heading = glm::normalize(glm::vec3(-0.5f) - glm::vec3(-3.0f, 3.0f, 0.5f));
    EXPECT_EQ(placement.Direction, heading);
    // Only the integer 0 makes a rare fish (mode 1). The loop below checks that each of 1..10
    // gives mode 0, so a rare fish is 1 draw in 11.
    EXPECT_EQ(placement.Mode, 1);

    for (int r = 1; r <= 10; ++r)
    {
        random.Doubles = {0.1, 0.9, 0.3, 0.6};
        random.Integers = {r};
        EXPECT_EQ(Rules::DrawPlacement(random).Mode, 0) << r;
    }
}

TEST(FishPlayRules, AFishLeavesOnlyOutsideTheBoxAndOnTheFarSide)
{
    struct Case
    {
        glm::vec3 Position;
        glm::vec3 Heading;
        bool Leaves;
        const char* Why;
    };
    const glm::vec3 x{1.0f, 0.0f, 0.0f};
    // On a face counts as outside the box. An offset at a right angle to the side vector is not on
    // the far side. A position equal to the heading never leaves.
    const std::vector<Case> cases = {
        {{-9.0f, 0.0f, 0.0f}, x, true, "outside on x, offset along -x"},
        {{9.0f, 0.0f, 0.0f}, x, false, "outside on x, offset along +x"},
        {{-7.9f, 0.0f, 0.0f}, x, false, "inside the box"},
        {{-8.0f, 0.0f, 0.0f}, x, true, "on the box's face counts as outside"},
        {{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, true, "on the bottom face"},
        {{0.0f, 0.0f, -4.99f}, {0.0f, 0.0f, 1.0f}, false, "just inside the bottom"},
        {{-20.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, "side vector and offset at right angles"},
        {{-20.0f, 19.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true, "slightly more -x than +y"},
        {{2.0f, 3.0f, -6.0f}, {2.0f, 3.0f, -6.0f}, false, "offset undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::HasLeft(c.Position, c.Heading, Rules::SideVector, Rules::BoxMin, Rules::BoxMax),
                  c.Leaves)
            << c.Why;
}

TEST(FishPlayRules, TheSystemSourceStaysInItsRanges)
{
    // The seed is fixed so that the run repeats and the two sources below can be compared.
    Game::Vendrask::SystemRandomSource random(12345);
    bool sawZero = false;
    for (int i = 0; i < 10000; ++i)
    {
        const double value = random.NextDouble();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        const int kind = random.Next(11);
        ASSERT_GE(kind, 0);
        ASSERT_LE(kind, 10);
        sawZero = sawZero || kind == 0;
    }
    // Ten thousand draws of Next(11) must include 0, so the rare kind is reachable.
    EXPECT_TRUE(sawZero);
    Game::Vendrask::SystemRandomSource same(12345);
    Game::Vendrask::SystemRandomSource other(12345);
    // Two sources built from the same seed produce the same first double.
    EXPECT_EQ(same.NextDouble(), other.NextDouble());
}
