#include "effects/UIActionMgr.h"

#include <stdexcept>

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "engine/SceneObject.h"

namespace {
// Vectors closer than 1e-5 count as equal.
bool Differs(const cb::Vec3& a, const cb::Vec3& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Squared lengths are compared, which saves the square root; the negated test makes a NaN
    // count as different.
    return !(dx * dx + dy * dy + dz * dz < 0.00001f * 0.00001f);
}
}  // namespace

UIActionMgr::Action UIActionMgr::Action::PoseOf(const Action& _Other) {
    Action a;
    a.m_vSclae = _Other.m_vSclae;
    a.m_vPos = _Other.m_vPos;
    a.m_vRotation = _Other.m_vRotation;
    a.m_fAlpha = _Other.m_fAlpha;
    a.m_nTime = 0;
    return a;
}

void UIActionMgr::onEnable() {
    Img = getComponent<cb::Image>();
    if (!Img) throw std::logic_error("UIActionMgr on \"" + object().path() + "\" needs an image on the same object");
    nIndex = 0;
    cStart = Action();
    // Alpha, scale and position are read from the object; the start rotation stays 0.
    cStart->m_fAlpha = Img->color().a;
    cStart->m_nTime = 0;
    cStart->m_vSclae = transform().localScale();
    cStart->m_vPos = transform().localPosition();
}

void UIActionMgr::Append(Action a) {
    listAction.push_back(a);
    setEnabled(true);
}

UIActionMgr::Action UIActionMgr::NextFromLast() const {
    return listAction.empty() ? Action() : Action::PoseOf(listAction.back());
}

void UIActionMgr::AddAction(Action _Action) { Append(_Action); }

void UIActionMgr::AddAction_Alpha(float _fAlpha, int64_t _nTime) {
    Action a;
    a.m_fAlpha = _fAlpha;
    a.m_nTime = _nTime;
    Append(a);
}

void UIActionMgr::AddAction_Move(cb::Vec3 _vPos, int64_t _nTime) {
    Action a = NextFromLast();
    a.m_vPos = _vPos;
    a.m_nTime = _nTime;
    Append(a);
}

void UIActionMgr::AddAction_Scale(cb::Vec3 _vScale, int64_t _nTime) {
    Action a = NextFromLast();
    a.m_vSclae = _vScale;
    a.m_nTime = _nTime;
    Append(a);
}

void UIActionMgr::AddAction_Rotation(cb::Vec3 _vRotation, int64_t _nTime) {
    Action a = NextFromLast();
    a.m_vRotation = _vRotation;
    a.m_nTime = _nTime;
    Append(a);
}

void UIActionMgr::update() {
    if (!cStart || !Img) return;
    if (nIndex >= static_cast<int>(listAction.size())) {
        setEnabled(false);
        return;
    }
    const Action cur = listAction[static_cast<size_t>(nIndex)];
    Action& st = *cStart;
    cb::Engine::get().requestFrame();  // a step of the sequence is running
    st.m_nTime += G_Data::Instance().nElipsedTime;
    G_Function& fn = G_Function::Instance();
    cb::Transform& tr = transform();

    if (Differs(st.m_vRotation, cur.m_vRotation)) {
        cb::Vec3 e = tr.localEulerAngles();
        tr.setLocalEulerAngles({e.x + cur.m_vRotation.x, e.y + cur.m_vRotation.y, e.z + cur.m_vRotation.z});
    }
    if (Differs(st.m_vPos, cur.m_vPos))
        tr.setLocalPosition(fn.MoveObj(st.m_nTime, st.m_vPos, cur.m_vPos, cur.m_nTime, 0));
    if (Differs(st.m_vSclae, cur.m_vSclae))
        tr.setLocalScale({fn.ScaleObj(st.m_nTime, st.m_vSclae.x, cur.m_vSclae.x, cur.m_nTime, 0),
                          fn.ScaleObj(st.m_nTime, st.m_vSclae.y, cur.m_vSclae.y, cur.m_nTime, 0), 1});
    if (st.m_fAlpha != cur.m_fAlpha)
        Img->setColor({1, 1, 1, fn.ScaleObj(st.m_nTime, st.m_fAlpha, cur.m_fAlpha, cur.m_nTime, 0)});

    if (st.m_nTime >= cur.m_nTime) {
        st = Action::PoseOf(cur);
        st.m_nTime = 0;
        ++nIndex;
        if (nIndex >= static_cast<int>(listAction.size())) {
            listAction.clear();
            setEnabled(false);
        }
    }
}
