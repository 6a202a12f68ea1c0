// A screen reader and a keyboard in the browser. The page mirrors the screen's buttons as real,
// visually hidden <button>s named with the app's own words in the device language, kept in step
// with the scene; a press on one (a screen reader's, here the DOM's click) does what a tap does; a
// polite live region says a new screen's name. In Chromium the accessibility tree itself
// (DevTools' Accessibility.getFullAXTree) must name every button; elsewhere the mirror is read
// from the DOM. The keyboard: Tab moves the focus ring (and the page's focus with it, onto the
// ring's button), Return presses, Escape goes back, Ctrl+Z undoes; Chromium gets real key events
// through DevTools, the other engines the same keys as the page's own events.
//
//   node --test tests/web/access_test.js        (CB_WEB_BUILD, CB_ASSETS, CB_ENGINES as for browser_test.js)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { serve } = require('./server.js');
const { App, Sketch, centre, isWhite } = require('./app.js');
const drivers = require('./drivers/index.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));
const ASSETS = path.resolve(process.env.CB_ASSETS || path.join(ROOT, 'build', 'assets'));

const WORDS = {
  en: { start: 'Start', choose: 'Choose a picture', house: 'House and Garden', play: 'Colour it in', colours: 'Colours',
    chip: ', colour 1/38', undo: 'Undo', close: 'Close', back: 'Back to the pictures', colouring: 'Colouring' },
  ko: { start: '시작', choose: '그림을 골라요', house: '집과 정원', play: '색칠하기', colours: '색깔',
    chip: ', 색 1/38', undo: '되돌리기', close: '닫기', back: '그림 고르기로 돌아가기', colouring: '색칠하기' },
};

// The mirror as the DOM has it: each button's words and whether it is greyed, in order.
function mirror(page) {
  return page.eval(`Array.from(document.querySelectorAll('#cb-access button')).map((b) =>
    ({ name: b.textContent, disabled: b.getAttribute('aria-disabled') === 'true' }))`);
}

// Waits until the mirror holds a button named `name` (what the app shows has settled).
async function waitForButton(app, name, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const list = await mirror(app.page);
    if (list.some((b) => b.name === name)) return list;
    if (Date.now() > end) throw new Error(`no mirrored "${name}" button (${list.map((b) => b.name).join(' | ')})`);
    await app.frames(2);
  }
}

