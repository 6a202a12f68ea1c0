// The browser's two renderers: WebGL2, and the engine's own software drawing put into the 2D
// canvas, which draws where the browser gives no WebGL2 context, where WebGL2 is lost and not
// restored, and where WebGL runs in software. `?renderer=2d|webgl2` forces one.
//
// The 2D canvas shows the very pixels of the desktop's offscreen picture of the same screen
// (the native build's binary draws it), except inside the boxes of texts: the browser sets text
// with its own engine, from the fonts cut to the app's characters.
//
//   node --test tests/web/renderer_test.js      (CB_WEB_BUILD: the build, default build-web;
//                                                CB_ASSETS: the native build's assets, default build/assets;
//                                                the native binary is the colorbook beside them)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { decodePng } = require('./png.js');
const { App, Sketch, close, isWhite, openBuild } = require('./app.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));
const ASSETS = path.resolve(process.env.CB_ASSETS || path.join(ROOT, 'build', 'assets'));
const NATIVE = path.join(path.dirname(ASSETS), 'colorbook');

// Sketch 1's play screen, opened straight from the address, once its loading screen has gone and
// the app sleeps.
async function playScreen(app) {
  await app.page.eval('colorbook.ready');
  const paper = await app.waitFor('Paper');
  await app.waitFor('LoadingScreen', { gone: true });
  await app.frames(120);
  return paper;
}

// The first point of a region of sketch 1 (the second largest: the largest is the background).
function fillPoint(sketch) { return sketch.interiorPoint(sketch.regionsBySize[1].id); }

test('without WebGL2 the page chooses the 2D canvas by itself and the app runs', { timeout: 180000 }, async (t) => {
  // Before any of the page's scripts: the browser gives no WebGL of any version.
  const noWebGl = `(() => { const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return /webgl/.test(kind) ? null : get.call(this, kind, ...rest); }; })();`;
  const { page, app } = await openBuild(t, WEB_BUILD, '?lang=en&ads=off', { beforeScripts: noWebGl });
  await page.eval('colorbook.ready');
  assert.deepEqual(await page.eval('colorbook.renderer'), { name: '2d', why: 'no WebGL2 context', gpu: null });
  const start = await app.waitFor('StartButton');
  await app.frames(60);
  const shot = await app.screenshot('no-webgl-title');
  const c = shot.css(start.x + start.width / 2, start.y + start.height / 4);
  assert.ok(!close(c, [0, 0, 0]) && !isWhite(c), `start button colour ${c}`);
  await app.tap('StartButton');
  await app.waitFor('Slot0');
  await app.frames(40);
  assert.equal(await page.eval('Module._cb_web_redraw_differences()'), 0, 'the selection screen drawn whole');
});

// The desktop's offscreen picture of a screen at the canvas's size, from a script.
function nativePicture(t, args, script, [width, height]) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'colorbook-native-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.writeFileSync(path.join(dir, 'steps.txt'), script + '\nscreenshot native.png\n');
  // A data folder of its own: a fresh start, and nothing of the person's colourings touched.
  execFileSync(NATIVE, ['--offscreen', '--ads', 'off', '--lang', 'en', '--size', `${width}x${height}`, '--assets', ASSETS,
    '--data', path.join(dir, 'data'), '--export-dir', path.join(dir, 'export'), '--script', 'steps.txt', ...args],
  { cwd: dir, stdio: 'pipe', timeout: 120000 });
  return decodePng(fs.readFileSync(path.join(dir, 'native.png')));
}

// The pixels inside a box that are not its commonest colour (its background): a text's ink.
function ink(picture, box) {
  const counts = new Map();
  const key = (c) => (c[0] << 16) | (c[1] << 8) | c[2];
  for (let y = box.y; y < box.y + box.height; ++y) for (let x = box.x; x < box.x + box.width; ++x) {
    const k = key(picture.at(x, y));
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  return box.width * box.height - Math.max(...counts.values());
}

// Pixels of two pictures that differ, apart from those inside `skip` boxes (canvas pixels) and
// counted apart inside `text` boxes.
function compare(a, b, text, skip) {
  const inside = (boxes, x, y) => boxes.some((r) => x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
  const r = { differ: 0, differInText: 0, textPixels: 0, first: null };
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      if (inside(skip, x, y)) continue;
      const inText = inside(text, x, y);
      r.textPixels += inText;
      const p = a.at(x, y), q = b.at(x, y);
      if (p[0] === q[0] && p[1] === q[1] && p[2] === q[2]) continue;
      if (inText) ++r.differInText;
      else if (++r.differ === 1) r.first = `(${x}, ${y}): ${p.slice(0, 3)} against ${q.slice(0, 3)}`;
    }
  }
  return r;
}

