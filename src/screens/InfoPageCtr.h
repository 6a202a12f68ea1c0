#pragma once
// The info book of one sketch: its pages shown one at a time ("book/00NN/kr_0P" on a Korean
// device, "book/00NN/en_0P" otherwise) with a row of page points below, 120 units apart and
// centred on goPagePoint. Opens when its object is activated, closes to the page grid.
#include <array>
#include <string>

#include "engine/Component.h"
#include "ui/Image.h"
#include "engine/SceneObject.h"

// What the scene builder hands the info book, all of it required.
struct InfoPageLinks {
    cb::SceneObject* goSelect_Root = nullptr;
    cb::SceneObject* goPagePoint = nullptr;
    cb::Image* ImgPageView = nullptr;
    // The page arrows: shown only when the open book has more than one page.
    cb::SceneObject* goPrev = nullptr;
    cb::SceneObject* goNext = nullptr;
};

class InfoPageCtr : public cb::Component, public InfoPageLinks {
public:
    static constexpr const char* kPointOn = "img_page_b";
    static constexpr const char* kPointOff = "img_page_a";
    static constexpr float kPointSpacing = 120;

    std::array<int, 12> nDef_InfoSubPage{};
    int nMaxSubPage = 1;
    int nPage = 1;
    int nSelectIndex = 0;

    using Links = InfoPageLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a book that was never wired).
    void Wire(const Links& links);

    void onCreate() override;
    void onEnable() override;

    void SetPageView(int _nPage);
    void ChangePagePoint();
    void OnClick_Prev();
    void OnClick_Next();
    void OnClick_Home();
    void SetSelectIndex(int _nIndex) { nSelectIndex = _nIndex; }

    // "book/0003/kr_01" and the like, for the device language.
    static std::string PagePath(int sketchNumber, int page);

private:
    void click();
};
