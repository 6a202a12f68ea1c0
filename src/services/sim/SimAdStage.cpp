#include "services/sim/SimAdStage.h"

#include <algorithm>
#include <cmath>

#include "os/Application.h"
#include "ui/Button.h"
#include "render/Camera.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "ui/ScreenInsets.h"
#include "render/Sprite.h"
#include "ui/Text.h"
#include "render/Texture.h"
#include "ui/Accessible.h"
#include "services/sim/SimAdLayer.h"
#include "base/AppState.h"

namespace cb {

namespace {

constexpr float kW = Camera::kWorldWidth;
constexpr float kH = Camera::kWorldHeight;

// One per owner of the process's state: a texture's renderer copy belongs to one engine's backend.
struct White {
    SpritePtr sprite = [] {
        auto t = std::make_shared<Texture>(1, 1);
        t->fill(Color::white());
        t->setName("sim-ad-white");
        t->upload();
        return Sprite::fromTexture(t, "sim-ad-white");
    }();
};
SpritePtr flatSprite() { return ownedState<White>().sprite; }

SceneObject& node(SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    SceneObject& o = parent.addChild(name);
    o.transform().setLocalPosition({pos.x, pos.y, 0});
    o.transform().setSizeDelta(size);
    return o;
}

Image& box(SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size, Color c) {
    Image& img = node(parent, name, pos, size).addComponent<Image>();
    img.setSprite(flatSprite());
    img.setColor(c);
    return img;
}

Text& label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size, float fontSize,
            Color c) {
    Text& t = node(parent, name, pos, size).addComponent<Text>();
    t.setText(text);
    t.setFontSize(fontSize);
    t.setColor(c);
    t.setAlignment(TextAnchor::MiddleCenter);
    return t;
}

// The advert's own texts, in the device's language.
bool korean() { return Application::systemLanguage() == SystemLanguage::Korean; }
std::string say(const char* korean_, const char* english) { return korean() ? korean_ : english; }

// A slowly turning hue, so a person can see the "video" play.
Color hue(double t) {
    auto ch = [&](double phase) { return float(0.55 + 0.35 * std::sin(t * 1.3 + phase)); };
    return {ch(0), ch(2.1), ch(4.2), 1};
}

}  // namespace

struct SimAdStage::Showing {
    Overlay ad;  // what the network asked to show
    double elapsedMs = 0;
    bool ended = false;
    SceneObject* root = nullptr;
    Image* picture = nullptr;
    Image* progress = nullptr;
    Text* countdown = nullptr;
    SceneObject* close = nullptr;
    Text* closeLabel = nullptr;
};

SimAdStage& SimAdStage::instance() {
    return AppState::current().get<SimAdStage>(
        +[] { return new SimAdStage(); }, &AppState::deleteAs<SimAdStage>);
}

void SimAdStage::resetForTest() {
    tasks_.clear();
    if (showing_ && showing_->root && layer_) showing_->root->destroy();
    showing_.reset();
    for (auto& b : banners_)
        if (b.object && layer_) b.object->destroy();
    banners_.clear();
    updateInsets();
    nowMs_ = 0;
    steps_ = 0;
    backPressed_ = false;
}

void SimAdStage::post(int64_t delayMs, std::function<void()> task) {
    if (!task) return;
    tasks_.push_back(Task{nowMs_ + double(std::max<int64_t>(delayMs, 0)), seq_++, steps_, std::move(task)});
    ensureLayer();
}

SceneObject* SimAdStage::ensureLayer() {
    if (layer_) return &layer_->object();
    if (!Engine::exists()) return nullptr;
    Engine::get().input().setKeyCapture([this](Key k) { return k == Key::Back && takeBack(); });
    SceneObject& o = Engine::get().createObject("SimAdLayer");
    o.transform().setSizeDelta({kW, kH});
    layer_ = &o.addComponent<SimAdLayer>();
    return &o;
}

void SimAdStage::layerGone(SimAdLayer* layer) {
    if (layer != layer_) return;
    layer_ = nullptr;
    // Everything drawn on the layer went with it. A showing advert ends without a close: the app's
    // scene that asked for it is gone too.
    showing_.reset();
    banners_.clear();
    updateInsets();
    backPressed_ = false;
}

void SimAdStage::step(double dtMs) {
    ++steps_;
    nowMs_ += std::max(dtMs, 0.0);

    // Due events in the order they fall due; what they post waits for a later frame.
    std::vector<Task> due;
    auto it = std::stable_partition(tasks_.begin(), tasks_.end(),
                                    [&](const Task& t) { return !(t.postedStep < steps_ && t.dueMs <= nowMs_); });
    due.assign(std::make_move_iterator(it), std::make_move_iterator(tasks_.end()));
    tasks_.erase(it, tasks_.end());
    std::sort(due.begin(), due.end(),
              [](const Task& a, const Task& b) { return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.seq < b.seq; });
    for (auto& t : due) t.run();

    if (backPressed_) {
        backPressed_ = false;
        pressClose();
    }
    if (showing_) {
        showing_->elapsedMs += std::max(dtMs, 0.0);
        if (!showing_->ended && showing_->elapsedMs >= double(showing_->ad.lengthMs)) {
            showing_->ended = true;
            if (showing_->ad.onEnd) showing_->ad.onEnd();
        }
        if (showing_) updateOverlay(*showing_);
    }
}

