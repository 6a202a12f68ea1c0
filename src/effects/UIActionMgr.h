#pragma once
// Plays a queue of timed pose changes on one UI image object: each entry holds the local position,
// x/y scale and image alpha the object should have at the entry's end (reached linearly from the
// pose so far, only on the channels that differ) and a rotation applied in every frame of the
// entry. When the last entry has played the queue is emptied and the component switches off;
// queuing an entry switches it on again, starting from the object's current pose.
//
// Move, scale and rotation entries keep the other channels of the entry queued before them; an
// alpha entry starts from the defaults (position (0, 0, 0), scale 1), so it also brings the object
// back to its parent's origin unless it is there already.
// Scene set-up: add it (disabled, or with an empty queue) to an object with an image; code then
// calls AddAction_Move / _Scale / _Alpha / _Rotation.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "base/Math.h"

namespace cb {
class Image;
}

class UIActionMgr : public cb::Component {
public:
    struct Action {
        cb::Vec3 m_vSclae{1, 1, 1};
        cb::Vec3 m_vPos{0, 0, 0};
        cb::Vec3 m_vRotation{0, 0, 0};
        float m_fAlpha = 1;
        // Duration of the entry; in the running state, the time spent in the current entry.
        int64_t m_nTime = 0;

        Action() = default;
        // The pose of another entry (scale, position, rotation, alpha) with no time.
        static Action PoseOf(const Action& _Other);
    };

    std::vector<Action> listAction;
    int nIndex = 0;
    std::optional<Action> cStart;
    cb::Image* Img = nullptr;

    void AddAction(Action _Action);
    void AddAction_Alpha(float _fAlpha, int64_t _nTime);
    void AddAction_Move(cb::Vec3 _vPos, int64_t _nTime);
    void AddAction_Scale(cb::Vec3 _vScale, int64_t _nTime);
    void AddAction_Rotation(cb::Vec3 _vRotation, int64_t _nTime);

    void onEnable() override;
    void update() override;

private:
    // A new entry built on the last queued one, or on the defaults when the queue is empty.
    Action NextFromLast() const;
    void Append(Action a);
};
