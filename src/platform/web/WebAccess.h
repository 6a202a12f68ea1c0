#pragma once
// The page's accessible mirror of the screen: a real, visually hidden <button> for everything the
// keyboard can reach on the screen as it is now (cb::focusItems, and the backdrops that close a
// popup or stop a replay), named with the app's own words in the device language
// (platform/Accessible.h), in reading order, greyed ones marked disabled; a polite live region
// that says a new screen's name and the message balloon's texts; the canvas named for the screen.
// A screen reader's press of a mirrored button is a tap at the button's centre, taken inside the
// page's click event as a finger's is. Focus agrees both ways: a mirrored button that gets the
// page's focus moves the app's focus ring to its item, and the ring moved by keys moves the page's
// focus to the item's button (a screen reader then says it).
namespace cb {
class Engine;
}

namespace cb::web {

// After each frame: the mirror follows the scene. The buttons are walked only in frames that drew
// something, and the page's document is touched only when what it shows changed.
void syncAccessMirror(Engine& engine);

}  // namespace cb::web