// Each screen in the browser's 2D canvas against the desktop's offscreen picture of it. Outside
// texts they are equal pixel for pixel. Inside the boxes of texts the browser's text engine sets
// the glyphs (its own rasteriser and hinting, the fonts cut to the app's characters), so there
// only most pixels agree, and each text has about as much ink as the desktop's. The selection
// screen's padlocks breathe by the clock, which differs between a scripted run and the
// browser's: their boxes are left out.
const SCREENS = [
  {
    name: 'play screen of sketch 1',
    query: '&sketch=1',
    args: ['--sketch', '1'],
    script: 'frames 30\nwait-ms 4000',
    async settle(app) {
      await app.waitFor('Paper');
      await app.waitFor('LoadingScreen', { gone: true });
      await app.frames(120);
      return [];
    },
  },
  {
    name: 'selection screen',
    query: '',
    args: [],
    script: 'frames 60\nwait-ms 2500\ntap @StartButton\nwait-ms 4000',
    async settle(app) {
      await app.waitFor('StartButton');
      await app.frames(60);
      await app.tap('StartButton');
      await app.waitFor('Slot0');
      await new Promise((r) => setTimeout(r, 4000));
      const locks = [];
      for (let i = 0; i < 6; ++i) {
        const r = await app.find(`Lock${i}`);
        if (r) locks.push({ x: Math.floor(r.x * 3) - 6, y: Math.floor(r.y * 3) - 6, width: Math.ceil(r.width * 3) + 12, height: Math.ceil(r.height * 3) + 12 });
      }
      return locks;
    },
  },
];

for (const screen of SCREENS) {
  test(`the 2D canvas shows the desktop offscreen picture of the ${screen.name}`, { timeout: 180000 }, async (t) => {
    const { page, app } = await openBuild(t, WEB_BUILD, `?lang=en&ads=off&renderer=2d${screen.query}`);
    await page.eval('colorbook.ready');
    assert.equal((await page.eval('colorbook.renderer')).name, '2d');
    const skip = await screen.settle(app);
    // The page's own notices (HTML over the canvas, such as the one about the browser's storage)
    // are not the renderer's.
    await page.eval(`document.getElementById('notice').hidden = true`);
    await app.frames(2);
    const shot = await app.screenshot(`2d-${screen.name}`);
    const text = await page.eval('colorbook.textBoxes()');
    const native = nativePicture(t, screen.args, screen.script, [shot.width, shot.height]);
    assert.equal(native.width, shot.width);
    assert.equal(native.height, shot.height);
    const r = compare(shot, native, text, skip);
    assert.equal(r.differ, 0, `pixels outside texts unlike the desktop's, first at ${r.first}`);
    // Each text is set: about as much ink as the desktop's, and at most a quarter of its box's
    // pixels unlike the desktop's (a glyph edge a pixel over; 12% on the selection screen).
    for (const box of text) {
      const [mine, theirs] = [ink(shot, box), ink(native, box)];
      assert.ok(mine > 0.75 * theirs && mine < 1.33 * theirs, `text at ${box.x}, ${box.y}: ${mine} pixels of ink against ${theirs}`);
    }
    assert.ok(r.differInText <= r.textPixels / 4, `${r.differInText} of ${r.textPixels} pixels in text boxes differ`);
    t.diagnostic(`${text.length} texts: ${r.differInText} of ${r.textPixels} pixels in their boxes differ`);
  });
}

