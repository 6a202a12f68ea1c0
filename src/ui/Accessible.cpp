#include "ui/Accessible.h"

#include <algorithm>
#include <utility>

#include "ui/Button.h"
#include "engine/SceneObject.h"
#include "ui/Text.h"
#include "base/AppState.h"

namespace cb {

namespace {

struct State {
    accessible::Labeller labeller;
    bool listening = false;
    std::vector<std::string> said;
    std::vector<const Announcer*> named;  // live announcers with words of their own, oldest first
};

State& state() { return ownedState<State>(); }

void say(const std::string& text) {
    State& s = state();
    if (!s.listening || text.empty()) return;
    if (s.said.size() >= 16) s.said.erase(s.said.begin());  // nobody took them for a long while
    s.said.push_back(text);
}

void textsUnder(const SceneObject& o, std::string& out) {
    if (!o.activeSelf()) return;
    if (const Text* t = o.getComponent<Text>(); t && !t->text().empty()) {
        if (!out.empty()) out += ' ';
        out += t->text();
    }
    for (size_t i = 0; i < o.childCount(); ++i) textsUnder(*o.child(i), out);
}

}  // namespace

Announcer::~Announcer() {
    auto& named = state().named;
    named.erase(std::remove(named.begin(), named.end(), this), named.end());
}

void Announcer::setText(std::string text) {
    const bool wasNamed = !text_.empty();
    text_ = std::move(text);
    if (!isLive() || wasNamed == !text_.empty()) return;
    auto& named = state().named;
    if (wasNamed)
        named.erase(std::remove(named.begin(), named.end(), this), named.end());
    else
        named.push_back(this);
}

void Announcer::onEnable() {
    if (!text_.empty()) {
        state().named.push_back(this);
    } else if (const Text* t = getComponent<Text>()) {
        said_ = t->text();
        say(said_);
    }
}

void Announcer::onDisable() {
    auto& named = state().named;
    named.erase(std::remove(named.begin(), named.end(), this), named.end());
    said_.clear();
}

void Announcer::update() {
    if (!text_.empty()) return;
    if (const Text* t = getComponent<Text>(); t && t->text() != said_) {
        said_ = t->text();
        say(said_);
    }
}

namespace accessible {

void setLabeller(Labeller labeller) { state().labeller = std::move(labeller); }

std::string nameOf(const Button& button) {
    const SceneObject& o = button.object();
    if (const auto* l = o.getComponent<AccessibleLabel>(); l && !l->text().empty()) return l->text();
    if (state().labeller)
        if (std::string s = state().labeller(o); !s.empty()) return s;
    std::string out;
    textsUnder(o, out);
    return out;
}

void listen(bool on) {
    state().listening = on;
    if (!on) state().said.clear();
}

std::vector<std::string> takeAnnouncements() { return std::exchange(state().said, {}); }

std::string screenName() {
    const auto& named = state().named;
    return named.empty() ? std::string() : named.back()->text();
}

}  // namespace accessible

}  // namespace cb
