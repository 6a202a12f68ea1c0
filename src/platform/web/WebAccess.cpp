#include "platform/web/WebAccess.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "ui/Accessible.h"
#include "engine/Engine.h"
#include "ui/KeyboardFocus.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "platform/web/WebBackend.h"
#include "platform/web/WebPage.h"

// clang-format off
// The mirror's elements: #cb-access holds the buttons (clipped to nothing, but in the
// accessibility tree), #cb-live is the live region (index.html has both; made here when missing).
EM_JS(void, cb_access_init, (), {
    const hidden = 'position:fixed;left:0;top:0;width:1px;height:1px;margin:-1px;padding:0;border:0;' +
                   'overflow:hidden;clip-path:inset(50%);white-space:nowrap;';
    let box = document.getElementById('cb-access');
    if (!box) {
        box = document.createElement('div');
        box.id = 'cb-access';
        box.style.cssText = hidden;
        document.body.appendChild(box);
    }
    let live = document.getElementById('cb-live');
    if (!live) {
        live = document.createElement('div');
        live.id = 'cb-live';
        live.setAttribute('aria-live', 'polite');
        live.style.cssText = hidden;
        document.body.appendChild(live);
    }
    box.addEventListener('click', (e) => {
        const b = e.target.closest && e.target.closest('button');
        if (!b || !box.contains(b)) return;
        e.preventDefault();
        Module._cb_web_access_press(Number(b.dataset.i));
    });
    box.addEventListener('focusin', (e) => {
        const b = e.target.closest && e.target.closest('button');
        if (b && box.contains(b)) Module._cb_web_access_focused(Number(b.dataset.i));
    });
    // Return and Space press through the app's focus ring (the page's key handler takes them and
    // the ring is on the focused button's item); the button's own activation on a lifted Space
    // would press a second time.
    box.addEventListener('keyup', (e) => { if (e.key === ' ' || e.key === 'Enter') e.preventDefault(); });
});

// Records: key US label US flags (d: disabled, s: selected, r: the ring can reach it), RS between.
EM_JS(void, cb_access_set, (const char* list), {
    const box = document.getElementById('cb-access');
    if (!box) return;
    const text = UTF8ToString(list);
    const rows = text.length ? text.split(String.fromCharCode(30)).map((r) => r.split(String.fromCharCode(31))) : [];
    const kept = new Map();
    for (const el of Array.from(box.children)) kept.set(el.dataset.key, el);
    const wanted = new Set(rows.map((r) => r[0]));
    kept.forEach((el, key) => { if (!wanted.has(key)) { el.remove(); kept.delete(key); } });
    rows.forEach((r, i) => {
        const key = r[0], label = r[1], flags = r[2];
        let el = kept.get(key);
        if (!el) {
            el = document.createElement('button');
            el.type = 'button';
            el.dataset.key = key;
        }
        el.dataset.i = String(i);
        if (el.textContent !== label) el.textContent = label;
        const disabled = flags.indexOf('d') >= 0 ? 'true' : null;
        if (el.getAttribute('aria-disabled') !== disabled) {
            if (disabled) el.setAttribute('aria-disabled', disabled); else el.removeAttribute('aria-disabled');
        }
        const selected = flags.indexOf('s') >= 0 ? 'true' : null;
        if (el.getAttribute('aria-current') !== selected) {
            if (selected) el.setAttribute('aria-current', selected); else el.removeAttribute('aria-current');
        }
        if (box.children[i] !== el) box.insertBefore(el, box.children[i] || null);
    });
});

// The page's focus to the i-th button, unless the person is somewhere else on the page (the
// "Choose a picture" button of the page's own).
EM_JS(void, cb_access_focus, (int i), {
    const box = document.getElementById('cb-access');
    const el = box && box.children[i];
    if (!el) return;
    const at = document.activeElement;
    if (at && at !== document.body && at.id !== 'canvas' && !box.contains(at)) return;
    el.focus({preventScroll: true});
});

// A polite announcement; the same words again are said again.
EM_JS(void, cb_access_say, (const char* words), {
    const live = document.getElementById('cb-live');
    if (!live) return;
    let t = UTF8ToString(words);
    if (live.textContent === t) t += String.fromCharCode(160);
    live.textContent = t;
});

