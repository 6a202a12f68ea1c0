#pragma once
// Small helpers for writing scene data: objects with a rectangle, images, texts and buttons.
#include <string>

#include "ui/Button.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "render/Resources.h"
#include "ui/Text.h"

namespace scene {

// The UI root: a 1920 x 1080 rectangle centred on the world origin.
cb::SceneObject& makeCanvas(cb::Engine& engine, const std::string& name = "Canvas");

// An empty object with a rectangle at a local position.
cb::SceneObject& makeNode(cb::SceneObject& parent, const std::string& name, cb::Vec2 pos = {0, 0},
                          cb::Vec2 size = {100, 100});

// An image showing a sprite resource ("" for a flat colour); size 0 takes the sprite's own size.
cb::Image& makeImage(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos = {0, 0},
                     cb::Vec2 size = {0, 0}, cb::Color color = cb::Color::white());

cb::Text& makeText(cb::SceneObject& parent, const std::string& name, const std::string& text, cb::Vec2 pos,
                   cb::Vec2 size, float fontSize, cb::Color color = cb::Color::black(),
                   cb::TextAnchor align = cb::TextAnchor::MiddleCenter);

// An image with a button on it.
cb::Button& makeButton(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                       cb::Vec2 size, cb::Button::Handler onClick);

// A button whose picture gives way a little while it is held (round buttons with painted icons).
cb::Button& makePressButton(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                            cb::Vec2 size, cb::Button::Handler onClick);

// A button whose touch rectangle (`touch`) is larger than its picture (`picture`, centred on it,
// moved by `pictureOffset`): an invisible, steady hit area carrying the picture ("<name>Art"), which
// gives way a little while held. Small round controls get a finger-sized target this way while
// their pictures keep the room they are drawn in.
cb::Button& makeTouchButton(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                            cb::Vec2 touch, cb::Vec2 picture, cb::Button::Handler onClick,
                            cb::Vec2 pictureOffset = {0, 0});

// A 1 x 1 white sprite for flat-colour images.
cb::SpritePtr whiteSprite();

}  // namespace scene
