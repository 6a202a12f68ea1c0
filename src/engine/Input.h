#pragma once
// Touches, the pointer and keys of this frame.
//
// Backends and the script player feed raw events; at the start of each frame the engine turns
// them into this frame's touch list (phases began, moved, stationary, ended) and key-downs.
// Screen positions are pixels with the origin at the bottom-left of the window.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/Math.h"

namespace cb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Back: Escape or the phone's back key. Undo and Redo: the edit shortcuts, which the backend
// recognises (Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z).
// Back (Escape, a phone's back key), the edit keys, and the keyboard's way through a screen: Tab
// and Shift+Tab (Next, Previous), Return and Space (Press), the arrows.
enum class Key { Back, Undo, Redo, Next, Previous, Press, Left, Right, Up, Down };

// A picture the platform decoded itself (a browser decodes the person's photo, turning it the way
// it was taken): its luminance, top row first, and the name it had.
struct DroppedPicture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> gray;
};

struct RawPointerEvent {
    enum Kind { Down, Move, Up } kind;
    int fingerId;
    Vec2 position;
};

class Input {
public:
    [[nodiscard]] int touchCount() const { return int(touches_.size()); }
    [[nodiscard]] const Touch& touch(int i) const { return touches_.at(size_t(i)); }
    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }

    // The single pointer: the mouse, or where the first touch is.
    [[nodiscard]] Vec3 mousePosition() const { return {pointer_.x, pointer_.y, 0}; }
    [[nodiscard]] bool getKeyDown(Key k) const;
    [[nodiscard]] float scrollDelta() const { return scroll_; }

    // Raw events (backends, script player, tests).
    void fingerDown(int fingerId, Vec2 pos);
    void fingerMove(int fingerId, Vec2 pos);
    void fingerUp(int fingerId, Vec2 pos);
    void hover(Vec2 pos);
    void keyDown(Key k);
    // Something above the scene (a full-screen advert) may take keys before the scene sees them:
    // a key for which `capture` returns true is not among this frame's key-downs.
    void setKeyCapture(std::function<bool(Key)> capture) { capture_ = std::move(capture); }
    void scroll(float amount) { pendingScroll_ += amount; }
    // A file dropped on the window (or by a script's "drop"); kept until the app takes it.
    void dropFile(std::string path) { dropped_.push_back(std::move(path)); }
    std::vector<std::string> takeDroppedFiles() { return std::exchange(dropped_, {}); }
    void dropPicture(DroppedPicture picture) { droppedPictures_.push_back(std::move(picture)); }
    std::vector<DroppedPicture> takeDroppedPictures() { return std::exchange(droppedPictures_, {}); }
    void cancelAll();
    // While held (a job the app runs over every screen, such as an import), the scene gets no
    // touches, pointer events, keys or scrolling: fingers down when the hold begins are lifted
    // where they are, and what arrives during the hold is dropped. Dropped files wait as always.
    void setHeld(bool held);
    [[nodiscard]] bool held() const { return held_; }

    // Engine use.
    // The window's height changed from `oldHeight` to `newHeight` pixels: fingers still down and
    // the pointer keep their distance from the top-left corner (where platforms measure from), so
    // a finger that did not move has not moved, and its next motion is only its own.
    void keepTopLeft(int oldHeight, int newHeight);
    void beginFrame();
    // Primary-pointer events of this frame, in order, for the UI event system.
    [[nodiscard]] const std::vector<RawPointerEvent>& pointerEvents() const { return framePointer_; }
    [[nodiscard]] bool isFingerDown(int fingerId) const;
    [[nodiscard]] int primaryFinger() const { return primary_; }

private:
    struct Finger {
        int id;
        Vec2 pos;
        Vec2 lastFramePos;
        bool down;
        bool beganThisFrame;
        bool ended;
    };
    std::vector<RawPointerEvent> queue_;
    std::vector<RawPointerEvent> framePointer_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    std::vector<Key> pendingKeys_, keys_;
    Vec2 pointer_;
    float pendingScroll_ = 0, scroll_ = 0;
    std::vector<std::string> dropped_;
    std::vector<DroppedPicture> droppedPictures_;
    int primary_ = -1;
    bool held_ = false;
    std::function<bool(Key)> capture_;
};

}  // namespace cb
