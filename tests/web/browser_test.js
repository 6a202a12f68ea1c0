// Colorbook's browser build in real browsers: Debian's chromium (headless, touch), Firefox ESR
// (in a window under Xvfb, touch; and headless, on the 2D canvas) and WebKitGTK (in a window
// under Xvfb, mouse), each at a phone's size and pixel ratio (844 x 390 CSS pixels at 3x), through
// the drivers of drivers/. Pixels are asserted from screenshots and from the exported file.
//
//   node --test tests/web/browser_test.js        (CB_WEB_BUILD: the build, default build-web;
//                                                CB_ASSETS: the native build's assets, default build/assets;
//                                                CB_ENGINES: e.g. webkit,firefox, default all three)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve } = require('./server.js');
const { decodePng, decodeApng } = require('./png.js');
const { App, Sketch, close, isWhite, openBuild, toSelection, openSketchOne, PAPER_W, PAPER_H } = require('./app.js');
const drivers = require('./drivers/index.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));
const ASSETS = path.resolve(process.env.CB_ASSETS || path.join(ROOT, 'build', 'assets'));
const PAGE = '?lang=en&ads=off';

// A screen whose gentle animation has run for a while (the title's bob, the selection's breathing
// padlocks): every frame repainted only its changed boxes, and the canvas holds exactly what a
// whole redraw draws. The animation asks for frames at the rate it moves a pixel (22 a second at
// this size), not at the display's 60: a slow machine can only draw fewer.
async function expectGentleFramesWhole(app, what) {
  const d0 = await app.page.eval('colorbook.framesDrawn');
  await new Promise((r) => setTimeout(r, 2000));
  const drawn = (await app.page.eval('colorbook.framesDrawn')) - d0;
  assert.ok(drawn > 0, `${what}: it animates`);
  assert.ok(drawn <= 2 * 30, `${what}: ${drawn} frames drawn in 2 s`);
  assert.equal(await app.page.eval('Module._cb_web_redraw_differences()'), 0, `${what}: pixels unlike a whole redraw`);
}

// Where to fill and where to stroke on sketch 1, from its own region map: the fill goes into the
// second-largest region (the largest is the background around everything), the stroke starts in
// the background and ends inside a white region beyond a line, which it must leave white.
function plan(sketch) {
  const background = sketch.regionsBySize[0].id;
  const fillRegion = sketch.regionsBySize[1].id;
  const fill = sketch.interiorPoint(fillRegion);
  for (const { id, size } of sketch.regionsBySize.slice(2)) {
    if (size < 3000) break;
    const end = sketch.interiorPoint(id, 12);
    if (!end) continue;
    // Walk left from the region's inside to the background, then 40 pixels into it.
    let x = end[0];
    while (x > 0 && sketch.regionAt([x, end[1]]) !== background) --x;
    const start = [x - 40, end[1]];
    if (x - 40 < 20 || x < end[0] - 150 || !sketch.squareInside(background, start[0], start[1], 6)) continue;
    return { background, fillRegion, fill, stroke: { start, end, region: id, lineX: x } };
  }
  throw new Error('no place for the stroke on sketch 1');
}

// The file a download left in `folder` under `name`, once the browser has finished writing it.
async function downloaded(folder, name, timeoutMs = 60000) {
  const file = path.join(folder, name);
  const end = Date.now() + timeoutMs;
  for (;;) {
    // Whole once the browser's partial file has gone and the PNG reaches its end chunk.
    const partial = fs.readdirSync(folder).some((f) => f.startsWith(name) && f !== name);
    if (!partial && fs.existsSync(file)) {
      const b = fs.readFileSync(file);
      if (b.length > 12 && b.subarray(b.length - 8, b.length - 4).toString('latin1') === 'IEND') return b;
    }
    if (Date.now() > end) throw new Error(`no ${name} in the downloads (${fs.readdirSync(folder).join(', ') || 'none'})`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

// In chromium through both renderers: WebGL2, and the engine's own software drawing in the 2D
// canvas (what headless chromium, whose WebGL runs in software, chooses by itself). Elsewhere the
// renderer the page chooses; with Firefox also headless Firefox, which gives no WebGL2 context at
// all: the page must choose the 2D canvas by itself there.
const runs = drivers.engines().flatMap((engine) => (engine === 'chromium' ? [[engine, 'webgl2'], [engine, '2d']]
  : engine === 'firefox' ? [[engine, null], ['firefox-headless', null]] : [[engine, null]]));
for (const [engine, renderer] of runs) {
  test(`${engine}${renderer ? ` (${renderer})` : ''}: a phone colours sketch 1, undoes, keeps it over a reload and exports it`, { timeout: 900000 }, async (t) => {
    const sketch = new Sketch(ASSETS, 1);
    const where = plan(sketch);
    const server = await serve(WEB_BUILD);
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'colorbook-downloads-'));
    const page = await drivers.launch(engine, { downloads });
    t.after(async () => {
      await page.close();
      await server.close();
      fs.rmSync(downloads, { recursive: true, force: true });
    });
    await page.goto(server.url + PAGE + (renderer ? `&renderer=${renderer}` : ''));
    const app = new App(page);

    await t.test('the title draws at the phone\'s pixel ratio', async () => {
      await page.eval('colorbook.ready');
      if (renderer) assert.equal(await page.eval('colorbook.renderer.name'), renderer);
      if (engine === 'firefox-headless') assert.deepEqual(await page.eval('colorbook.renderer'), { name: '2d', why: 'no WebGL2 context', gpu: null });
      assert.equal(await page.eval('devicePixelRatio'), 3);
      assert.deepEqual(await page.eval('[innerWidth, innerHeight]'), [844, 390]);
      assert.equal(await page.eval('colorbook.storage.state'), 'indexeddb');
      if (page.touchInput === 'touch') assert.ok(await page.eval('navigator.maxTouchPoints') > 1 || engine !== 'chromium', 'touch is on');
      const shot = await app.screenshot('title');
      assert.equal(shot.width, 844 * 3);
      assert.equal(shot.height, 390 * 3);
      const start = await app.waitFor('StartButton');
      // The start button is drawn where the app says it is: not the page's background.
      const c = shot.css(start.x + start.width / 2, start.y + start.height / 4);
      assert.ok(!close(c, [0, 0, 0]) && !isWhite(c), `start button colour ${c}`);
      await app.frames(60);
      await expectGentleFramesWhole(app, 'title');
    });

    let paper, fillColour, exported;
    await t.test(`a ${page.touchInput === 'touch' ? 'tap' : 'click'} with the paint bucket fills one region and nothing past its lines`, async () => {
      await toSelection(app);
      await expectGentleFramesWhole(app, 'selection');
      paper = await openSketchOne(app);
      await app.chooseTool(4);
      const before = await app.screenshot('play');
      assert.ok(isWhite(before.css(...App.onPaper(paper, where.fill))), 'the region starts white');
      await app.tap(App.onPaper(paper, where.fill));
      await app.frames(10);
      const after = await app.screenshot('filled');
      fillColour = after.css(...App.onPaper(paper, where.fill));
      assert.ok(!isWhite(fillColour), `filled colour ${fillColour}`);
      // The whole region takes the colour; the background outside it stays white.
      for (const [dx, dy] of [[-15, -15], [15, 15], [15, -15], [-15, 15]]) {
        const p = [where.fill[0] + dx, where.fill[1] + dy];
        assert.ok(close(after.css(...App.onPaper(paper, p)), fillColour), `fill at ${p}`);
      }
      assert.ok(isWhite(after.css(...App.onPaper(paper, where.stroke.start))), 'the background stays white');
    });

    await t.test('the first tap starts the sound, or the page says that it is off', async () => {
      const end = Date.now() + 60000;
      while (await page.eval('colorbook.sound') === 'starting' && Date.now() < end) await new Promise((r) => setTimeout(r, 250));
      const sound = await page.eval('colorbook.sound');
      // Headless chromium always has an output (a silent one); elsewhere it takes a sound device.
      if (engine === 'chromium') assert.equal(sound, 'on');
      else assert.ok(sound === 'on' || sound === 'off', sound);
      if (sound === 'off') {
        assert.match(await page.eval(`document.getElementById('notice').textContent`), /^Sound is off: no sound device answers/);
      }
    });

    // The background points the stroke paints.
    const strokePoints = () => [5, 15, 25].map((dx) => App.onPaper(paper, [where.stroke.start[0] + dx, where.stroke.start[1]]));
    await t.test(`a ${page.touchInput === 'touch' ? 'finger' : 'mouse'} paints a stroke that stops at the line`, async () => {
      await app.chooseTool(1);
      const { start, end, lineX } = where.stroke;
      await app.stroke(App.onPaper(paper, start), App.onPaper(paper, end), 24);
      const shot = await app.screenshot('stroke');
      const painted = strokePoints().filter((p) => !isWhite(shot.css(...p)));
      assert.ok(painted.length >= 2, `the stroke shows in the background (${painted.length} of 3 points)`);
      // Past the line, inside the other region, the paper is still white.
      for (const x of [lineX + 8, end[0]]) {
        const p = [Math.min(x, end[0]), end[1]];
        if (sketch.regionAt(p) === where.stroke.region) assert.ok(isWhite(shot.css(...App.onPaper(paper, p))), `no paint past the line at ${p}`);
      }
    });

    await t.test('undo takes the stroke away and leaves the fill', async () => {
      await app.tap('PlayUndo');
      await app.frames(10);
      const shot = await app.screenshot('undone');
      for (const p of strokePoints()) assert.ok(isWhite(shot.css(...p)), `stroke still at ${p}: ${shot.css(...p)}`);
      assert.ok(close(shot.css(...App.onPaper(paper, where.fill)), fillColour), 'the fill stays');
    });

    await t.test('two fingers pinch the paper bigger and pan it', { skip: page.touchInput !== 'touch' && `${engine}'s driver has no touch input` }, async () => {
      const cx = paper.x + paper.width / 2, cy = paper.y + paper.height / 2;
      await app.twoFingers([[cx - 50, cy], [cx + 50, cy]], [[cx - 150, cy], [cx + 150, cy]], 16);
      await app.frames(10);
      const zoomed = await app.find('Paper');
      assert.ok(zoomed.width > paper.width * 1.5, `paper width ${paper.width} -> ${zoomed.width}`);
      // The colouring is shown at the new scale: the fill point still has the fill colour.
      let shot = await app.screenshot('zoomed');
      const [fx, fy] = App.onPaper(zoomed, where.fill);
      if (fx > 0 && fx < 844 && fy > 0 && fy < 390) assert.ok(close(shot.css(fx, fy), fillColour), 'fill colour once zoomed');
      await app.twoFingers([[cx - 60, cy], [cx + 60, cy]], [[cx + 20, cy + 30], [cx + 140, cy + 30]], 12);
      await app.frames(10);
      const panned = await app.find('Paper');
      assert.ok(Math.abs(panned.width - zoomed.width) < zoomed.width * 0.1, 'a pan keeps the zoom');
      assert.ok(panned.x > zoomed.x + 20, `paper x ${zoomed.x} -> ${panned.x}`);
      shot = await app.screenshot('panned');
      const [gx, gy] = App.onPaper(panned, where.fill);
      if (gx > 0 && gx < 844 && gy > 0 && gy < 390) assert.ok(close(shot.css(gx, gy), fillColour), 'fill colour once panned');
    });

    await t.test('home stores the colouring in IndexedDB, and a reload shows it again', async () => {
      await app.tap('PlayHome');
      await app.waitFor('DetailPaper');
      await page.eval('colorbook.storage.idle()');
      assert.ok(await page.eval('colorbook.storage.flushes') > 0, 'a copy to IndexedDB was made');
      assert.equal(await page.eval('colorbook.storage.failures'), 0);
      await page.reload();
      await toSelection(app);
      await app.tap('Slot0');
      const detail = await app.waitFor('DetailPaper');
      await app.frames(10);
      const shot = await app.screenshot('reloaded');
      assert.ok(close(shot.css(...App.onPaper(detail, where.fill)), fillColour, 12), 'the kept colouring shows in the detail view');
    });

    await t.test('the export downloads a 1613 x 1042 PNG with the colouring under the line art', async () => {
      const record = page.eval('colorbook.nextExport().then((r) => ({ name: r.name, outcome: r.outcome, detail: r.detail }))', { timeoutMs: 120000 });
      await app.tap('DetailSave');
      const r = await record;
      assert.equal(r.outcome, 'downloaded', r.detail);
      assert.match(r.name, /^MySketch_.+\.png$/);
      const png = decodePng(await downloaded(downloads, r.name));
      exported = png;
      assert.equal(png.width, PAPER_W);
      assert.equal(png.height, PAPER_H);
      assert.ok(close(png.at(...where.fill), fillColour, 12), `export fill ${png.at(...where.fill)} vs screen ${fillColour}`);
      // The line art lies on top: a solid line pixel is the line's colour, not the fill's.
      const line = sketch.lineNear(where.fill);
      const ink = sketch.lineArt.at(...line);
      assert.ok(close(png.at(...line), ink, 10), `line at ${line}: ${png.at(...line)} vs ${ink}`);
      assert.equal(png.at(...where.fill)[3], 255);
    });

    await t.test('"Watch again" plays the colouring from white paper, and a tap stops it on the colouring', async () => {
      const detail = await app.waitFor('DetailPaper');
      await app.tap('DetailReplay');
      await app.waitFor('ReplayStop');
      // The fill flows in over the replay's nine seconds: the paper shows white there at first.
      let white = false;
      for (let i = 0; i < 10 && !white && await app.find('ReplayStop'); ++i) {
        const shot = await app.screenshot(`replay${i}`);
        white = isWhite(shot.css(...App.onPaper(detail, where.fill)));
      }
      assert.ok(white, 'the replay never showed the fill point white');
      assert.ok(await app.find('ReplayStop'), 'the replay ended before it could be stopped');
      await app.tap('ReplayStop');
      await app.waitFor('ReplayStop', { gone: true });
      await app.waitFor('DetailReplay');
      await app.frames(5);
      const shot = await app.screenshot('replay-stopped');
      assert.ok(close(shot.css(...App.onPaper(detail, where.fill)), fillColour, 12), 'stopped on the colouring');
    });

    await t.test('"Save replay" downloads an animated PNG whose last frame is the exported colouring at half size', async () => {
      const record = page.eval('colorbook.nextExport().then((r) => ({ name: r.name, outcome: r.outcome, detail: r.detail }))', { timeoutMs: 180000 });
      await app.tap('DetailSaveReplay');
      const r = await record;
      assert.equal(r.outcome, 'downloaded', r.detail);
      assert.match(r.name, /^MySketch_.+ replay\.png$/);
      const movie = decodeApng(await downloaded(downloads, r.name));
      assert.equal(movie.width, Math.floor(PAPER_W / 2));
      assert.equal(movie.height, Math.floor(PAPER_H / 2));
      assert.ok(movie.frames >= 2, `${movie.frames} frames`);
      assert.ok(movie.chunks.acTL === 1 && movie.chunks.fcTL === movie.frames && movie.chunks.fdAT >= movie.frames - 1,
        JSON.stringify(movie.chunks));
      // The first frame is white paper under the line art; the last the colouring as exported,
      // shrunk as the app shrinks (each pixel the mean of the 2 x 2 or so it covers).
      const half = shrink(exported, movie.width, movie.height);
      let worst = 0;
      for (let i = 0; i < half.length; ++i) worst = Math.max(worst, Math.abs(half[i] - movie.last[i]));
      assert.ok(worst <= 2, `the last frame differs from the colouring by up to ${worst}`);
      const [fx, fy] = where.fill.map((v) => Math.floor(v / 2));
      const k = (fy * movie.width + fx) * 4;
      assert.ok(isWhite([...movie.first.subarray(k, k + 3)]), 'the first frame is not white paper at the fill');
      assert.ok(close([...movie.last.subarray(k, k + 3)], fillColour, 12), 'the last frame has the fill');
      await app.waitFor('SaveReplayProgress', { gone: true });
    });
  });
}

// An opaque picture shrunk to w x h as the app's downscale does: destination pixel i takes the
// source pixels from floor(i * W / w) up to floor((i + 1) * W / w), their rounded mean.
function shrink(png, w, h) {
  const out = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; ++y) {
    const y0 = Math.floor(y * png.height / h), y1 = Math.max(y0 + 1, Math.floor((y + 1) * png.height / h));
    for (let x = 0; x < w; ++x) {
      const x0 = Math.floor(x * png.width / w), x1 = Math.max(x0 + 1, Math.floor((x + 1) * png.width / w));
      const sum = [0, 0, 0];
      const n = (x1 - x0) * (y1 - y0);
      for (let yy = y0; yy < y1; ++yy)
        for (let xx = x0; xx < x1; ++xx) {
          const p = png.at(xx, yy);
          for (let c = 0; c < 3; ++c) sum[c] += p[c];
        }
      for (let c = 0; c < 3; ++c) out[(y * w + x) * 4 + c] = Math.floor((sum[c] * 255 + (255 * n >> 1)) / (255 * n));
      out[(y * w + x) * 4 + 3] = 255;
    }
  }
  return out;
}

test('chromium: a mouse that only hovers over an idle page does not wake it', { timeout: 120000 }, async (t) => {
  const { page, app } = await openBuild(t, WEB_BUILD, '?lang=en&ads=off&sketch=1',
    { metrics: { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false } });
  await page.eval('colorbook.ready');
  await app.waitFor('Paper');
  await app.waitFor('LoadingScreen', { gone: true });
  await app.frames(120);  // until the play screen sleeps
  const s0 = await page.eval('colorbook.steps');
  for (let i = 0; i < 60; ++i) {
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 300 + i * 5, y: 300 });
    await new Promise((r) => setTimeout(r, 16));
  }
  // Only the sleeping loop's one-second timer runs a frame meanwhile, not one per move.
  const steps = (await page.eval('colorbook.steps')) - s0;
  assert.ok(steps <= 4, `${steps} frames for 60 hovering moves`);
});
