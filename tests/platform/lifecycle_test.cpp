// The component life cycle as scenes rely on it: synchronous hooks, parents first, creation once,
// per-component enable, destruction queued during the frame walk, and hooks on quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/EngineTestSupport.h"
#include "engine/Ref.h"

using namespace cb;

namespace {

// Shared by all recorders, so the log shows how hooks of different components interleave, not just
// the order within one of them. It outlives a single test, which is why SetUp() clears it.
std::vector<std::string> gLog;

// Writes every hook it receives as "name:hook".
class Recorder : public Component {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void update() override {
        note("update");
        // The callback runs after the entry is written, so hooks it triggers synchronously appear
        // behind this component's "update" in the log. The check is needed because calling an
        // empty std::function throws.
        if (onUpdate) onUpdate();
    }
    void onDisable() override { note("disable"); }
    void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }
    void onDestroy() override { note("destroy"); }
    std::function<void()> onUpdate;

private:
    void note(const char* what) { gLog.push_back(name_ + ":" + what); }
    std::string name_;
};

class LifeCycle : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Cleared after the base set-up, so neither an earlier test nor the set-up itself leaves
        // entries behind.
        gLog.clear();
    }
    // Hands over the entries since the last call and empties the log, so each expectation covers
    // only the steps just before it. Tests also call it and drop the result to discard set-up
    // noise.
    std::vector<std::string> take() {
        auto out = gLog;
        gLog.clear();
        return out;
    }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(LifeCycle, ActivationRunsCreateThenEnableSynchronouslyParentsFirst) {
    SceneObject& root = engine().createObject("Root");
    // Must come before the first addComponent: on an active object the create and enable hooks
    // would run at once and the log below would not be empty.
    root.setActive(false);
    root.addComponent<Recorder>("P");
    SceneObject& child = root.addChild("Child");
    child.addComponent<Recorder>("C");
    child.addChild("Grandchild").addComponent<Recorder>("G");
    EXPECT_TRUE(take().empty()) << "nothing runs under an inactive parent";

    root.setActive(true);
    // Before setActive returns, every hook has run, parents before children.
    EXPECT_EQ(take(), (Log{"P:create", "P:enable", "C:create", "C:enable", "G:create", "G:enable"}));

    engine().step();
    // Start is not a separate pass over the scene. Each component starts right before its own
    // first update, so "P:update" comes before "C:start".
    EXPECT_EQ(take(), (Log{"P:start", "P:update", "C:start", "C:update", "G:start", "G:update"}));
    engine().step();
    EXPECT_EQ(take(), (Log{"P:update", "C:update", "G:update"}));
}

TEST_F(LifeCycle, CreationRunsOnceAcrossDeactivationAndReactivation) {
    SceneObject& root = engine().createObject("Root");
    root.setActive(false);
    root.addComponent<Recorder>("P");
    root.addChild("Child").addComponent<Recorder>("C");
    root.setActive(true);
    engine().step();
    take();

    root.setActive(false);
    Log off = take();
    // Two finds plus the size rule out extra hooks but leave the order of parent and child open,
    // unlike activation, whose order is compared exactly.
    EXPECT_EQ(off.size(), 2u);
    EXPECT_NE(std::find(off.begin(), off.end(), "P:disable"), off.end());
    EXPECT_NE(std::find(off.begin(), off.end(), "C:disable"), off.end());
    EXPECT_TRUE(root.child(0)->activeSelf()) << "a child keeps its own flag";
    EXPECT_FALSE(root.child(0)->activeInHierarchy());

    engine().step();
    EXPECT_TRUE(take().empty()) << "inactive objects get no updates";

    root.setActive(true);
    EXPECT_EQ(take(), (Log{"P:enable", "C:enable"})) << "no second creation";
    engine().step();
    EXPECT_EQ(take(), (Log{"P:update", "C:update"})) << "no second start";

    root.setActive(true);  // already active: nothing
    EXPECT_TRUE(take().empty());
}

