#pragma once
// What the play screen asks of the screens around it. The canvas owns these narrow
// interfaces, so the colour menu and the selection screen depend on it and never the reverse.
#include "base/Math.h"
#include "render/Texture.h"

// The colour menu as the canvas sees it: the colour of a wheel index and the pattern on show.
class PaperPalette {
public:
    virtual cb::Color GetPalettColor(int _nNum) = 0;
    [[nodiscard]] virtual cb::TexturePtr GetPattern() const = 0;

protected:
    ~PaperPalette() = default;
};

// The play menu's popups as the canvas sees them: Back closes the one that is open before it
// takes the child home.
class PlayPopups {
public:
    // Closes the open popup; false when none was open.
    virtual bool CloseOpenPopup() = 0;

protected:
    ~PlayPopups() = default;
};

// The screen the play screen goes home to (a component on goSelectMenu): it reopens the detail
// view of the sketch that was coloured.
class PlayReturn {
public:
    virtual void ReturnPage() = 0;
    // Called just before the screen is shown again, with the paper of sketch `number` as it was
    // just handed to the writer (its bytes come back later), so its thumbnail is shrunk from it
    // rather than decoded from the stored bytes.
    virtual void Returning(int number, const cb::Texture& paper) {
        (void)number;
        (void)paper;
    }
    // The same as ReturnPage(), handed what the play screen showed: the paper as it was just
    // stored and the line art, so the detail view shows them without decoding them again.
    virtual void ReturnPage(const cb::Texture& paper, const cb::TexturePtr& line) {
        (void)paper;
        (void)line;
        ReturnPage();
    }

protected:
    ~PlayReturn() = default;
};