test('WebGL2 lost and not restored gives way to the 2D canvas with the colouring kept', { timeout: 240000 }, async (t) => {
  const sketch = new Sketch(ASSETS, 1);
  const { page, app } = await openBuild(t, WEB_BUILD, '?lang=en&ads=off&sketch=1&renderer=webgl2');
  let paper = await playScreen(app);
  assert.equal((await page.eval('colorbook.renderer')).name, 'webgl2');
  await app.chooseTool(4);
  const where = fillPoint(sketch);
  await app.tap(App.onPaper(paper, where));
  await app.frames(10);
  const fill = (await app.screenshot('webgl-filled')).css(...App.onPaper(paper, where));
  assert.ok(!isWhite(fill), `filled colour ${fill}`);

  // The context goes and nobody restores it.
  await page.eval(`document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext()`);
  const end = Date.now() + 30000;
  while ((await page.eval('colorbook.renderer.name')) !== '2d') {
    assert.ok(Date.now() < end, 'still on WebGL2 30 s after the context was lost');
    await new Promise((r) => setTimeout(r, 200));
  }
  assert.equal(await page.eval('colorbook.renderer.why'), 'WebGL2 lost and not restored');
  await app.frames(10);
  paper = await app.find('Paper');
  let shot = await app.screenshot('2d-after-loss');
  assert.ok(close(shot.css(...App.onPaper(paper, where)), fill), 'the fill shows on the 2D canvas');
  assert.equal(await page.eval('Module._cb_web_redraw_differences()'), 0, 'drawn whole after the switch');

  // Input reaches the new canvas: the bucket fills the background too.
  const background = sketch.interiorPoint(sketch.regionsBySize[0].id, 6);
  assert.ok(isWhite(shot.css(...App.onPaper(paper, background))), 'the background starts white');
  await app.tap(App.onPaper(paper, background));
  await app.frames(10);
  shot = await app.screenshot('2d-filled');
  assert.ok(!isWhite(shot.css(...App.onPaper(paper, background))), 'a tap on the new canvas fills');
});

// Every frame of the 2D canvas puts only its changed rectangles; through the transitions (the
// fade to the selection screen, the page slides, the detail view popping in and out) the canvas
// holds, at any frame, exactly what a whole redraw of that frame draws, and the page shows
// exactly the canvas's pixels (what the browser presents is what was put, nothing older).
test('the 2D canvas through transitions holds and shows a whole redraw of each frame', { timeout: 240000 }, async (t) => {
  const { page, app } = await openBuild(t, WEB_BUILD, '?lang=en&ads=off&renderer=2d');
  await page.eval('colorbook.ready');
  await page.eval('colorbook.assetsIn');
  await page.eval(`document.getElementById('notice').hidden = true`);
  const whole = async (what) => assert.equal(await page.eval('Module._cb_web_redraw_differences()'), 0, `${what}: pixels unlike a whole redraw`);
  // The canvas's pixels on a sparse grid against the page's screenshot there.
  // The engine is paused meanwhile (as when the page hides), so no frame comes in between.
  const shown = async (what) => {
    await app.frames(2);
    await page.eval('Module._cb_web_visibility(0)');
    const drawn = await page.eval('colorbook.framesDrawn');
    await new Promise((r) => setTimeout(r, 300));
    const shot = await app.screenshot(what);
    const step = [5, 13];
    const b64 = await page.eval(`(() => {
      const c = document.getElementById('canvas'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const out = [];
      for (let y = 0; y < c.height; y += ${step[1]}) for (let x = 0; x < c.width; x += ${step[0]}) {
        const i = 4 * (y * c.width + x);
        out.push(String.fromCharCode(d[i], d[i + 1], d[i + 2]));
      }
      return btoa(out.join(''));
    })()`);
    assert.equal(await page.eval('colorbook.framesDrawn'), drawn, `${what}: no frame while paused`);
    await page.eval('Module._cb_web_visibility(1)');
    const px = Buffer.from(b64, 'base64');
    let k = 0, differ = 0, first = null;
    for (let y = 0; y < shot.height; y += step[1]) for (let x = 0; x < shot.width; x += step[0], k += 3) {
      const s = shot.at(x, y);
      if (s[0] === px[k] && s[1] === px[k + 1] && s[2] === px[k + 2]) continue;
      if (++differ === 1) first = `(${x}, ${y}): shown ${s.slice(0, 3)}, canvas ${[...px.subarray(k, k + 3)]}`;
    }
    assert.equal(differ, 0, `${what}: the page shows pixels unlike the canvas's, first at ${first}`);
  };
  // A few frames into an animation, and again once it has settled.
  const during = async (what, frames = [4, 8, 16]) => {
    let at = 0;
    for (const f of frames) {
      await app.frames(f - at);
      at = f;
      await whole(`${what}, frame ${f}`);
    }
  };
  await app.waitFor('StartButton');
  await app.frames(60);
  await whole('title');
  await shown('title');
  // Each move, then the screen it settles on.
  const moves = [
    ['fade to the selection screen', () => app.tap('StartButton'), 'selection'],
    ['slide to page 2', () => app.tap('PageNext'), 'page 2'],
    ['slide back to page 1', () => app.tap('PagePrev'), 'page 1'],
    ['detail view popping in', () => app.tap('Slot0'), 'detail view'],
    ['detail view going', () => page.eval('colorbook.back()'), 'selection again'],
  ];
  for (const [moving, move, settled] of moves) {
    await move();
    await during(moving);
    await app.frames(60);
    await whole(settled);
    await shown(settled);
  }
});