TEST_F(LifeCycle, ComponentEnableAndDisableOnItsOwn) {
    SceneObject& obj = engine().createObject("Obj");
    obj.setActive(false);
    auto& a = obj.addComponent<Recorder>("A");
    auto& b = obj.addComponent<Recorder>("B");
    // Done while the object is inactive, so it only sets the flag and no hook is logged for it.
    b.setEnabled(false);
    obj.setActive(true);
    // A disabled component is still created with its object, but not enabled.
    EXPECT_EQ(take(), (Log{"A:create", "A:enable", "B:create"}));
    EXPECT_TRUE(b.isCreated());
    // Created and live are separate states: creation follows the object's activation, while being
    // live also needs the component's own flag.
    EXPECT_FALSE(b.isLive());

    engine().step();
    EXPECT_EQ(take(), (Log{"A:start", "A:update"})) << "a disabled component neither starts nor updates";

    b.setEnabled(true);
    EXPECT_EQ(take(), (Log{"B:enable"}));
    a.setEnabled(false);
    EXPECT_EQ(take(), (Log{"A:disable"}));
    a.setEnabled(false);
    EXPECT_TRUE(take().empty()) << "disabling twice runs the hook once";
    engine().step();
    // B starts only now, on the first frame in which it is enabled, although its object has been
    // active since before the previous step.
    EXPECT_EQ(take(), (Log{"B:start", "B:update"}));

    // A disabled component under a deactivated object does not get a second onDisable.
    obj.setActive(false);
    EXPECT_EQ(take(), (Log{"B:disable"}));
    a.setEnabled(true);
    EXPECT_TRUE(take().empty()) << "enabling under an inactive object waits for activation";
    obj.setActive(true);
    // A was enabled while its object was inactive, so its pending enable runs here, in the order
    // in which the components were added. Neither is created again.
    EXPECT_EQ(take(), (Log{"A:enable", "B:enable"}));
}

TEST_F(LifeCycle, ComponentAddedToActiveObjectRunsItsHooksAtOnce) {
    SceneObject& obj = engine().createObject("Obj");
    obj.addComponent<Recorder>("A");
    EXPECT_EQ(take(), (Log{"A:create", "A:enable"}));
}

TEST_F(LifeCycle, DisablingALaterComponentDuringTheWalkSkipsItsUpdate) {
    SceneObject& obj = engine().createObject("Obj");
    auto& first = obj.addComponent<Recorder>("A");
    auto& second = obj.addChild("Later").addComponent<Recorder>("B");
    // Gets the start hooks out of the way, so the step under test logs only updates and what the
    // callback causes.
    engine().step();
    take();
    // The walk reaches the parent's component before the child's. Disabling takes effect at once,
    // so "B:disable" appears in the middle of the walk and B is passed over when its turn comes.
    first.onUpdate = [&] { second.setEnabled(false); };
    engine().step();
    EXPECT_EQ(take(), (Log{"A:update", "B:disable"}));
}

TEST_F(LifeCycle, DestructionDuringTheWalkIsQueuedToTheEndOfTheFrame) {
    SceneObject& root = engine().createObject("Root");
    auto& killer = root.addComponent<Recorder>("K");
    SceneObject& victim = root.addChild("Victim");
    victim.addComponent<Recorder>("V");
    victim.addChild("VictimChild").addComponent<Recorder>("VC");
    engine().step();
    take();

    bool stillThere = false;
    killer.onUpdate = [&] {
        victim.destroy();
        victim.destroy();  // twice: destroyed once
        // Sampled inside the callback, because by the time step() returns the queued destruction
        // has been carried out and the lookup would find nothing.
        stillThere = root.find("Victim") != nullptr;
        // Makes the callback run once. Otherwise the last step of this test would call destroy()
        // through a reference to an object that has already left the scene.
        killer.onUpdate = nullptr;
    };
    engine().step();
    EXPECT_TRUE(stillThere) << "destroy() must not free the object while the engine walks the scene";
    Log log = take();
    // The victim still gets this frame's update; its hooks run after the walk, once each.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "K:update");
    EXPECT_EQ(log[1], "V:update");
    EXPECT_EQ(log[2], "VC:update");
    // What follows the three updates, that is, the hooks of the queued destruction. The size
    // assertion above makes the fixed indexes and this offset valid.
    Log tail(log.begin() + 3, log.end());
    EXPECT_EQ(std::count(tail.begin(), tail.end(), "V:disable"), 1);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), "V:destroy"), 1);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), "VC:disable"), 1);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), "VC:destroy"), 1);
    // Gives the index of the first match, or tail.size() if there is none, so a missing
    // "V:disable" cannot pass the comparison below as being earlier.
    auto pos = [&](const char* s) { return std::find(tail.begin(), tail.end(), s) - tail.begin(); };
    EXPECT_LT(pos("V:disable"), pos("V:destroy"));
    // Together with the four counts of one this excludes any other hook. The order between the
    // victim and its child is left open.
    EXPECT_EQ(tail.size(), 4u);
    EXPECT_EQ(root.find("Victim"), nullptr);
    EXPECT_EQ(root.childCount(), 0u);

    engine().step();
    EXPECT_EQ(take(), (Log{"K:update"}));
}

TEST_F(LifeCycle, ObjectsAddedDuringTheWalkStartOnTheNextFrame) {
    SceneObject& root = engine().createObject("Root");
    auto& spawner = root.addComponent<Recorder>("S");
    engine().step();
    take();
    spawner.onUpdate = [&] {
        // The parent is active, so create and enable run inside this call, behind "S:update".
        // Start and update wait for the next step even though the walk is still under way.
        root.addChild("Spawned").addComponent<Recorder>("N");
        spawner.onUpdate = nullptr;
    };
    engine().step();
    EXPECT_EQ(take(), (Log{"S:update", "N:create", "N:enable"}));
    engine().step();
    EXPECT_EQ(take(), (Log{"S:update", "N:start", "N:update"}));
}

