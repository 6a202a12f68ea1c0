// Helpers for driving Colorbook's page: its objects by name through window.colorbook, taps and
// strokes with touch events, screenshots read as pixels, and the sketches' own pictures.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { decodePng } = require('./png.js');

const PAPER_W = 1613;
const PAPER_H = 1042;

class App {
  constructor(page) { this.page = page; }

  // Resolves after the engine has run `n` more frames, or sooner once it has gone to sleep: with
  // nothing moving or counting the app stops stepping (a timer wakes it once a second), and
  // waiting out those seconds would only make the tests slow. Awake, it steps at every animation
  // frame, so ten animation frames without a step mean it sleeps.
  frames(n = 1) {
    return this.page.eval(`new Promise((resolve) => {
      const until = colorbook.steps + ${n};
      let last = colorbook.steps, still = 0;
      const check = () => {
        if (colorbook.steps >= until) return resolve();
        if (colorbook.steps !== last) { last = colorbook.steps; still = 0; } else if (++still >= 10) return resolve();
        requestAnimationFrame(check);
      };
      check();
    })`);
  }

  find(name) { return this.page.eval(`colorbook.find(${JSON.stringify(name)})`); }

  // Waits (frame by frame, up to `timeoutMs`) for the object to be active; returns its rectangle.
  async waitFor(name, { timeoutMs = 90000, gone = false } = {}) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const r = await this.find(name);
      if (gone ? !r : r) return r;
      if (Date.now() > end) throw new Error(`${name} ${gone ? 'still shows' : 'never showed'}`);
      await this.frames(2);
    }
  }

  // A finger down and up at a point (CSS pixels) or at the centre of a named object.
  async tap(target) {
    const [x, y] = typeof target === 'string' ? centre(await this.waitFor(target)) : target;
    await this.page.touch('touchStart', [[x, y]]);
    await this.frames(2);
    await this.page.touch('touchEnd', []);
    await this.frames(2);
  }

  // One finger from `from` to `to` (CSS pixels) in `steps` moves, a frame apart.
  async stroke(from, to, steps = 20) {
    await this.page.touch('touchStart', [from]);
    await this.frames(1);
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      await this.page.touch('touchMove', [[from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]]);
      await this.frames(1);
    }
    await this.page.touch('touchEnd', []);
    await this.frames(2);
  }

  // Two fingers landing together, each moved from its start to its end point in `steps`.
  async twoFingers([a0, b0], [a1, b1], steps = 12) {
    const lerp = (p, q, t) => [p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t];
    await this.page.touch('touchStart', [[...a0, 0], [...b0, 1]]);
    await this.frames(1);
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      await this.page.touch('touchMove', [[...lerp(a0, a1, t), 0], [...lerp(b0, b1, t), 1]]);
      await this.frames(1);
    }
    await this.page.touch('touchEnd', [[...b1, 1]]);
    await this.page.touch('touchEnd', []);
    await this.frames(3);
  }

  // Picks tool n (1 crayon .. 4 paint bucket ..) in the play screen's tool box.
  async chooseTool(n) {
    await this.tap('MenuTools');
    await this.waitFor(`Tool${n}`);
    await this.frames(10);
    await this.tap(`Tool${n}`);
    await this.waitFor('ToolsBox', { gone: true });
    await this.frames(5);
  }

  // The page as drawn. With CB_WEB_SHOTS set, each one is also written there (numbered) to look at.
  async screenshot(label = 'shot') {
    const bytes = await this.page.screenshot();
    if (process.env.CB_WEB_SHOTS) {
      fs.mkdirSync(process.env.CB_WEB_SHOTS, { recursive: true });
      this.shots = (this.shots || 0) + 1;
      fs.writeFileSync(path.join(process.env.CB_WEB_SHOTS, `${String(this.shots).padStart(2, '0')}_${label}.png`), bytes);
    }
    const shot = decodePng(bytes);
    const scale = await this.page.eval('devicePixelRatio');
    // The colour at a CSS point, averaged over the device pixels of one CSS pixel.
    shot.css = (x, y) => {
      const acc = [0, 0, 0, 0];
      const x0 = Math.floor(x * scale), y0 = Math.floor(y * scale);
      for (let dy = 0; dy < scale; ++dy) {
        for (let dx = 0; dx < scale; ++dx) {
          const c = shot.at(Math.min(shot.width - 1, x0 + dx), Math.min(shot.height - 1, y0 + dy));
          for (let k = 0; k < 4; ++k) acc[k] += c[k];
        }
      }
      return acc.map((v) => Math.round(v / (scale * scale)));
    };
    return shot;
  }

  // The CSS point where a pixel of the paper (top-left origin) is shown, given the paper's rectangle.
  static onPaper(rect, [px, py]) {
    return [rect.x + (px + 0.5) * rect.width / PAPER_W, rect.y + (py + 0.5) * rect.height / PAPER_H];
  }
}

function centre(r) { return [r.x + r.width / 2, r.y + r.height / 2]; }

function close(a, b, tolerance = 8) {
  return a.slice(0, 3).every((v, i) => Math.abs(v - b[i]) <= tolerance);
}

function isWhite(c) { return c[0] > 245 && c[1] > 245 && c[2] > 245; }

