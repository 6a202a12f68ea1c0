// The save schedule on a test clock: frames of 16 ms, events between them.
#include <gtest/gtest.h>

#include <string>

#include "paper/SaveSchedule.h"

namespace {

// A script of frames: '.' a quiet frame, 't' a frame in which the tools wrote (a stroke under
// way), 's' a frame that ended a step that changed the picture. Returns the frames (from 0) at
// which a save came due, the caller saving at once as the play screen does.
std::string dueFrames(const std::string& script, int msPerFrame = 16) {
    SaveSchedule s;
    std::string due;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] == 't') s.Touched();
        if (script[i] == 's') s.Stepped();
        if (s.Tick(msPerFrame)) {
            due += std::to_string(i) + " ";
            s.Saved();
        }
    }
    return due;
}

std::string repeat(char c, int n) { return std::string(size_t(n), c); }

}  // namespace

TEST(SaveSchedule, WritesAfterARestDuringLongStrokesAndNeverWhileIdle) {
    struct Case {
        const char* name;
        std::string script;
        std::string due;
    };
    // 1000 ms of rest is 63 frames of 16 ms (the 63rd reaches 1008); 3000 ms is 188 frames.
    const Case cases[] = {
        {"idle", repeat('.', 1000), ""},
        {"one step, then rest", "s" + repeat('.', 200), "62 "},
        {"two steps close together: one save after the second", "s" + repeat('.', 30) + "s" + repeat('.', 200), "93 "},
        {"a stroke that ends with a step", repeat('t', 20) + "s" + repeat('.', 100), "82 "},
        // The caller ends the open step when it is due; whether it changed anything is its own
        // finding (a stroke over the same colour makes no step, and nothing is written).
        {"a stroke held still is due after the rest", repeat('t', 10) + repeat('.', 100), "71 "},
        {"a long stroke is saved every three seconds", repeat('t', 400), "187 375 "},
        {"a step, then a long stroke: three seconds from the step", "s" + repeat('t', 300), "187 "},
        {"saved: nothing more until the next change", "s" + repeat('.', 63) + repeat('.', 500), "62 "},
    };
    for (const Case& c : cases) EXPECT_EQ(dueFrames(c.script), c.due) << c.name;
}

TEST(SaveSchedule, WaitingAsksForFramesOnlyWhileSomethingIsUnsaved) {
    SaveSchedule s;
    EXPECT_FALSE(s.Waiting());
    EXPECT_FALSE(s.Tick(5000));
    s.Touched();
    EXPECT_TRUE(s.Waiting());
    EXPECT_TRUE(s.Open());
    EXPECT_FALSE(s.Dirty());
    s.Stepped();
    EXPECT_FALSE(s.Open());
    EXPECT_TRUE(s.Dirty());
    // A frame that came after a long sleep (the clock left the sleep out, but a slow frame counts).
    EXPECT_TRUE(s.Tick(1500));
    s.Saved();
    EXPECT_FALSE(s.Waiting());
    EXPECT_FALSE(s.Tick(-3)) << "a clock that steps back is no rest";
}

TEST(SaveSchedule, SwitchedOffNothingComesDueUntilSwitchedOnAgain) {
    SaveSchedule::SetEnabled(false);
    const std::string off = dueFrames(repeat('t', 400) + "s" + repeat('.', 200));
    SaveSchedule::SetEnabled(true);
    EXPECT_EQ(off, "");
    EXPECT_EQ(dueFrames("s" + repeat('.', 200)), "62 ") << "on again, a step is saved after the rest";
}
