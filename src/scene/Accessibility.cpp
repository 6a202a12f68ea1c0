#include "scene/Accessibility.h"

#include <cctype>
#include <cstring>

#include "core/ScreenText.h"
#include "platform/Accessible.h"

namespace scene {

namespace {

struct Words {
    const char* name;  // the object's name; a trailing '#' stands for a slot's or a tool's digits
    const char* korean;
    const char* english;
};

// Buttons whose pictures say what they do. The tools are by tool value (G_Def::TOOLS).
constexpr Words kButtons[] = {
    {"StartButton", "시작", "Start"},
    {"Lock#", "잠겼어요: 동영상을 보고 열기", "Locked: watch a video to unlock"},
    {"AddPicture", "내 그림 추가하기", "Add a picture"},
    {"PagePrev", "이전 쪽", "Previous page"},
    {"PageNext", "다음 쪽", "Next page"},
    {"DetailHome", "그림 고르기로 돌아가기", "Back to the pictures"},
    {"DetailPlay", "색칠하기", "Colour it in"},
    {"DetailBin", "색칠 지우기", "Clear the colouring"},
    {"DetailInfo", "그림 이야기책", "Info book"},
    {"DetailRemove", "이 그림 빼기", "Remove this picture"},
    {"DetailSave", "그림 저장하기", "Save the picture"},
    {"ReplayStop", "그만 보기", "Stop watching"},
    {"PrintVeil", "닫기", "Close"},
    {"PrintClose", "닫기", "Close"},
    {"ClearConfirm", "네, 지워요", "Yes, clear it"},
    {"ClearCancel", "아니요", "No"},
    {"RemoveConfirm", "네, 빼요", "Yes, remove it"},
    {"RemoveCancel", "아니요", "No"},
    {"InfoPrev", "이전 쪽", "Previous page"},
    {"InfoNext", "다음 쪽", "Next page"},
    {"InfoHome", "돌아가기", "Back"},
    {"PlayHome", "그림 고르기로 돌아가기", "Back to the pictures"},
    {"PlayUndo", "되돌리기", "Undo"},
    {"PlayRedo", "다시 하기", "Redo"},
    {"MenuTools", "도구", "Tools"},
    {"MenuPalette", "색깔", "Colours"},
    {"MenuZoom", "확대", "Zoom"},
    {"PlayFinder", "남은 곳 찾기", "Find the white spots"},
    {"MenuClear", "모두 지우기", "Clear the picture"},
    {"PopupClose", "닫기", "Close"},
    {"PopupDim", "닫기", "Close"},
    {"Tool0", "크레파스", "Crayon"},
    {"Tool1", "마커", "Marker"},
    {"Tool2", "섞는 붓", "Blending brush"},
    {"Tool3", "지우개", "Eraser"},
    {"Tool4", "페인트 통", "Paint bucket"},
    {"Tool5", "무늬", "Pattern"},
    {"ZoomOut", "작게", "Zoom out"},
    {"ZoomReset", "원래 크기", "Whole picture"},
    {"ZoomIn", "크게", "Zoom in"},
    {"PaperClearYes", "네, 지워요", "Yes, clear it"},
    {"PaperClearNo", "아니요", "No"},
};

// Screens and popups, said when they show.
constexpr Words kScreens[] = {
    {"Title", "컬러북", "Colorbook"},
    {"SelectRoot", "그림을 골라요", "Choose a picture"},
    {"LoadingScreen", "불러오는 중", "Loading"},
    {"PlayScreen", "색칠하기", "Colouring"},
    {"InfoBook", "그림 이야기책", "Info book"},
    {"ToolsBox", "도구", "Tools"},
    {"PaletteBox", "색깔", "Colours"},
    {"ZoomBox", "확대", "Zoom"},
    {"ClearBox", "그림을 모두 지울까요?", "Clear the whole picture?"},
    {"SelectClearBox", "색칠을 지울까요?", "Clear the colouring?"},
    {"SelectRemoveBox", "이 그림을 뺄까요?", "Remove this picture?"},
    {"SelectPrintBox", "무엇을 인쇄할까요?", "What shall we print?"},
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
            o.addComponent<cb::Announcer>().setText(ScreenText::Pick(w.korean, w.english));
    if (o.name() == "BalloonText" && !o.getComponent<cb::Announcer>()) o.addComponent<cb::Announcer>();
    for (size_t i = 0; i < o.childCount(); ++i) nameUnder(*o.child(i));
}

}  // namespace

std::string buttonName(const std::string& objectName) {
    for (const Words& w : kButtons)
        if (matches(w.name, objectName)) return ScreenText::Pick(w.korean, w.english);
    return {};
}

void nameScreens(cb::SceneObject& canvas) {
    cb::accessible::setLabeller([](const cb::SceneObject& o) { return buttonName(o.name()); });
    nameUnder(canvas);
}

}  // namespace scene