// A sketch's own pictures, from the native build's assets: the region map (white regions between
// black lines) and the line art drawn over the colouring.
class Sketch {
  constructor(assetDir, n) {
    if (assetDir === undefined) return;
    const folder = path.join(assetDir, 'sketch', String(n).padStart(4, '0'));
    this.regions = decodePng(fs.readFileSync(path.join(folder, 'a.png')));
    this.lineArt = decodePng(fs.readFileSync(path.join(folder, 'b.png')));
    this.labelRegions();
  }

  // A sketch from the PNG bytes of its region map and line art (an imported picture's files).
  static fromPng(regionMap, lineArt) {
    const s = new Sketch();
    s.regions = decodePng(regionMap);
    s.lineArt = decodePng(lineArt);
    s.labelRegions();
    return s;
  }

  // Labels the 4-connected white regions; `regionsBySize` lists them largest first.
  labelRegions() {
    const { width: w, height: h, rgba } = this.regions;
    const label = new Int32Array(w * h).fill(-1);
    const sizes = [];
    const stack = new Int32Array(w * h);
    for (let start = 0; start < w * h; ++start) {
      if (label[start] !== -1 || rgba[start * 4] < 128) continue;
      const id = sizes.length;
      let top = 0, size = 0;
      stack[top++] = start;
      label[start] = id;
      while (top) {
        const p = stack[--top];
        ++size;
        const x = p % w;
        for (const q of [x > 0 ? p - 1 : -1, x < w - 1 ? p + 1 : -1, p >= w ? p - w : -1, p + w < w * h ? p + w : -1]) {
          if (q >= 0 && label[q] === -1 && rgba[q * 4] >= 128) { label[q] = id; stack[top++] = q; }
        }
      }
      sizes.push(size);
    }
    this.label = label;
    this.regionsBySize = sizes.map((s, id) => ({ id, size: s })).sort((a, b) => b.size - a.size);
  }

  regionAt([x, y]) { return this.label[y * this.regions.width + x]; }

  // A point of the region with a square of 2r+1 pixels around it inside the region, nearest the
  // region's centre of mass.
  interiorPoint(id, r = 20) {
    const { width: w, height: h } = this.regions;
    let sx = 0, sy = 0, n = 0;
    for (let p = 0; p < w * h; ++p) if (this.label[p] === id) { sx += p % w; sy += Math.floor(p / w); ++n; }
    const cx = sx / n, cy = sy / n;
    let best = null, bestD = Infinity;
    for (let y = r; y < h - r; y += 6) {
      for (let x = r; x < w - r; x += 6) {
        if (this.label[y * w + x] !== id) continue;
        const d = (x - cx) ** 2 + (y - cy) ** 2;
        if (d >= bestD || !this.squareInside(id, x, y, r)) continue;
        best = [x, y];
        bestD = d;
      }
    }
    return best;
  }

  squareInside(id, x, y, r) {
    const w = this.regions.width;
    for (let dy = -r; dy <= r; dy += 2) for (let dx = -r; dx <= r; dx += 2) if (this.label[(y + dy) * w + x + dx] !== id) return false;
    return true;
  }

  // A point of solid line art (fully opaque, with opaque neighbours) near the given point.
  lineNear([x0, y0]) {
    const { width: w, height: h } = this.lineArt;
    for (let r = 0; r < Math.max(w, h); r += 2) {
      for (let y = Math.max(1, y0 - r); y <= Math.min(h - 2, y0 + r); ++y) {
        for (const x of [x0 - r, x0 + r]) {
          if (x < 1 || x >= w - 1) continue;
          if ([[0, 0], [1, 0], [-1, 0], [0, 1], [0, -1]].every(([dx, dy]) => this.lineArt.at(x + dx, y + dy)[3] === 255)) return [x, y];
        }
      }
    }
    return null;
  }
}


// Opens the title, waits for its entrance, and goes to the selection screen.
async function toSelection(app) {
  await app.page.eval('colorbook.ready');
  await app.waitFor('StartButton');
  await app.frames(60);
  await app.tap('StartButton');
  await app.waitFor('Slot0');
  await app.frames(40);
}

// From the selection screen into sketch 1's play screen, once its loading screen has gone.
async function openSketchOne(app) {
  await app.tap('Slot0');
  // The detail view pops in with its buttons: tap Play once it has settled, as a person would.
  await app.frames(30);
  await app.tap('DetailPlay');
  await app.waitFor('Paper');
  await app.waitFor('LoadingScreen', { gone: true });
  await app.frames(20);
  return app.find('Paper');
}

// The build served on 127.0.0.1 and a fresh browser, both closed when test `t` ends, with one page
// at the address `query` (e.g. '?lang=en&ads=off'): at a phone's size with touch, or with the
// device metrics given (Emulation.setDeviceMetricsOverride); `beforeScripts` runs in the page
// before any of its own scripts.
async function openBuild(t, webBuild, query, { metrics = null, beforeScripts = null } = {}) {
  const { Browser } = require('./cdp.js');
  const { serve } = require('./server.js');
  const server = await serve(webBuild);
  const browser = await Browser.launch();
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage();
  if (metrics) await page.send('Emulation.setDeviceMetricsOverride', metrics);
  else await page.emulatePhone();
  if (beforeScripts) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: beforeScripts });
  await page.goto(server.url + query);
  return { server, browser, page, app: new App(page) };
}

module.exports = { App, Sketch, centre, close, isWhite, openBuild, toSelection, openSketchOne, PAPER_W, PAPER_H };
