#include "scene/Accessibility.h"

#include <cctype>
#include <cstring>

#include "core/Strings.h"
#include "ui/Accessible.h"

namespace scene {

namespace {

struct Words {
    const char* name;  // the object's name; a trailing '#' stands for a slot's or a tool's digits
    TextId words;
};

// Buttons whose pictures say what they do. The tools are by tool value (G_Def::TOOLS).
constexpr Words kButtons[] = {
    {"StartButton", TextId::SayStart},
    {"Lock#", TextId::SayLockedWatchAVideoToUnlock},
    {"AddPicture", TextId::SayAddAPicture},
    {"PagePrev", TextId::SayPreviousPage},
    {"PageNext", TextId::SayNextPage},
    {"DetailHome", TextId::SayBackToThePictures},
    {"DetailPlay", TextId::SayColourItIn},
    {"DetailBin", TextId::SayClearTheColouring},
    {"DetailInfo", TextId::SayInfoBook},
    {"DetailRemove", TextId::SayRemoveThisPicture},
    {"DetailSave", TextId::SaySaveThePicture},
    {"ReplayStop", TextId::SayStopWatching},
    {"PrintVeil", TextId::SayClose},
    {"PrintClose", TextId::SayClose},
    {"ClearConfirm", TextId::SayYesClearIt},
    {"ClearCancel", TextId::SayNo},
    {"RemoveConfirm", TextId::SayYesRemoveIt},
    {"RemoveCancel", TextId::SayNo},
    {"InfoPrev", TextId::SayPreviousPage},
    {"InfoNext", TextId::SayNextPage},
    {"InfoHome", TextId::SayBack},
    {"PlayHome", TextId::SayBackToThePictures},
    {"PlayUndo", TextId::SayUndo},
    {"PlayRedo", TextId::SayRedo},
    {"MenuTools", TextId::SayTools},
    {"MenuPalette", TextId::SayColours},
    {"MenuZoom", TextId::SayZoom},
    {"PlayFinder", TextId::SayFindTheWhiteSpots},
    {"MenuClear", TextId::SayClearThePicture},
    {"PopupClose", TextId::SayClose},
    {"PopupDim", TextId::SayClose},
    {"Tool0", TextId::SayCrayon},
    {"Tool1", TextId::SayMarker},
    {"Tool2", TextId::SayBlendingBrush},
    {"Tool3", TextId::SayEraser},
    {"Tool4", TextId::SayPaintBucket},
    {"Tool5", TextId::SayPattern},
    {"ZoomOut", TextId::SayZoomOut},
    {"ZoomReset", TextId::SayWholePicture},
    {"ZoomIn", TextId::SayZoomIn},
    {"PaperClearYes", TextId::SayYesClearIt},
    {"PaperClearNo", TextId::SayNo},
};

// Screens and popups, said when they show.
constexpr Words kScreens[] = {
    {"Title", TextId::SayColorbook},
    {"SelectRoot", TextId::SayChooseAPicture},
    {"LoadingScreen", TextId::SayLoading},
    {"PlayScreen", TextId::SayColouring},
    {"InfoBook", TextId::SayInfoBook},
    {"ToolsBox", TextId::SayTools},
    {"PaletteBox", TextId::SayColours},
    {"ZoomBox", TextId::SayZoom},
    {"ClearBox", TextId::AskClearTheWholePicture},
    {"SelectClearBox", TextId::AskClearTheColouring},
    {"SelectRemoveBox", TextId::AskRemoveThisPicture},
    {"SelectPrintBox", TextId::AskWhatShallWePrint},
};

bool matches(const char* pattern, const std::string& name) {
    const size_t n = std::strlen(pattern);
    if (n > 0 && pattern[n - 1] == '#') {
        if (name.size() < n || name.compare(0, n - 1, pattern, n - 1) != 0) return false;
        for (size_t i = n - 1; i < name.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
        return true;
    }
    return name == pattern;
}

void nameUnder(cb::SceneObject& o) {
    for (const Words& w : kScreens)
        if (o.name() == w.name && !o.getComponent<cb::Announcer>())
            o.addComponent<cb::Announcer>().setText(Strings::Get(w.words));
    if (o.name() == "BalloonText" && !o.getComponent<cb::Announcer>()) o.addComponent<cb::Announcer>();
    for (size_t i = 0; i < o.childCount(); ++i) nameUnder(*o.child(i));
}

}  // namespace

std::string buttonName(const std::string& objectName) {
    for (const Words& w : kButtons)
        if (matches(w.name, objectName)) return Strings::Get(w.words);
    return {};
}

void nameScreens(cb::SceneObject& canvas) {
    cb::accessible::setLabeller([](const cb::SceneObject& o) { return buttonName(o.name()); });
    nameUnder(canvas);
}

}  // namespace scene
