#include "paper/PlayFinishCtr.h"

#include <algorithm>
#include <cmath>

#include "core/G_Data.h"
#include "paper/PlayMgr.h"
#include "paper/PlaySpotFinder.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "engine/Wiring.h"
#include "os/Log.h"
#include "sound/SoundMgr.h"
#include "store/FinishMarks.h"

namespace {

// The confetti's colours: bright crayon colours that show on any colouring.
constexpr cb::Color kColours[] = {
    {1.00f, 0.42f, 0.42f, 1}, {1.00f, 0.79f, 0.30f, 1}, {0.42f, 0.81f, 0.66f, 1},
    {0.36f, 0.66f, 1.00f, 1}, {0.75f, 0.52f, 0.98f, 1}, {1.00f, 0.56f, 0.80f, 1},
};

// A fixed, well-spread sequence in [0, 1): the same rain every time, tests included.
float spread(int i, float k) { return std::fmod(float(i) * k + 0.5f * k, 1.0f); }

}  // namespace

namespace {

void check(const PlayFinishCtr& f) {
    cb::requireWired("PlayFinishCtr", {{"scPlayMgr", f.scPlayMgr}, {"scSpotFinder", f.scSpotFinder}});
}

}  // namespace

void PlayFinishCtr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void PlayFinishCtr::onCreate() {
    check(*this);
    Hide();
}

void PlayFinishCtr::onDisable() { Hide(); }

void PlayFinishCtr::Hide() {
    m_lShowTime = -1;
    for (auto* c : listConfetti)
        if (c) c->object().setActive(false);
}

bool PlayFinishCtr::CheckFinish() {
    if (scPlayMgr->nPaper < 1) return false;
    const int number = scPlayMgr->nPaper;
    FinishMarks& marks = FinishMarks::Instance();
    if (marks.Has(number) || !PlaySpotFinder::AllColoured(*scPlayMgr)) return false;
    marks.Mark(number);
    ++nCelebrations;
    cb::Log::info("sketch " + std::to_string(number) + " is finished");
    if (cb::Application::reducedMotion()) {
        // Calm motion: nothing falls or sparkles; the sound and the thumbnail's star tell it.
        if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::FINISH, false);
        return true;
    }

    // The pieces start above the area at spread places and times and fall through it.
    listPiece.clear();
    const int n = int(listConfetti.size());
    for (int i = 0; i < n; ++i) {
        Piece p;
        p.from = {rtArea.x + rtArea.w * spread(i, 0.618034f),
                  rtArea.y + rtArea.h + 20.0f + 60.0f * spread(i, 0.381966f)};
        p.fall = rtArea.h * (0.75f + 0.45f * spread(i, 0.7548777f));
        p.sway = 20.0f + 40.0f * spread(i, 0.5698403f);
        p.swayHz = 0.8f + 0.9f * spread(i, 0.2451223f);
        p.phase = 6.2831853f * spread(i, 0.8566748f);
        p.spin = (i % 2 ? 1.0f : -1.0f) * (180.0f + 360.0f * spread(i, 0.4301597f));
        p.delay = 0.45f * spread(i, 0.1464466f);
        listPiece.push_back(p);
        if (cb::Image* c = listConfetti[size_t(i)]) {
            c->setColor(kColours[size_t(i) % std::size(kColours)]);
            c->object().setActive(true);
        }
    }
    m_lShowTime = 0;
    Place(0);
    scSpotFinder->OnClick_Finder();  // "All coloured in! Well done!"
    if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::FINISH, false);
    cb::Engine::get().requestFrame();
    return true;
}

void PlayFinishCtr::OnCleared() {
    if (scPlayMgr->nPaper >= 1) FinishMarks::Instance().Forget(scPlayMgr->nPaper);
    Hide();
}

void PlayFinishCtr::Place(float t) {
    const float fadeFrom = float(kShowMs) / 1000.0f - 0.4f;
    for (size_t i = 0; i < listPiece.size() && i < listConfetti.size(); ++i) {
        cb::Image* c = listConfetti[i];
        if (!c) continue;
        const Piece& p = listPiece[i];
        const float u = std::max(0.0f, t - p.delay);
        const float x = p.from.x + p.sway * std::sin(p.phase + 6.2831853f * p.swayHz * u);
        const float y = p.from.y - p.fall * u;
        c->transform().setLocalPosition({x, y, 0});
        // Tumbling: the piece turns and its width breathes as if it flipped over.
        c->transform().setLocalEulerAngles({0, 0, p.spin * u + p.phase * 57.3f});
        c->transform().setLocalScale({0.35f + 0.65f * std::fabs(std::cos(p.phase + 5.0f * u)), 1, 1});
        cb::Color col = c->color();
        col.a = t < fadeFrom ? 1.0f : std::max(0.0f, 1.0f - (t - fadeFrom) / 0.4f);
        c->setColor(col);
    }
}

void PlayFinishCtr::update() {
    if (m_lShowTime < 0) return;
    m_lShowTime += G_Data::Instance().nElipsedTime;
    if (m_lShowTime >= kShowMs) {
        Hide();
        return;
    }
    cb::Engine::get().requestFrame();
    Place(float(m_lShowTime) / 1000.0f);
}
