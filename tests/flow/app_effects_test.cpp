// The app's effects as scene data: which objects carry which effect, and that an animation never
// holds up a tap.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effects/Action_ObjAppear.h"
#include "effects/Action_ObjLoop_UpDown.h"
#include "effects/ButtonDownSubImgPos.h"
#include "effects/CameraResolution.h"
#include "effects/ImgScaleConverter.h"
#include "effects/PointUpAction.h"
#include "effects/PopupOpenAction.h"
#include "effects/SpeakBubbleMgr.h"
#include "ui/ScreenInsets.h"
#include "ui/Text.h"
#include "screens/AppTestSupport.h"

namespace {

using apptest::AppFixture;
using AppEffects = AppFixture;
namespace fs = std::filesystem;

template <class T>
bool has(cb::SceneObject& o) {
    return o.getComponent<T>() != nullptr;
}

TEST_F(AppEffects, EachEffectSitsOnItsObject) {
    // Checked right after start: the entrances are still running (they leave when done), and the
    // selection screen's slots have not been shown yet.
    struct Case {
        const char* object;
        const char* effect;
        bool (*present)(cb::SceneObject&);
    };
    const std::vector<Case> cases = {
        {"MainCamera", "CameraResolution", has<CameraResolution>},
        {"TitleLogo", "Action_ObjAppear", has<Action_ObjAppear>},
        {"StartPop", "Action_ObjAppear", has<Action_ObjAppear>},
        {"StartBob", "Action_ObjLoop_UpDown", has<Action_ObjLoop_UpDown>},
        {"StartButton", "ButtonDownSubImgPos", has<ButtonDownSubImgPos>},
        {"TitleBubble", "SpeakBubbleMgr", has<SpeakBubbleMgr>},
        {"SlotPop0", "Action_ObjAppear", has<Action_ObjAppear>},
        {"SlotPop5", "Action_ObjAppear", has<Action_ObjAppear>},
        {"LockPop3", "Action_ObjAppear", has<Action_ObjAppear>},
        {"LockIcon3", "ImgScaleConverter", has<ImgScaleConverter>},
        {"Lock3", "ButtonDownSubImgPos", has<ButtonDownSubImgPos>},
        {"SelectRoot", "PopupOpenAction", has<PopupOpenAction>},
        {"SelectSketch", "PopupOpenAction", has<PopupOpenAction>},
        {"DetailBin", "ButtonDownSubImgPos", has<ButtonDownSubImgPos>},
        {"ClearPanel", "PopupOpenAction", has<PopupOpenAction>},
        {"InfoPage", "PopupOpenAction", has<PopupOpenAction>},
        {"Balloon", "PopupOpenAction", has<PopupOpenAction>},
        {"ToolsBoxBack", "PopupOpenAction", has<PopupOpenAction>},
        {"PaletteBack", "PopupOpenAction", has<PopupOpenAction>},
        {"ZoomBoxBack", "PopupOpenAction", has<PopupOpenAction>},
        {"ClearBoxBack", "PopupOpenAction", has<PopupOpenAction>},
        {"MenuPalette", "ButtonDownSubImgPos", has<ButtonDownSubImgPos>},
        {"MenuClear", "ButtonDownSubImgPos", has<ButtonDownSubImgPos>},
        {"Tool0", "ButtonDownSubImgPos", has<ButtonDownSubImgPos>},
        {"Tool5", "ButtonDownSubImgPos", has<ButtonDownSubImgPos>},
    };
    for (const Case& c : cases) {
        cb::SceneObject* o = engine().find(c.object);
        ASSERT_NE(o, nullptr) << c.object;
        EXPECT_TRUE(c.present(*o)) << c.object << " has no " << c.effect;
    }
    // The palette's wheel and grid are read unscaled: nothing pulses them.
    EXPECT_FALSE(has<PopupOpenAction>(*engine().find("PaletteBox")));

    // The greeting opens about 0.3 s after the title shows.
    step(25);
    auto* bubble = engine().find("TitleBubble")->getComponent<SpeakBubbleMgr>();
    ASSERT_NE(bubble->txMsg, nullptr);
    EXPECT_EQ(bubble->txMsg->text(), "Let's colour!");

    // An unlock sends a label up from the slot whose lock went.
    startToGrid();
    select().nSelectIndex = 3;
    select().nPageBySelIdx = 3;
    G_Data::Instance().bAdSuccess = true;
    step();
    cb::SceneObject* label = active("UnlockLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parent(), active("Slot3"));
    EXPECT_TRUE(has<PointUpAction>(*label));
    EXPECT_EQ(label->getComponent<cb::Text>()->text(), "Unlocked!");
    step(70);  // 700 ms shown, 300 ms fade, then gone
    EXPECT_EQ(active("UnlockLabel"), nullptr);
}

// A rewarded video earns its reward at its end, while it still covers the screen: the sketch is
// unlocked and stored at once, but its "Unlocked!" label waits until the advert is gone, and then
// rises only where the person sees the slot (the grid on that page).
TEST_F(AppEffects, TheUnlockedLabelWaitsUntilTheAdvertIsClosed) {
    struct Case {
        const char* what;
        std::function<void()> whileCovered;
        bool label;
    };
    const std::vector<Case> cases = {
        {"the grid on the same page", [] {}, true},
        {"the grid turned to page 2", [this] { select().OnClick_PageNext(); }, false},
        {"the grid turned away and back",
         [this] {
             select().OnClick_PageNext();
             select().OnClick_PagePrev();
         },
         true},
        {"a detail view open", [this] { select().OnClick_SelectObj(0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (cb::Engine::exists()) cb::Engine::shutdown();
        fs::remove_all(work() / "SaveData");  // the fourth sketch locked again
        launch();
        startToGrid();
        ASSERT_TRUE(G_Data::Instance().bLockSketch[3]);
        select().nSelectIndex = 3;
        select().nPageBySelIdx = 3;
        cb::ScreenInsets::setWholeScreen(true);
        G_Data::Instance().bAdSuccess = true;
        step();
        // The unlock and its file do not wait.
        EXPECT_FALSE(G_Data::Instance().bAdSuccess);
        EXPECT_FALSE(G_Data::Instance().bLockSketch[3]);
        const fs::path lockFile = work() / "SaveData" / "Sketch_Lock.df";
        ASSERT_TRUE(fs::exists(lockFile));
        EXPECT_FALSE(G_SaveCtr::BinaryDeserialize<std::vector<bool>>(lockFile.string()).at(3));
        EXPECT_FALSE(engine().find("Lock3")->activeSelf());
        EXPECT_EQ(active("UnlockLabel"), nullptr) << "the label rose under the advert";
        step(90);  // longer than the label lives
        EXPECT_EQ(active("UnlockLabel"), nullptr);
        c.whileCovered();
        cb::ScreenInsets::setWholeScreen(false);
        step();
        cb::SceneObject* label = active("UnlockLabel");
        if (!c.label) {
            EXPECT_EQ(label, nullptr);
            step(90);
            EXPECT_EQ(active("UnlockLabel"), nullptr) << "a dropped label came later";
            continue;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parent(), active("Slot3"));
        EXPECT_EQ(label->getComponent<cb::Text>()->text(), "Unlocked!");
        // On a badge, so that it reads over the line art.
        ASSERT_NE(label->getComponent<cb::Image>(), nullptr);
        EXPECT_EQ(label->getComponent<PointUpAction>()->img, label->getComponent<cb::Image>());
        step(70);
        EXPECT_EQ(active("UnlockLabel"), nullptr);
    }
}

TEST_F(AppEffects, TapOnStartWhileItStillPopsInStartsTheGame) {
    cb::SceneObject* pop = engine().find("StartPop");
    ASSERT_TRUE(has<Action_ObjAppear>(*pop));
    EXPECT_LT(pop->transform().localScale().x, 0.5f);  // two frames into a 400 ms pop-in
    // Near the right end of the button at rest, where the still tiny art is not yet.
    cb::Vec3 c = engine().find("StartButton")->transform().position();
    tapWorld({c.x + 200, c.y});
    for (int i = 0; i < 60 && !isActive("SelectRoot"); ++i) step();
    EXPECT_TRUE(isActive("SelectRoot"));
}

// The greeting's words are drawn only inside their bubble: on the first showing of the title and
// when the title comes back from the selection screen (where the bubble had been open).
TEST_F(AppEffects, TheGreetingsWordsNeverShowWithoutTheirBubble) {
    cb::SceneObject* bubble = engine().find("TitleBubble");
    ASSERT_NE(bubble, nullptr);
    auto drawn = [&](const std::string& name) {
        for (const cb::DrawCommand& c : engine().buildDrawList()) {
            if (!c.object || c.object->name() != name || c.object->parent() != bubble) continue;
            const float w = std::abs(c.corners[1].x - c.corners[0].x), h = std::abs(c.corners[3].y - c.corners[0].y);
            if (w >= 1 && h >= 1) return true;
        }
        return false;
    };
    auto watch = [&](const std::string& when) {
        bool opened = false;
        for (int i = 0; i < 60; ++i) {
            step();
            const bool words = drawn("Message"), body = drawn("Top") && drawn("Bottom");
            EXPECT_TRUE(!words || body) << when << ", frame " << i << ": the words show without the bubble";
            opened = opened || (words && body);
        }
        EXPECT_TRUE(opened) << when << ": the greeting opened";
    };
    watch("first showing");
    startToGrid();
    back();
    ASSERT_TRUE(isActive("Title"));
    watch("back from the selection screen");
}

}  // namespace
