// Wiring once: a screen handed its references without one of them refuses them, naming the one
// missing, and a screen created without ever being wired stops the start instead of running with
// dead buttons.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Wiring.h"
#include "screens/AppTestSupport.h"
#include "screens/InfoPageCtr.h"
#include "screens/TitleCtr.h"

namespace {

class Wiring : public apptest::AppFixture {
protected:
    // `what` run on a fresh, inactive object throws a WiringError naming `owner` and `missing`.
    void expectRefused(const std::function<void(cb::SceneObject&)>& what, const std::string& owner,
                       const std::string& missing) {
        cb::SceneObject& o = engine().createObject("Unwired");
        o.setActive(false);
        try {
            what(o);
            ADD_FAILURE() << owner << " took references without " << missing;
        } catch (const cb::WiringError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(owner), std::string::npos) << m;
            EXPECT_NE(m.find(missing), std::string::npos) << m;
        }
    }
};

TEST_F(Wiring, AMissingReferenceIsRefusedByName) {
    // The references of the running app, each screen's set with one left out.
    TitleCtr& t = title();
    const TitleCtr::Links title{t.goSelect,           t.goLoading,         t.goPlay,
                                t.scMsgBalloon.get(), t.scFadeInOut.get(), t.scSoundMgr.get(),
                                t.scRewardVideo.get()};
    InfoPageCtr& b = ctr<InfoPageCtr>("InfoBook");
    const InfoPageCtr::Links book{b.goSelect_Root, b.goPagePoint, b.ImgPageView, b.goPrev, b.goNext};

    auto titleWithout = [&](cb::SceneObject* TitleCtr::Links::*field) {
        return [&title, field](cb::SceneObject& o) {
            TitleCtr::Links l = title;
            l.*field = nullptr;
            o.addComponent<TitleCtr>().Wire(l);
        };
    };
    expectRefused(titleWithout(&TitleCtr::Links::goSelect), "TitleCtr", "goSelect");
    expectRefused(titleWithout(&TitleCtr::Links::goPlay), "TitleCtr", "goPlay");
    expectRefused(
        [&](cb::SceneObject& o) {
            TitleCtr::Links l = title;
            l.scSoundMgr = nullptr;
            o.addComponent<TitleCtr>().Wire(l);
        },
        "TitleCtr", "scSoundMgr");
    expectRefused(
        [&](cb::SceneObject& o) {
            InfoPageCtr::Links l = book;
            l.goNext = nullptr;
            o.addComponent<InfoPageCtr>().Wire(l);
        },
        "InfoPageCtr", "goNext");
}

TEST_F(Wiring, AScreenNeverWiredStopsAtItsCreation) {
    expectRefused(
        [](cb::SceneObject& o) {
            o.addComponent<TitleCtr>();
            o.setActive(true);
        },
        "TitleCtr", "goSelect, goLoading, goPlay");
    expectRefused(
        [](cb::SceneObject& o) {
            o.addComponent<InfoPageCtr>();
            o.setActive(true);
        },
        "InfoPageCtr", "goSelect_Root");
}

}  // namespace