TEST_F(LifeCycle, DestroyingAnUnactivatedObjectRunsNoHooks) {
    SceneObject& root = engine().createObject("Root");
    root.setActive(false);
    root.addComponent<Recorder>("P");
    root.destroy();
    // Destruction is queued outside the walk too, so a step has to pass before the child count can
    // drop to zero.
    engine().step();
    EXPECT_TRUE(take().empty()) << "onDestroy only for components that were created";
    EXPECT_EQ(engine().root().childCount(), 0u);
}

TEST_F(LifeCycle, PauseAndResumeReachLiveComponentsOnly) {
    SceneObject& a = engine().createObject("A");
    a.addComponent<Recorder>("A");
    SceneObject& b = engine().createObject("B");
    b.addComponent<Recorder>("B");
    b.setActive(false);
    // Drops the set-up hooks, including the disable of B, so only the pause hooks are compared.
    take();
    engine().setPaused(true);
    // Repeating the current state must do nothing: two calls with true leave a single "A:pause".
    engine().setPaused(true);
    EXPECT_EQ(take(), (Log{"A:pause"}));
    engine().setPaused(false);
    EXPECT_EQ(take(), (Log{"A:resume"}));
}

TEST_F(LifeCycle, QuitDeactivatesEveryActiveObjectWithItsHooks) {
    SceneObject& a = engine().createObject("A");
    a.addComponent<Recorder>("A");
    a.addChild("A1").addComponent<Recorder>("A1");
    SceneObject& b = engine().createObject("B");
    auto& off = b.addComponent<Recorder>("Off");
    off.setEnabled(false);
    b.addComponent<Recorder>("B");
    SceneObject& hidden = engine().createObject("Hidden");
    hidden.setActive(false);
    hidden.addComponent<Recorder>("H");
    engine().step();
    // Off logged a disable of its own when it was switched off above. Discarding it here makes the
    // zero count below refer to the quit alone.
    take();

    // The app asks to quit: the engine ends the frame and deactivates everything.
    Application::quit();
    engine().step();
    // Hooks are counted one by one instead of comparing the whole log, so the order of the objects
    // and other entries of this step stay open.
    Log log = take();
    EXPECT_TRUE(engine().quitting());
    for (const char* s : {"A:disable", "A1:disable", "B:disable"})
        EXPECT_EQ(std::count(log.begin(), log.end(), s), 1) << s;
    EXPECT_EQ(std::count(log.begin(), log.end(), "Off:disable"), 0) << "it was not live";
    EXPECT_EQ(std::count(log.begin(), log.end(), "H:disable"), 0) << "it was not active";

    cb::Engine::shutdown();
    EXPECT_TRUE(take().empty()) << "no second round of hooks";
    engine_ = nullptr;
}

TEST_F(LifeCycle, ShutdownRunsTheQuitHooks) {
    engine().createObject("A").addComponent<Recorder>("A");
    take();
    // No quit came before, so shutdown() itself has to deactivate the objects. The engine has not
    // stepped either: A gets its disable although it never started.
    cb::Engine::shutdown();
    EXPECT_EQ(take(), (Log{"A:disable"}));
}

TEST_F(LifeCycle, RunEndsAfterQuitWithHooks) {
    engine().createObject("A").addComponent<Recorder>("A");
    take();
    int frames = 0;
    engine().run([&] {
        // The first two callbacks each go with one update. The third quits and its frame brings no
        // further update, hence two updates for three callbacks.
        if (++frames == 3) engine().quit();
    });
    Log log = take();
    // Guards log.back(), which is undefined on an empty vector.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "A:disable");
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:update"), 2);
}

// Activity in the hierarchy: an object is active when it and every ancestor is.
TEST(Hierarchy, ActiveInHierarchyFollowsEveryAncestor) {
    struct Case {
        bool root, mid, leaf;
    };
    for (int bits = 0; bits < 8; ++bits) {
        // The three bits run through all eight combinations. For example, bits = 5 gives root on,
        // mid off, leaf on: the leaf keeps activeSelf() but is not active in the hierarchy.
        Case c{bool(bits & 1), bool(bits & 2), bool(bits & 4)};
        SceneObject root("Root");
        SceneObject& mid = root.addChild("Mid");
        SceneObject& leaf = mid.addChild("Leaf");
        root.setActive(c.root);
        mid.setActive(c.mid);
        leaf.setActive(c.leaf);
        SCOPED_TRACE(testing::Message() << c.root << c.mid << c.leaf);
        EXPECT_EQ(root.activeInHierarchy(), c.root);
        EXPECT_EQ(mid.activeInHierarchy(), c.root && c.mid);
        EXPECT_EQ(leaf.activeInHierarchy(), c.root && c.mid && c.leaf);
        EXPECT_EQ(leaf.activeSelf(), c.leaf);
    }
}

