#include "scene/SceneKit.h"

#include "menus/MenuPressScale.h"
#include "base/AppState.h"

namespace scene {

cb::SceneObject& makeCanvas(cb::Engine& engine, const std::string& name) {
    cb::SceneObject& c = engine.createObject(name);
    c.transform().setSizeDelta({cb::Camera::kWorldWidth, cb::Camera::kWorldHeight});
    return c;
}

cb::SceneObject& makeNode(cb::SceneObject& parent, const std::string& name, cb::Vec2 pos, cb::Vec2 size) {
    cb::SceneObject& o = parent.addChild(name);
    o.transform().setLocalPosition({pos.x, pos.y, 0});
    o.transform().setSizeDelta(size);
    return o;
}

namespace {
// One per owner of the process's state: a texture's renderer copy belongs to one engine's backend.
struct White {
    cb::SpritePtr sprite = [] {
        auto t = std::make_shared<cb::Texture>(1, 1);
        t->fill(cb::Color::white());
        t->setName("white");
        t->upload();
        return cb::Sprite::fromTexture(t, "white");
    }();
};
}  // namespace

cb::SpritePtr whiteSprite() { return cb::ownedState<White>().sprite; }

cb::Image& makeImage(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                     cb::Vec2 size, cb::Color color) {
    cb::SceneObject& o = makeNode(parent, name, pos, size);
    cb::Image& img = o.addComponent<cb::Image>();
    img.setSprite(sprite.empty() ? whiteSprite() : cb::Resources::loadSprite(sprite));
    img.setColor(color);
    // Only a size of zero in both directions takes the sprite's own, so {0, 50} stays as given.
    // The sprite has to be set before this call, which measures it.
    if (size.x == 0 && size.y == 0) img.setNativeSize();
    return img;
}

cb::Text& makeText(cb::SceneObject& parent, const std::string& name, const std::string& text, cb::Vec2 pos,
                   cb::Vec2 size, float fontSize, cb::Color color, cb::TextAnchor align) {
    cb::SceneObject& o = makeNode(parent, name, pos, size);
    cb::Text& t = o.addComponent<cb::Text>();
    t.setText(text);
    t.setFontSize(fontSize);
    t.setColor(color);
    t.setAlignment(align);
    return t;
}

cb::Button& makeButton(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                       cb::Vec2 size, cb::Button::Handler onClick) {
    cb::Image& img = makeImage(parent, name, sprite, pos, size);
    cb::Button& b = img.object().addComponent<cb::Button>();
    b.setOnClick(std::move(onClick));
    return b;
}

cb::Button& makePressButton(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                            cb::Vec2 size, cb::Button::Handler onClick) {
    cb::Button& b = makeButton(parent, name, sprite, pos, size, std::move(onClick));
    b.object().addComponent<MenuPressScale>();
    return b;
}

cb::Button& makeTouchButton(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                            cb::Vec2 touch, cb::Vec2 picture, cb::Button::Handler onClick, cb::Vec2 pictureOffset) {
    cb::Button& b = makeButton(parent, name, "", pos, touch, std::move(onClick));
    b.object().getComponent<cb::Image>()->setColor({1, 1, 1, 0});
    cb::Image& art = makeImage(b.object(), name + "Art", sprite, pictureOffset, picture);
    art.setRaycastTarget(false);
    b.setTargetGraphic(&art);
    b.object().addComponent<MenuPressScale>();
    return b;
}

}  // namespace scene
