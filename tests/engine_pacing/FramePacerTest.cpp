#include <gtest/gtest.h>

#include "engine/Clock.h"

namespace {
using engine::FramePacer;
constexpr double P = 1.0 / 60.0;

// A pacer that has presented `frames` frames on time, each taking `work` seconds.
FramePacer Steady(int frames, double work) {
    FramePacer p;
    p.Start(0, P);
    for (int i = 0; i < frames; ++i) p.Presented(p.Slot() + 0.0002, work);
    return p;
}

TEST(FramePacerTest, OnTimeFramesPresentOnConsecutiveSlotsOfTheSchedule) {
    FramePacer p = Steady(0, 0);
    for (int i = 1; i <= 600; ++i) {
        ASSERT_NEAR(p.Slot(), i * P, 1e-9) << "frame " << i;
        // Each present a little after its slot (the swap) must not push the schedule.
        p.Presented(p.Slot() + 0.0008, 0.006);
    }
}

TEST(FramePacerTest, LeadFollowsTheLongestRecentFrameWithinAPeriod) {
    FramePacer p = Steady(10, 0.006);
    EXPECT_NEAR(p.Lead(), 0.006 + FramePacer::kMargin, 1e-12);
    EXPECT_NEAR(p.WakeAt(), p.Slot() - p.Lead(), 1e-12);
    p.Presented(p.Slot(), 0.011);  // one slow frame raises it at once
    EXPECT_NEAR(p.Lead(), 0.011 + FramePacer::kMargin, 1e-12);
    for (int i = 0; i < FramePacer::kHistory; ++i) p.Presented(p.Slot(), 0.004);
    EXPECT_NEAR(p.Lead(), 0.004 + FramePacer::kMargin, 1e-12) << "the slow frame has aged out";
    p.Presented(p.Slot(), 0.050);  // longer than a period: the lead stays under one
    EXPECT_LT(p.Lead(), P);
    EXPECT_GT(p.Lead(), P - FramePacer::kMargin);
}

TEST(FramePacerTest, AfterALateFrameTheNextPresentIsTheNextSlotOfTheSameSchedule) {
    struct Case {
        const char* name;
        double lateBy;  // seconds after its slot the frame was presented
        double work;    // the frames' work, which the lead follows
        int slotsOn;    // the next present, in slots after the late one's
    };
    const Case cases[] = {
        {"a little late", 0.004, 0.006, 1},
        // Less than a frame's work left before the next slot: still that slot, not a second long gap.
        {"almost a period late, slow frames", 0.015, 0.012, 1},
        {"just over a period late", 0.017, 0.006, 2},
        {"several periods late (a stall)", 0.105, 0.006, 7},
    };
    for (const Case& c : cases) {
        FramePacer p = Steady(20, c.work);
        const double slot = p.Slot();
        p.Presented(slot + c.lateBy, c.work);
        EXPECT_NEAR(p.Slot(), slot + c.slotsOn * P, 1e-9) << c.name;
    }
}

TEST(FramePacerTest, ASkippedFrameAimsAtTheFirstSlotItCanStillBeMadeFor) {
    FramePacer p = Steady(20, 0.006);  // lead 7.5 ms
    const double slot = p.Slot();
    p.Skipped(slot - 0.010);  // still time to make it
    EXPECT_NEAR(p.Slot(), slot, 1e-9);
    p.Skipped(slot - 0.005);  // too late to begin it: the one after
    EXPECT_NEAR(p.Slot(), slot + P, 1e-9);
    p.Skipped(slot + 2.0);  // an idle screen for two seconds
    EXPECT_GT(p.WakeAt(), slot + 2.0);
    EXPECT_LE(p.WakeAt(), slot + 2.0 + P);
}

}  // namespace

// The loop's rate at rest: full until the window has been quiet for the set time, lower after,
// and full again on the frame an event is counted.
TEST(RestRateTest, DropsAfterQuietAndComesBackOnTheFirstEvent) {
    engine::RestRate rest;
    struct Step {
        uint64_t events;
        double now;
        int rate;
    };
    rest.Set(30, 2.0);
    const Step steps[] = {
        {5, 10.0, 60},  // first frame: quiet starts now
        {5, 11.9, 60},  // not yet two seconds
        {5, 12.0, 30},  // rested
        {5, 20.0, 30},  // still quiet
        {6, 20.1, 60},  // an event: full at once
        {6, 21.0, 60},  // quiet again, counting from it
        {6, 22.2, 30},
        // The clock went back: counted as an event, never a stuck low rate.
        {6, 1.0, 60},
    };
    for (const Step& s : steps) EXPECT_EQ(rest.RateAt(s.events, s.now, 60), s.rate) << s.now;
}

TEST(RestRateTest, OffOrNotLowerThanTheTargetKeepsTheTarget) {
    engine::RestRate rest;
    EXPECT_EQ(rest.RateAt(0, 0, 60), 60);
    EXPECT_EQ(rest.RateAt(0, 100, 60), 60);  // never set
    rest.Set(30, 1.0);
    EXPECT_EQ(rest.RateAt(0, 200, 60), 30);
    EXPECT_EQ(rest.RateAt(0, 200, 24), 24);  // a target already below the rest rate stays
    rest.Set(0, 1.0);
    EXPECT_EQ(rest.RateAt(0, 300, 60), 60);  // turned off
}