// The canvas is the picture of the screen, named for it.
EM_JS(void, cb_access_name_canvas, (const char* name), {
    const canvas = document.getElementById('canvas');
    if (!canvas) return;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', UTF8ToString(name));
});
// clang-format on

namespace cb::web {
namespace {

constexpr char kUnit = '\x1f', kRecord = '\x1e';

struct Shown {
    std::string key;
    std::string label;
    std::string flags;
    const void* owner = nullptr;
    int index = 0;
    bool ring = false;  // the focus ring can reach it (not a backdrop)
    Vec2 centre;
    bool operator==(const Shown& o) const { return key == o.key && label == o.label && flags == o.flags; }
};

struct Mirror {
    bool started = false;
    std::vector<Shown> shown;
    std::string screen;
    Ref<KeyboardFocus> ring;
    const void* ringOwner = nullptr;
    int ringIndex = -1;
};

Mirror& mirror() {
    static Mirror m;
    return m;
}

std::vector<Shown> walk(Engine& engine) {
    std::vector<Shown> out;
    for (const FocusItem& item : focusItems(engine, true)) {
        Shown s;
        s.key = std::to_string(reinterpret_cast<uintptr_t>(item.owner)) + ":" + std::to_string(item.index);
        s.label = item.label;
        if (!item.enabled) s.flags += 'd';
        if (item.selected) s.flags += 's';
        if (!item.backdrop) s.flags += 'r';
        s.owner = item.owner;
        s.index = item.index;
        s.ring = !item.backdrop;
        s.centre = item.centre();
        out.push_back(std::move(s));
    }
    return out;
}

void publish(const std::vector<Shown>& shown) {
    std::string list;
    for (const Shown& s : shown) {
        if (!list.empty()) list += kRecord;
        list += s.key + kUnit + s.label + kUnit + s.flags;
    }
    cb_access_set(list.c_str());
}

}  // namespace

void syncAccessMirror(Engine& engine) {
    Mirror& m = mirror();
    if (!m.started) {
        m.started = true;
        accessible::listen(true);
        cb_access_init();
    }
    // A new screen or popup says its name and names the canvas; then the messages shown.
    if (const std::string screen = accessible::screenName(); screen != m.screen) {
        m.screen = screen;
        cb_access_name_canvas(("Colorbook: " + screen).c_str());
        if (!screen.empty()) cb_access_say(screen.c_str());
    }
    for (const std::string& said : accessible::takeAnnouncements()) cb_access_say(said.c_str());

    if (engine.drewThisFrame() || m.shown.empty()) {
        std::vector<Shown> now = walk(engine);
        if (now != m.shown) publish(now);
        m.shown = std::move(now);
    }

    // The ring moved by keys: the page's focus follows it.
    if (!m.ring) m.ring = engine.root().getComponentInChildren<KeyboardFocus>();
    if (KeyboardFocus* ring = m.ring.get(); ring && ring->visible()) {
        if (ring->focusedOwner() != m.ringOwner || ring->focusedIndex() != m.ringIndex) {
            m.ringOwner = ring->focusedOwner();
            m.ringIndex = ring->focusedIndex();
            for (size_t i = 0; i < m.shown.size(); ++i)
                if (m.shown[i].owner == m.ringOwner && m.shown[i].index == m.ringIndex) cb_access_focus(int(i));
        }
    }
}

}  // namespace cb::web

extern "C" {

// A screen reader (or a test) pressed the i-th mirrored button: a tap at its centre.
EMSCRIPTEN_KEEPALIVE void cb_web_access_press(int i) {
    const auto& shown = cb::web::mirror().shown;
    if (i < 0 || size_t(i) >= shown.size()) return;
    cb::web::tapAt(shown[size_t(i)].centre);
}

// The i-th mirrored button got the page's focus: the app's ring goes to its item.
EMSCRIPTEN_KEEPALIVE void cb_web_access_focused(int i) {
    auto& m = cb::web::mirror();
    if (i < 0 || size_t(i) >= m.shown.size() || !m.shown[size_t(i)].ring) return;
    cb::KeyboardFocus* ring = m.ring.get();
    if (!ring) return;
    const auto& s = m.shown[size_t(i)];
    m.ringOwner = s.owner;
    m.ringIndex = s.index;
    ring->focusOn(s.owner, s.index);
    cb::web::wakeMainLoop();
}

}  // extern "C"
