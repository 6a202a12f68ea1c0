#pragma once
// What the two speech bubbles (SpeakBubbleMgr, stacked upwards, and SpeakBubbleMgr_Width, laid
// out sideways) share: three kinds of piece (an end, a run of middles, the other end) made as
// children, a 100 ms scale-up on opening and a 100 ms scale-down and hide on closing, with each
// request waiting for the animation that runs. A subclass names its pieces, says how many middles
// an opening shows and where the bubble and its text go.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "base/Math.h"

namespace cb {
class Image;
class Text;
}  // namespace cb

class SpeechBubble : public cb::Component {
public:
    cb::Text* txMsg = nullptr;
    int64_t nTimeCtr = 0;
    bool bOpenSig = false;
    bool bCloseSig = false;
    bool bOpening = false;
    bool bClosing = false;
    cb::Vec3 vPos{0, 0, 0};
    float fScale = 0;
    std::string strMsg;
    int nFontSize = 0;
    bool bDirection_Right = true;

    void SetClose();
    bool GetState() const;
    // A piece of artwork `nType` (0 first end, 1 middle, 2 other end) as a new child.
    cb::Image* MakeBubblePice(const std::string& _ObjName, int nType);
    // Shows both ends and the first `nCount` middles.
    void EnableImgs(int nCount);
    void DisableImgs();
    void Process_Open();
    void Process_Close();

    void onEnable() override;
    void update() override;

protected:
    // The pieces in stacking order: the end the stack starts from, the middles, the closing end.
    struct Pieces {
        cb::Image* first;
        cb::Image* const* middles;
        int middleCount;
        cb::Image* last;
    };
    explicit SpeechBubble(const char* const (&sprites)[3]) : sprites_(sprites) {}
    virtual Pieces pieces() const = 0;
    // At the start of an opening: place the bubble, show and lay out its pieces, set the text.
    virtual void layOut() = 0;

    // Asks for an opening with these values (the pieces face right or left); the subclass has set
    // its middle count. Ignored while a close is pending.
    void RequestOpen(cb::Vec3 pos, const std::string& msg, float scale, int fontSize, bool right);
    // Shows the message at its font size, centred at `at` in the bubble's units.
    void PlaceText(cb::Vec2 at);
    // Flips every piece sideways (d = -1) or back (1).
    void mirror(float d);
    // Stands the first end at 0, then `count` middles and the closing end one after the other
    // along x (sideways) or y. Returns the run's total length.
    float stack(int count, bool sideways);

private:
    const char* const (&sprites_)[3];
};