TEST_F(LifeCycle, ReparentingUnderAnInactiveObjectDeactivatesWithHooks) {
    SceneObject& from = engine().createObject("From");
    SceneObject& to = engine().createObject("To");
    to.setActive(false);
    SceneObject& mover = from.addChild("Mover");
    mover.addComponent<Recorder>("M");
    take();
    // The mover's own flag stays set, but its new parent is inactive, so the disable hook runs
    // before setParent returns. Activating that parent later enables it without a second creation.
    mover.setParent(to);
    EXPECT_EQ(take(), (Log{"M:disable"}));
    EXPECT_EQ(mover.path(), "To/Mover");
    to.setActive(true);
    EXPECT_EQ(take(), (Log{"M:enable"}));
}

TEST_F(LifeCycle, FindActiveCountsOnlyActiveObjectsWithTheName) {
    SceneObject& a = engine().createObject("A");
    a.addChild("Twin");
    SceneObject& b = engine().createObject("B");
    SceneObject& twin2 = b.addChild("Twin");
    // findActive returns an object only if exactly one active match exists. Null can mean none or
    // several, and the count tells the two apart: 2 here, 0 at the end.
    int count = 0;
    EXPECT_EQ(engine().findActive("Twin", &count), nullptr);
    EXPECT_EQ(count, 2);
    a.setActive(false);
    EXPECT_EQ(engine().findActive("Twin", &count), &twin2);
    EXPECT_EQ(count, 1);
    b.setActive(false);
    EXPECT_EQ(engine().findActive("Twin", &count), nullptr);
    EXPECT_EQ(count, 0);
}

// A cb::Ref follows its component's life: set while it exists (a queued destruction waits for
// the end of the frame), null once the object is destroyed or the component removed.
TEST_F(LifeCycle, RefsReadNullOnceTheirComponentIsGone) {
    SceneObject& root = engine().createObject("Root");
    SceneObject& victim = root.addChild("Victim");
    Ref<Recorder> onObject = &victim.addComponent<Recorder>("V");
    auto& removed = root.addComponent<Recorder>("R");
    Ref<Recorder> onRemoved = &removed;
    Ref<Recorder> copy = onObject;
    Ref<Recorder> none;
    engine().step();
    ASSERT_NE(onObject, nullptr);
    EXPECT_EQ(none, nullptr);

    victim.destroy();
    EXPECT_NE(onObject, nullptr) << "queued, not yet gone";
    engine().step();
    EXPECT_EQ(onObject, nullptr);
    EXPECT_EQ(copy.get(), nullptr);

    // Destroying the victim must not affect a Ref to a component of another object.
    EXPECT_EQ(onRemoved.get(), &removed);
    root.removeComponent(removed);
    // The Ref is read only after a step, so this test does not settle whether it turns null as
    // soon as removeComponent returns.
    engine().step();
    EXPECT_EQ(onRemoved, nullptr);
}

namespace {
// Never ends by itself. The count goes up only after a wait, so merely starting the routine leaves
// it at 0. The coroutine keeps the reference, so the counter must exist as long as the routine can
// resume.
Routine countFrames(int& resumes) {
    for (;;) {
        co_await NextFrame{};
        ++resumes;
    }
}
}  // namespace

// A routine runs up to its first wait when it starts; it first resumes in the frame after the one
// that started it, whether an update, a press handler or another routine started it.
TEST_F(LifeCycle, ARoutineStartedInAFrameFirstResumesInTheNext) {
    SceneObject& o = engine().createObject("O");
    auto& r = o.addComponent<Recorder>("R");
    int fromUpdate = 0, fromRoutine = 0;
    bool started = false;
    r.onUpdate = [&] {
        if (started) return;
        started = true;
        engine().startRoutine(countFrames(fromUpdate), &r);
        engine().startRoutine(
            [](Engine& e, Component* owner, int& count) -> Routine {
                co_await NextFrame{};
                e.startRoutine(countFrames(count), owner);  // started while routines resume
            }(engine(), &r, fromRoutine),
            &r);
    };
    engine().step();
    EXPECT_EQ(fromUpdate, 0) << "resumed in the frame that started it";
    EXPECT_EQ(fromRoutine, 0);
    engine().step();
    EXPECT_EQ(fromUpdate, 1);
    EXPECT_EQ(fromRoutine, 0) << "resumed in the frame in which a routine started it";
    engine().step();
    EXPECT_EQ(fromUpdate, 2);
    EXPECT_EQ(fromRoutine, 1);
}
