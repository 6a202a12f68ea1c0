// The info book: page paths in both languages, the points for one and three pages, wrapping and
// reopening.
#include <gtest/gtest.h>

#include "screens/AppTestSupport.h"
#include "screens/InfoPageCtr.h"

namespace {

// Opens the info book the way a person does, from the grid through a slot's detail view, and
// judges it by sprite names: the page picture's name tells which page is shown, and a point whose
// sprite contains "img_page_b" marks the current page. Page numbers count from 1, while slots
// count from 0. The helpers that read the page and the points need the book opened first, and they
// look the points up anew on each call because reopening replaces them.
class InfoBook : public apptest::AppFixture {
protected:
    InfoPageCtr& book() { return ctr<InfoPageCtr>("InfoBook"); }
    void openBookOf(int slot) {
        startToGrid();
        tap("Slot" + std::to_string(slot));
        tap("DetailInfo");
        ASSERT_TRUE(isActive("InfoBook"));
    }
    std::vector<cb::Image*> points() {
        std::vector<cb::Image*> out;
        active("InfoPoints")->getComponentsInChildren<cb::Image>(out);
        return out;
    }
    std::string page() { return book().ImgPageView->sprite()->name; }
    std::vector<std::string> pointSprites() {
        std::vector<std::string> out;
        for (cb::Image* p : points()) out.push_back(p->sprite()->name);
        return out;
    }
};

TEST_F(InfoBook, PagePathFollowsTheDeviceLanguage) {
    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    // The book number is padded to four digits and the page to two, so book 3, page 1 gives "0003"
    // and "01".
    EXPECT_EQ(InfoPageCtr::PagePath(3, 1), "book/0003/kr_01");
    cb::Application::setSystemLanguage(cb::SystemLanguage::English);
    EXPECT_EQ(InfoPageCtr::PagePath(3, 1), "book/0003/en_01");
    EXPECT_EQ(InfoPageCtr::PagePath(12, 1), "book/0012/en_01");
    // Japanese has no prefix of its own and falls back to the English pages.
    cb::Application::setSystemLanguage(cb::SystemLanguage::Japanese);
    EXPECT_EQ(InfoPageCtr::PagePath(12, 1), "book/0012/en_01");
}

TEST_F(InfoBook, OnePageHasOneCentredPointAndTheButtonsKeepIt) {
    openBookOf(2);
    EXPECT_NE(page().find("book/0003/en_01"), std::string::npos) << page();
    auto pts = points();
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0]->object().name(), "Point");
    EXPECT_EQ(pts[0]->transform().localPosition().x, 0);
    EXPECT_EQ(pts[0]->transform().localPosition().y, 0);
    EXPECT_NE(pts[0]->sprite()->name.find("img_page_b"), std::string::npos);
    // One page has nothing to turn to: no arrows; the controller's own turns keep page 1.
    EXPECT_FALSE(isActive("InfoPrev"));
    EXPECT_FALSE(isActive("InfoNext"));
    book().OnClick_Next();
    book().OnClick_Prev();
    EXPECT_EQ(book().nPage, 1);
    EXPECT_NE(page().find("book/0003/en_01"), std::string::npos);
}

TEST_F(InfoBook, ThreePagesWrapAndReopeningReplacesThePoints) {
    // A three-page book; only page 1 has a picture in the assets, so pages 2 and 3 are asked
    // for by path and their load fails with the path named.
    openBookOf(0);
    ASSERT_EQ(points().size(), 1u);
    tap("InfoHome");
    book().nDef_InfoSubPage[0] = 3;
    tap("Slot0");
    tap("DetailInfo");
    auto pts = points();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_TRUE(isActive("InfoPrev") && isActive("InfoNext")) << "a book of three pages turns";
    EXPECT_EQ(pts[0]->transform().localPosition().x, -120);
    EXPECT_EQ(pts[1]->transform().localPosition().x, 0);
    EXPECT_EQ(pts[2]->transform().localPosition().x, 120);
    auto on = [](const std::string& s) { return s.find("img_page_b") != std::string::npos; };
    auto sprites = pointSprites();
    EXPECT_TRUE(on(sprites[0]) && !on(sprites[1]) && !on(sprites[2]));

    // Prev on page 1 goes to page 3, which is a missing picture: the load fails loudly.
    EXPECT_THROW(book().OnClick_Prev(), cb::ResourceError);
    EXPECT_EQ(book().nPage, 3);
    book().ChangePagePoint();
    sprites = pointSprites();
    EXPECT_TRUE(!on(sprites[0]) && !on(sprites[1]) && on(sprites[2]));
    EXPECT_NO_THROW(book().OnClick_Next());  // page 3 -> page 1, which exists
    EXPECT_EQ(book().nPage, 1);
    sprites = pointSprites();
    EXPECT_TRUE(on(sprites[0]) && !on(sprites[1]) && !on(sprites[2]));

    tap("InfoHome");
    tap("Slot0");
    tap("DetailInfo");
    step();
    EXPECT_EQ(points().size(), 3u) << "reopening added points instead of replacing them";
    step();
    std::vector<cb::Image*> all;
    engine().find("InfoPoints")->getComponentsInChildren<cb::Image>(all, true);
    EXPECT_EQ(all.size(), 3u) << "the old points were not destroyed";
}

}  // namespace
