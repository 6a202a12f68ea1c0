#pragma once
// What a screen reader needs of the scene: a name for every button and for every screen, and the
// messages the screen shows. The app gives the words in the device language; the browser's
// accessible mirror of the screen (platform/web/WebAccess.cpp) says them.
//
// A button's name is, in this order: the AccessibleLabel on its object; what the labeller the app
// installed says for the object (a table by the object's name); the texts shown on the button
// (its object's and its children's Text, in order).
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace cb {

class Button;
class SceneObject;

// Words for the button on the same object, where its picture shows them (or says more than its
// name does: a card's sketch and whether it is locked).
class AccessibleLabel : public Component {
public:
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A screen, a popup or a message: what is said when it shows. With words of its own, it names a
// screen or a popup: the one that became live last of those live is the screen's name
// (screenName), said when it changes. Without, the Text on the same object is said when the
// object becomes live and whenever the text changes while it is (the message balloon).
class Announcer : public Component {
public:
    ~Announcer() override;
    void setText(std::string text);
    const std::string& text() const { return text_; }

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    std::string text_;
    std::string said_;
};

namespace accessible {

using Labeller = std::function<std::string(const SceneObject&)>;
void setLabeller(Labeller labeller);

// The words a screen reader says for the button (empty when the app gave none).
std::string nameOf(const Button& button);

// Announcements are kept only while someone listens (the browser's mirror); elsewhere they cost
// nothing.
void listen(bool on);
// The messages shown since the last call, oldest first.
std::vector<std::string> takeAnnouncements();
// The name of the screen or popup shown last of those live now (empty when none is).
std::string screenName();

}  // namespace accessible

}  // namespace cb