bool SimAdStage::showOverlay(Overlay overlay) {
    if (showing_) return false;
    SceneObject* layer = ensureLayer();
    if (!layer) return false;
    showing_ = std::make_unique<Showing>();
    showing_->ad = std::move(overlay);
    layer->setAsLastSibling();
    buildOverlay(*showing_);
    updateOverlay(*showing_);
    updateInsets();
    return true;
}

bool SimAdStage::takeBack() {
    if (!showing_) return false;
    backPressed_ = true;
    return true;
}

bool SimAdStage::overlayCompleted() const { return showing_ && showing_->ended; }

void SimAdStage::buildOverlay(Showing& s) {
    SceneObject& layer = layer_->object();
    SceneObject& root = node(layer, "SimAdOverlay", {0, 0}, {kW, kH});
    s.root = &root;
    root.addComponent<Announcer>().setText(say("광고: ", "Advert: ") + s.ad.title);
    // The backdrop takes every press: nothing under a full-screen advert can be touched.
    box(root, "SimAdBackdrop", {0, 0}, {kW, kH}, {0.05f, 0.05f, 0.08f, 0.96f});
    s.picture = &box(root, "SimAdPicture", {0, 40}, {1280, 720}, hue(0));
    label(root, "SimAdTitle", s.ad.title, {0, 250}, {1200, 110}, 84, Color::white());
    label(root, "SimAdCaption", s.ad.caption, {0, 150}, {1200, 60}, 36, {1, 1, 1, 0.8f});
    s.countdown = &label(root, "SimAdCountdown", "", {0, -120}, {1200, 90}, 56, Color::white());
    box(root, "SimAdProgressBack", {0, -380}, {1280, 24}, {1, 1, 1, 0.25f});
    s.progress = &box(root, "SimAdProgress", {0, -380}, {1280, 24}, {1, 0.85f, 0.2f, 1});
    s.progress->setType(Image::Type::Filled);
    s.progress->setFillAmount(0);

    // The close control is one large button: its picture and its words are all one target.
    SceneObject& close = node(root, "SimAdClose", {0, -250}, {900, 150});
    Image& cimg = close.addComponent<Image>();
    cimg.setSprite(flatSprite());
    cimg.setColor({0.95f, 0.95f, 0.97f, 1});
    close.addComponent<Button>().setOnClick([this] { pressClose(); });
    s.closeLabel = &label(close, "SimAdCloseLabel", "", {0, 0}, {860, 150}, 52, {0.1f, 0.1f, 0.14f, 1});
    s.close = &close;
}

void SimAdStage::updateOverlay(Showing& s) {
    const double len = double(std::max<int64_t>(s.ad.lengthMs, 1));
    const double left = std::max(0.0, len - s.elapsedMs);
    const int secs = int(std::ceil(left / 1000.0));
    // Calm motion: the "video" keeps one colour instead of turning through hues.
    s.picture->setColor(hue(Application::reducedMotion() ? 0.0 : s.elapsedMs / 1000.0));
    s.progress->setFillAmount(float(std::min(1.0, s.elapsedMs / len)));
    const std::string n = std::to_string(secs);
    if (s.ended) {
        s.countdown->setText(s.ad.closableEarly ? say("보상을 받았어요!", "Reward earned!") : "");
        s.closeLabel->setText(say("X  광고 닫기", "X  Close the advert"));
    } else if (s.ad.closableEarly) {
        s.countdown->setText(say((n + "초 뒤에 보상을 받아요").c_str(), ("Reward in " + n + " s").c_str()));
        s.closeLabel->setText(say("X  닫기 (보상 없음)", "X  Close now (no reward)"));
    } else {
        s.countdown->setText(
            say((n + "초 뒤에 닫을 수 있어요").c_str(), ("You can close this in " + n + " s").c_str()));
    }
    s.close->setActive(s.ended || s.ad.closableEarly);
}

bool SimAdStage::pressClose() {
    if (!showing_) return false;
    if (!showing_->ended && !showing_->ad.closableEarly) return false;
    closeOverlay();
    return true;
}

void SimAdStage::closeOverlay() {
    auto s = std::move(showing_);
    if (s->root) s->root->destroy();
    updateInsets();
    if (s->ad.onClose) s->ad.onClose(s->ended);
}

int SimAdStage::addBanner(const std::string& caption, bool top) {
    SceneObject* layer = ensureLayer();
    if (!layer) return 0;
    int handle = nextBanner_++;
    SceneObject& strip =
        node(*layer, "SimAdBanner", {0, (top ? 1 : -1) * (kH / 2 - kBannerHeight / 2)}, {kW, kBannerHeight});
    Image& img = strip.addComponent<Image>();
    img.setSprite(flatSprite());
    img.setColor({0.12f, 0.32f, 0.62f, 1});
    label(strip, "SimAdBannerText", say("광고 - ", "Advert - ") + caption, {0, 0}, {kW - 40, kBannerHeight}, 38,
          Color::white());
    banners_.push_back({handle, &strip, top});
    updateInsets();
    // Full-screen adverts stay above banners.
    if (showing_ && showing_->root) showing_->root->setAsLastSibling();
    return handle;
}

void SimAdStage::removeBanner(int handle) {
    auto it = std::find_if(banners_.begin(), banners_.end(), [&](const Banner& b) { return b.handle == handle; });
    if (it == banners_.end()) return;
    if (it->object && layer_) it->object->destroy();
    banners_.erase(it);
    updateInsets();
}

void SimAdStage::updateInsets() {
    bool top = false;
    for (const Banner& b : banners_) top = top || b.top;
    ScreenInsets::setTop(top ? kBannerHeight : 0);
    ScreenInsets::setWholeScreen(showing_ != nullptr);
}

}  // namespace cb