// A string as page code, every character past ASCII escaped (the drivers' wire is then plain ASCII).
function js(text) {
  return JSON.stringify(text).replace(/[\u007f-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

// A screen reader's press: the button's own click, as the DOM gives it.
async function press(app, name) {
  // Tried again for a while: the button may leave the mirror for a moment (a fade over the screen).
  for (let tries = 0; ; ++tries) {
    await waitForButton(app, name);
    const done = await app.page.eval(`(() => {
      const b = Array.from(document.querySelectorAll('#cb-access button')).find((b) => b.textContent === ${js(name)});
      if (!b) return false;
      b.click();
      return true;
    })()`);
    if (done) break;
    assert.ok(tries < 20, `pressed ${name}`);
    await app.frames(2);
  }
  await app.frames(2);
}

async function liveText(page) { return (await page.eval(`document.getElementById('cb-live').textContent`)).trim(); }

async function waitForLive(app, text, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  while ((await liveText(app.page)) !== text) {
    if (Date.now() > end) throw new Error(`the live region says "${await liveText(app.page)}", not "${text}"`);
    await app.frames(2);
  }
}

// Chromium's accessibility tree: the named, not ignored buttons, with their greyed state.
async function axButtons(page) {
  const { nodes } = await page.send('Accessibility.getFullAXTree');
  return nodes.filter((n) => !n.ignored && n.role && n.role.value === 'button').map((n) => ({
    name: n.name ? n.name.value : '',
    disabled: (n.properties || []).some((p) => p.name === 'disabled' && p.value.value === true),
  }));
}

// Every mirrored button is in the accessibility tree under its own non-empty name.
async function expectTreeNamesAll(page, screen) {
  const dom = await mirror(page);
  const tree = await axButtons(page);
  assert.ok(dom.length > 0, `${screen}: buttons mirrored`);
  for (const b of dom) {
    assert.ok(b.name.trim().length > 0, `${screen}: a button without a name`);
    const seen = tree.find((n) => n.name === b.name);
    assert.ok(seen, `${screen}: "${b.name}" is not in the accessibility tree`);
    assert.equal(seen.disabled, b.disabled, `${screen}: "${b.name}" greyed`);
  }
}

// A key as the person presses it: real key events in Chromium (DevTools), elsewhere the page's
// own keyboard events sent to what has the page's focus.
const KEYS = { Tab: 9, Enter: 13, Escape: 27, z: 90 };
async function key(page, name, { shift = false, ctrl = false } = {}) {
  const code = name === 'z' ? 'KeyZ' : name;
  if (page.name === 'chromium') {
    const modifiers = (shift ? 8 : 0) | (ctrl ? 2 : 0);
    const base = { key: name, code, windowsVirtualKeyCode: KEYS[name], modifiers };
    await page.page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base });
    await page.page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  } else {
    await page.eval(`(() => {
      const o = { key: ${JSON.stringify(name)}, code: ${JSON.stringify(code)}, shiftKey: ${shift}, ctrlKey: ${ctrl},
                  bubbles: true, cancelable: true };
      const at = document.activeElement || document.body;
      at.dispatchEvent(new KeyboardEvent('keydown', o));
      at.dispatchEvent(new KeyboardEvent('keyup', o));
    })()`);
  }
}

// The focus ring's rectangle (its outer dark band along the top), or null while it is hidden.
function ring(app) { return app.find('FocusBand1'); }
function focusedName(page) {
  return page.eval(`document.activeElement && document.activeElement.closest('#cb-access') ? document.activeElement.textContent : null`);
}

// The build served and a fresh browser of `engine`, both closed when test `t` ends.
async function open(t, engine) {
  const server = await serve(WEB_BUILD);
  const page = await drivers.launch(engine, {});
  t.after(async () => {
    await page.close();
    await server.close();
  });
  return { server, page, app: new App(page) };
}

for (const engine of drivers.engines()) {
  test(`${engine}: the screen's buttons are mirrored for a screen reader, named in both languages, and press as taps do`, { timeout: 900000 }, async (t) => {
    const { server, page, app } = await open(t, engine);
    const chromium = engine === 'chromium';
    if (chromium) await page.page.send('Accessibility.enable');

    for (const lang of ['en', 'ko']) {
      const w = WORDS[lang];
      await t.test(`${lang}: title, selection, detail view, play screen and the palette`, async () => {
        await page.goto(`${server.url}?lang=${lang}&ads=off`);
        await page.eval('colorbook.ready');
        await app.waitFor('StartButton');
        // The page lets the person zoom it; the canvas keeps its pinches for the app.
        const viewport = await page.eval(`document.querySelector('meta[name=viewport]').content`);
        assert.ok(!/user-scalable\s*=\s*no|maximum-scale\s*=\s*1(?![.\d])/.test(viewport), `viewport: ${viewport}`);
        assert.equal(await page.eval(`getComputedStyle(document.getElementById('canvas')).touchAction`), 'none');
        // The mirror is hidden from sight but not from the accessibility tree.
        const box = await page.eval(`(() => { const s = getComputedStyle(document.getElementById('cb-access'));
          return { display: s.display, visibility: s.visibility }; })()`);
        assert.notEqual(box.display, 'none');
        assert.notEqual(box.visibility, 'hidden');

        await waitForButton(app, w.start);
        assert.equal(await page.eval(`document.getElementById('canvas').getAttribute('role')`), 'img');
        if (chromium) await expectTreeNamesAll(page.page, 'title');

        await press(app, w.start);
        await app.waitFor('Slot0');
        await waitForLive(app, w.choose);
        assert.match(await page.eval(`document.getElementById('canvas').getAttribute('aria-label')`), new RegExp(w.choose));
        await app.frames(40);
        await waitForButton(app, w.house);
        if (chromium) await expectTreeNamesAll(page.page, 'selection');

        // A card's press opens its picture, as its tap does.
        await press(app, w.house);
        await app.waitFor('DetailPlay');
        await waitForLive(app, w.house);
        await app.frames(30);
        await waitForButton(app, w.play);
        if (chromium) await expectTreeNamesAll(page.page, 'detail view');

        await press(app, w.play);
        await app.waitFor('Paper');
        await app.waitFor('LoadingScreen', { gone: true });
        await waitForLive(app, w.colouring);
        await waitForButton(app, w.undo);
        for (let i = 0; i < 50 && !(await mirror(page)).find((b) => b.name === w.undo).disabled; ++i) await app.frames(2);
        const column = await mirror(page);
        assert.ok(column.find((b) => b.name === w.undo).disabled, `undo is greyed with nothing to undo: ${JSON.stringify(column)}`);
        if (chromium) await expectTreeNamesAll(page.page, 'play screen');

        // The palette's button opens it; its chips are mirrored, the chosen one first of all named.
        await press(app, w.colours);
        await app.waitFor('PaletteBox');
        await waitForLive(app, w.colours);
        await app.frames(20);
        const palette = await mirror(page);
        assert.ok(palette.some((b) => b.name.endsWith(w.chip)), `a chip named "...${w.chip}"`);
        assert.equal(palette.filter((b) => b.name.includes(lang === 'en' ? ', colour ' : ', 색 ')).length, 38);
        assert.equal(await page.eval(`document.querySelectorAll('#cb-access button[aria-current=true]').length`), 1);
        if (chromium) await expectTreeNamesAll(page.page, 'palette');
        await press(app, w.close);
        await app.waitFor('PaletteBox', { gone: true });
        await waitForLive(app, w.colouring);
        const after = await mirror(page);
        assert.ok(!after.some((b) => b.name.endsWith(w.chip)), 'the chips leave the mirror with the palette');
        // Home goes back to the detail view.
        await press(app, w.back);
        await app.waitFor('DetailPlay');
      });
    }
  });

  test(`${engine}: the keyboard moves the focus ring with the page's focus, presses, goes back and undoes`, { timeout: 900000 }, async (t) => {
    const { server, page, app } = await open(t, engine);
    await page.goto(`${server.url}?lang=en&ads=off`);
    await page.eval('colorbook.ready');
    await app.waitFor('StartButton');
    await app.frames(30);

    await t.test('Tab shows the ring on the start button and Return presses it', async () => {
      assert.equal(await ring(app), null, 'no ring before a key');
      await key(page, 'Tab');
      await app.frames(3);
      const r = await ring(app);
      const start = await app.find('StartButton');
      assert.ok(r && r.x < start.x && r.x + r.width > start.x + start.width, 'the ring is round the start button');
      assert.equal(await focusedName(page), 'Start', 'the page\'s focus is on the ring\'s button');
      await key(page, 'Enter');
      await app.waitFor('Slot0');
      await app.frames(40);
    });

    await t.test('Tab walks the cards in reading order; Return opens a picture; Escape goes back', async () => {
      // The ring stays on show, on the new screen's first button.
      const first = await ring(app);
      const slot0 = await app.find('Slot0');
      assert.ok(first && Math.abs(centre(first)[0] - centre(slot0)[0]) < 2,
        `the ring starts on the first card (${JSON.stringify(first)}, card ${JSON.stringify(slot0)})`);
      assert.equal(await focusedName(page), 'House and Garden');
      await key(page, 'Tab');
      await app.frames(3);
      const second = await ring(app);
      assert.ok(centre(second)[0] > centre(first)[0] + 50, 'Tab moves it right, to the next card');
      await key(page, 'Tab', { shift: true });
      await app.frames(3);
      assert.deepEqual(await ring(app), first, 'Shift+Tab brings it back');
      await key(page, 'Enter');
      await app.waitFor('DetailPlay');
      await app.frames(30);
      await key(page, 'Escape');
      await app.waitFor('DetailPlay', { gone: true });
      await app.waitFor('Slot0');
      await app.frames(30);
    });

    await t.test('the page\'s focus on a mirrored button puts the ring there', async () => {
      // A window without the system's focus (Firefox under Xvfb) sets the page's focus but sends
      // no focus event: the event the browser sends once the window is focused is given here.
      await page.eval(`(() => {
        const b = Array.from(document.querySelectorAll('#cb-access button')).find((b) => b.textContent === 'Next page');
        b.focus();
        if (!document.hasFocus()) b.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
      })()`);
      await app.frames(3);
      const r = await ring(app);
      const next = await app.find('PageNext');
      assert.ok(r && Math.abs(centre(r)[0] - centre(next)[0]) < 2,
        `the ring is on the next-page button (${JSON.stringify(r)}, button ${JSON.stringify(next)})`);
    });

    await t.test('on the play screen Ctrl+Z undoes a fill', async () => {
      await press(app, 'House and Garden');
      await app.waitFor('DetailPlay');
      await app.frames(30);
      await press(app, 'Colour it in');
      await app.waitFor('Paper');
      await app.waitFor('LoadingScreen', { gone: true });
      await app.frames(20);
      await app.chooseTool(4);
      const sketch = new Sketch(ASSETS, 1);
      const at = App.onPaper(await app.find('Paper'), sketch.interiorPoint(sketch.regionsBySize[1].id));
      await app.tap(at);
      await app.frames(10);
      assert.ok(!isWhite((await app.screenshot('filled')).css(...at)), 'filled');
      await key(page, 'z', { ctrl: true });
      await app.frames(10);
      assert.ok(isWhite((await app.screenshot('undone')).css(...at)), 'Ctrl+Z undid the fill');
    });
  });
}
