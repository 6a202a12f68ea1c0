// The finder's badge holds its words on one line, inside its picture and over the paper, at
// 1920 x 1080 with the app's own fonts, in both languages: the counts at its usual width and the
// finish's longer "All coloured in! Well done!", for which it widens (and narrows again after).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "paper/PlayMgr.h"
#include "paper/PlaySpotFinder.h"
#include "ui/Image.h"
#include "render/Resources.h"
#include "ui/Text.h"
#include "platform/sdl/SdlBackend.h"
#include "screens/AppTestSupport.h"

namespace {

class FinderBadge : public apptest::AppFixture {
protected:
    std::unique_ptr<cb::Backend> makeBackend() override {
        return cb::createSdlBackend({.offscreen = true, .width = 1920, .height = 1080});
    }

    // The box of an object in world units.
    cb::Rect worldBox(const std::string& name) {
        cb::SceneObject* o = active(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        cb::Vec2 c[4];
        o->transform().worldCorners(c);
        const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Lines the text takes when drawn: its height against one line of the same font and size.
    int lines(const cb::Text& text, int& pixelWidth, int& wrap) {
        const float ppu = engine().camera().pixelsPerUnit().y;
        const int px = std::max(1, int(std::lround(text.fontSize() * ppu)));
        wrap = std::max(1, int(text.transform().localRect().w * engine().camera().pixelsPerUnit().x));
        const std::string file = cb::Resources::fontFile(text.font());
        const cb::Vec2 all = engine().backend().measureText(file, px, text.text(), wrap, 1);
        const float one = engine().backend().measureText(file, px, "Ag", 0, 1).y;
        pixelWidth = int(std::ceil(engine().backend().measureText(file, px, text.text(), 0, 1).x));
        return int(std::lround(all.y / one));
    }

    void expectFits(const char* what) {
        SCOPED_TRACE(what);
        const cb::Text& text = *active("SpotsText")->getComponent<cb::Text>();
        int width = 0, wrap = 0;
        EXPECT_EQ(lines(text, width, wrap), 1) << "\"" << text.text() << "\" wraps";
        EXPECT_LE(width, wrap) << "\"" << text.text() << "\" runs past its box";
        const cb::Rect back = worldBox("SpotsBack"), box = worldBox("SpotsText"), paper = worldBox("Paper");
        EXPECT_GE(box.x, back.x);
        EXPECT_LE(box.x + box.w, back.x + back.w);
        EXPECT_GE(back.x, paper.x);
        EXPECT_LE(back.x + back.w, paper.x + paper.w);
        EXPECT_GE(text.fontSize(), 40.0f) << "shrunk to fit";
    }
};

TEST_F(FinderBadge, TheWordsStandOnOneLineInsideTheBadgeInBothLanguages) {
    for (cb::SystemLanguage lang : {cb::SystemLanguage::English, cb::SystemLanguage::Korean}) {
        SCOPED_TRACE(lang == cb::SystemLanguage::English ? "English" : "Korean");
        launch(lang);
        startToGrid();
        tap("Slot0");
        playFromDetail();
        PlayMgr& play = ctr<PlayMgr>("PlayScreen");
        PlaySpotFinder& finder = ctr<PlaySpotFinder>("PlayScreen");
        ASSERT_GT(finder.OnClick_Finder(), 1);
        step();
        expectFits("spots left");
        const float usual = worldBox("SpotsBack").w;

        play.txPaper->fill32({230, 120, 60, 255});
        play.txPaper->upload();
        ASSERT_EQ(finder.OnClick_Finder(), 0);
        step();
        expectFits("all coloured in");
        EXPECT_GT(worldBox("SpotsBack").w, usual) << "the badge did not widen";

        play.txPaper->fill32({255, 255, 255, 255});
        play.txPaper->upload();
        finder.OnClick_Finder();
        step();
        EXPECT_EQ(worldBox("SpotsBack").w, usual) << "the badge stayed wide for a count";
    }
}

}  // namespace
