// Colorbook's browser build when the page changes size under it: the address bar showing or
// going, a phone turned. A tap that comes with the new size, before the app has drawn a frame at
// that size, lands where the new picture shows what was tapped; after every change of size the
// canvas holds exactly what a whole redraw draws (no strip of an older picture).
//
// A finger that came down before the page changed size, in the same gap between two frames, was
// aimed at the picture as it was: its dot lands there. A change of the canvas's size that comes
// with no window resize event (the page's own layout) wakes a sleeping app all the same.
//
//   node --test tests/web/resize_test.js        (CB_WEB_BUILD: the build, default build-web;
//                                                CB_ASSETS: the native build's assets, default build/assets)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { App, Sketch, openBuild, centre, isWhite } = require('./app.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));
const ASSETS = path.resolve(process.env.CB_ASSETS || path.join(ROOT, 'build', 'assets'));

// Where a CSS point of the 16:9 picture in a w x h canvas shows in a w2 x h2 canvas.
function moved([x, y], [w, h], [w2, h2]) {
  const s = Math.min(w / 1920, h / 1080), s2 = Math.min(w2 / 1920, h2 / 1080);
  const wx = (x - (w - 1920 * s) / 2) / s, wy = (y - (h - 1080 * s) / 2) / s;
  return [(w2 - 1920 * s2) / 2 + wx * s2, (h2 - 1080 * s2) / 2 + wy * s2];
}

// Page code that sends the canvas `c` a touch event of one finger at a CSS point, as the page's
// own input would (the finger is down after touchstart, lifted by touchend).
function finger(type, [x, y]) {
  return `{
    const t = new Touch({ identifier: 41, target: c, clientX: ${x}, clientY: ${y}, radiusX: 4, radiusY: 4, force: 1 });
    const down = ${type === 'touchend' ? '[]' : '[t]'};
    c.dispatchEvent(new TouchEvent('${type}', { touches: down, targetTouches: down, changedTouches: [t], bubbles: true, cancelable: true }));
  }`;
}

// In one task of the page, as a browser does between two frames: the canvas takes a new CSS size
// and a finger taps it at (x, y). The lift runs its frame inside the event, the very first frame
// at the new size.
function resizeAndTap(page, [w, h], [x, y]) {
  return page.eval(`(() => {
    const c = document.getElementById('canvas');
    c.style.width = '${w}px';
    c.style.height = '${h}px';
    dispatchEvent(new Event('resize'));
    ${finger('touchstart', [x, y])}
    ${finger('touchend', [x, y])}
  })()`);
}

async function expectWholePicture(app, what) {
  await app.frames(10);
  assert.equal(await app.page.eval('Module._cb_web_redraw_differences()'), 0, `${what}: pixels unlike a whole redraw`);
}

// Through both renderers: each keeps the picture across sizes its own way.
for (const renderer of ['2d', 'webgl2']) {
  test(`a tap in the first frame after the page changes size lands on what it tapped (${renderer})`, { timeout: 300000 }, async (t) => {
    const { page, app } = await openBuild(t, WEB_BUILD, `?lang=en&ads=off&renderer=${renderer}`);
    await page.eval('colorbook.ready');
    await app.waitFor('StartButton');
    await app.frames(60);
    const phone = [844, 390];

    await t.test('the address bar shows (a shorter canvas): the start button is still where it shows', async () => {
      const start = centre(await app.find('StartButton'));
      const bar = [844, 300];
      await resizeAndTap(page, bar, moved(start, phone, bar));
      await app.waitFor('Slot0', { timeoutMs: 20000 });
      await expectWholePicture(app, 'with the address bar');
    });

    await t.test('the page turns narrower than the picture (bands above and below): a slot opens', async () => {
      await app.frames(40);
      const bar = [844, 300];
      const slot = centre(await app.find('Slot0'));
      const narrow = [560, 390];
      await resizeAndTap(page, narrow, moved(slot, bar, narrow));
      await app.waitFor('DetailPlay', { timeoutMs: 20000 });
      await expectWholePicture(app, 'narrower');
    });

    await t.test('back to the phone\'s own size: the whole picture is drawn again, laid out for it', async () => {
      await app.frames(40);
      const play = centre(await app.find('DetailPlay'));
      await page.eval(`(() => {
        const c = document.getElementById('canvas');
        c.style.width = '';
        c.style.height = '';
        dispatchEvent(new Event('resize'));
      })()`);
      await expectWholePicture(app, 'restored');
      assert.equal(await page.eval('document.getElementById(\'canvas\').width'), 844 * 3);
      const [x, y] = centre(await app.find('DetailPlay'));
      const [ex, ey] = moved(play, [560, 390], phone);
      assert.ok(Math.abs(x - ex) < 1 && Math.abs(y - ey) < 1, `play button at ${x}, ${y}, not ${ex}, ${ey}`);
    });

    await t.test('a finger down before the address bar shows paints its dot where it came down', async () => {
      await app.tap('DetailPlay');
      await app.waitFor('Paper');
      await app.waitFor('LoadingScreen', { gone: true });
      await app.frames(20);
      await app.chooseTool(1);
      const sketch = new Sketch(ASSETS, 1);
      const spot = sketch.interiorPoint(sketch.regionsBySize[1].id);
      const at = App.onPaper(await app.find('Paper'), spot);
      // Down on the whole phone-sized picture, then the canvas shortens, all before the next frame.
      await page.eval(`(() => {
        const c = document.getElementById('canvas');
        ${finger('touchstart', at)}
        c.style.height = '300px';
        dispatchEvent(new Event('resize'));
      })()`);
      await app.frames(5);
      await page.eval(`(() => { const c = document.getElementById('canvas'); ${finger('touchend', at)} })()`);
      await expectWholePicture(app, 'the dot');
      assert.equal(await page.eval('document.getElementById(\'canvas\').height'), 300 * 3);
      const shot = await app.screenshot('dot');
      const there = App.onPaper(await app.find('Paper'), spot);
      assert.ok(!isWhite(shot.css(...there)), `no dot at paper ${spot}: ${shot.css(...there)}`);
    });

    await t.test('the canvas changes size by the page\'s layout alone while the app sleeps: drawn whole at once', async () => {
      await app.frames(120);  // until the play screen sleeps
      // Just after a frame of the sleeping loop's one-second timer, so that timer cannot be what
      // redraws; the canvas then shrinks with no window resize event, and ten animation frames
      // later it must have been measured and drawn.
      const seen = await page.eval(`new Promise((resolve) => {
        const c = document.getElementById('canvas');
        const raf = () => new Promise((r) => requestAnimationFrame(r));
        const s0 = colorbook.steps;
        const start = async () => {
          while (colorbook.steps === s0) await raf();
          await raf();
          await raf();
          const s1 = colorbook.steps;
          c.style.height = '250px';
          for (let i = 0; i < 10 && c.height !== 250 * 3; ++i) await raf();
          resolve({ height: c.height, steps: colorbook.steps - s1 });
        };
        start();
      })`);
      assert.equal(seen.height, 250 * 3, `canvas still ${seen.height} pixels high after ${seen.steps} frames`);
      await expectWholePicture(app, 'shrunk by the layout');
    });
  });
}
