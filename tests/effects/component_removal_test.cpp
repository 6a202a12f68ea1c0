/*
 * Checks that a component removed during its own update stays until the end of the frame and then
 * gets its disable and destroy hooks once, in that order, even if its object is destroyed too.
 */
#include <vector>

#include "effects/EffectsFixture.h"

namespace {

// Records its hooks; asks to be taken off its object in a given frame.
struct Recorder : cb::Component {
    // The list is not owned and must outlive the component; both tests see the recorder destroyed
    // before their list goes out of scope.
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void onDisable() override { log->push_back("disable"); }
    void onDestroy() override { log->push_back("destroy"); }
    void update() override {
        log->push_back("update");
        if (leaveNow) {
            object().removeComponent(*this);
            // Writing a member here relies on the removal being deferred.
            leaveNow = false;
        }
    }
    std::vector<std::string>* log;
    bool leaveNow = false;
};

TEST_F(EffectsTest, ComponentTakenOffAtTheEndOfTheFrameWithItsHooks) {
    std::vector<std::string> log;
    cb::SceneObject& o = scene::makeNode(*canvas, "Host");
    auto& r = o.addComponent<Recorder>(&log);
    r.leaveNow = true;
    Frame(16);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "disable", "destroy"}));
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    Frame(16);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(EffectsTest, ComponentTakenOffWhileItsObjectIsDestroyedInTheSameFrame) {
    std::vector<std::string> log;
    cb::SceneObject& o = scene::makeNode(*canvas, "Host");
    auto& r = o.addComponent<Recorder>(&log);
    r.leaveNow = true;
    // Requested before the frame, yet update still runs once.
    o.destroy();
    Frame(16);
    EXPECT_EQ(canvas->find("Host"), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "disable", "destroy"}));
}

}  // namespace
