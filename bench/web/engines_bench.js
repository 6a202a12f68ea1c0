// The browser build in each engine the tests drive (chromium headless, Firefox ESR and WebKitGTK in
// windows under Xvfb, Firefox headless for the 2D canvas), at a phone's 844 x 390 CSS pixels at 3x
// and a tablet's 1180 x 820 at 2x, each beside a blank page of the same size in the same engine, so
// that what the browser costs by itself (compositing the window, its timers) is seen apart:
//
// - first drawn title frame after navigation (ms from the navigation's start): a fresh profile,
//   and again with the build in the service worker's cache; the blank page's first animation frame;
// - idle CPU of the whole browser (all its processes, and the Xvfb it draws into) on the title, the
//   selection screen and the play screen, in % of one core, with the frames a second each drew;
//   the blank page idle, and redrawing a 2 x 2 pixel square at the title's and the selection's
//   rates (what each shown frame of a canvas this size costs the browser by itself);
// - the frame interval while a finger (WebKitGTK: the mouse) paints, one move an animation frame,
//   and the blank page's frame interval under the same moves; the engine's own step time (mean and
//   median: Firefox and WebKit give performance.now() in whole milliseconds).
//
//   taskset -c N node bench/web/engines_bench.js [--engines chromium,firefox,webkit]
//       [--sizes phone,tablet] [--renderers webgl2,2d] [--rounds 3] [--idle-secs 5] [--moves 120]
//       [--build build-web]
//
// Pin it with taskset: the browsers, their helpers and Xvfb inherit the node process's core.
// Each run asks for its renderer (?renderer=); one the build or the engine does not give (no 2D
// path, no WebGL2 headless) is reported as such and skipped.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const drivers = require('../../tests/web/drivers/index.js');
const { serve } = require('../../tests/web/server.js');
const { App } = require('../../tests/web/app.js');
const { stats, treeCpuSeconds } = require('./measure.js');

const ROOT = path.resolve(__dirname, '..', '..');
const SIZES = { phone: { width: 844, height: 390, scale: 3 }, tablet: { width: 1180, height: 820, scale: 2 } };

function options() {
  const o = { engines: 'chromium,firefox,webkit', sizes: 'phone,tablet', renderers: 'webgl2,2d', rounds: '3', 'idle-secs': '5', moves: '120', build: path.join(ROOT, 'build-web') };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i += 2) {
    const k = a[i].replace(/^--/, '');
    if (!(k in o) || a[i + 1] === undefined) throw new Error(`unknown option ${a[i]}`);
    o[k] = a[i + 1];
  }
  return {
    engines: o.engines.split(','), sizes: o.sizes.split(','), renderers: o.renderers.split(','),
    rounds: Number(o.rounds), idleSecs: Number(o['idle-secs']), moves: Number(o.moves), build: path.resolve(o.build),
  };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const med = (v, unit = '', digits = 1) => {
  if (!v.length) return 'n/a';
  const s = stats(v);
  return `${s.median.toFixed(digits)}${unit} (${s.min.toFixed(digits)}-${s.max.toFixed(digits)}, n=${s.n})`;
};

// An empty page of the same size: black, nothing drawn; `firstFrameMs` at its first animation frame.
const BLANK = `<!doctype html><meta charset=utf-8><meta name=viewport content="width=device-width,initial-scale=1">
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden;touch-action:none}</style>
<body><canvas id=c style="display:block;width:100vw;height:100vh"></canvas><script>
requestAnimationFrame(() => { window.firstFrameMs = performance.now(); });
// tick(fps): a 2 x 2 pixel square moves one pixel at that rate, as the app's gentle animations
// redraw a few boxes of the whole canvas; tick(0) stops it.
let timer = 0;
window.tick = (fps) => {
  clearInterval(timer);
  const c = document.getElementById('c');
  c.width = Math.round(innerWidth * devicePixelRatio);
  c.height = Math.round(innerHeight * devicePixelRatio);
  const g = c.getContext('2d');
  let x = 0;
  if (fps > 0) timer = setInterval(() => requestAnimationFrame(() => { g.clearRect(x, 10, 2, 2); x = (x + 1) % 200; g.fillStyle = '#fff'; g.fillRect(x, 10, 2, 2); }), 1000 / fps);
  return 1;
};
</script>`;

function serveBlank() {
  const server = http.createServer((req, res) => res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(BLANK));
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => { server.close(r); server.closeAllConnections(); }),
  })));
}

// The browser's CPU over `secs` seconds of doing nothing, in % of one core, and the app's drawn
// frames a second meanwhile (0 on the blank page).
async function idleCpu(d, secs) {
  const f0 = await d.eval('window.colorbook ? colorbook.framesDrawn : 0');
  const c0 = treeCpuSeconds(d.pids), t0 = Date.now();
  await sleep(secs * 1000);
  const wall = (Date.now() - t0) / 1000;
  const cpu = 100 * (treeCpuSeconds(d.pids) - c0) / wall;
  const fps = ((await d.eval('window.colorbook ? colorbook.framesDrawn : 0')) - f0) / wall;
  return { cpu, fps, text: `${cpu.toFixed(1)}% at ${fps.toFixed(1)} drawn frames/s` };
}

// The blank page redrawing a small square at `fps`: what the browser's frames cost by themselves.
async function tickingCpu(d, blank, fps, secs) {
  await d.goto(blank.url);
  await d.eval(`tick(${fps})`);
  await sleep(1000);
  const c0 = treeCpuSeconds(d.pids), t0 = Date.now();
  await sleep(secs * 1000);
  const cpu = 100 * (treeCpuSeconds(d.pids) - c0) / ((Date.now() - t0) / 1000);
  return `${cpu.toFixed(1)}% at ${fps.toFixed(1)} frames/s`;
}

// Records the page's animation frame times from now on.
const RECORD_FRAMES = `(() => { window.__frames = []; const f = (t) => { window.__frames.push(t); if (window.__frames.length < 100000) requestAnimationFrame(f); }; requestAnimationFrame(f); return 1; })()`;

// A zigzag of `moves` moves over the rectangle, one move per animation frame; the frame intervals.
async function zigzag(d, app, rect, moves) {
  await d.eval(RECORD_FRAMES);
  const at = (t) => [rect.x + rect.width * (0.1 + 0.8 * t), rect.y + rect.height * (0.2 + 0.6 * Math.abs(Math.sin(t * 12)))];
  await d.touch('touchStart', [at(0)]);
  for (let i = 1; i <= moves; ++i) {
    await d.touch('touchMove', [at(i / moves)]);
    await d.eval('new Promise((r) => requestAnimationFrame(() => r(1)))');
  }
  await d.touch('touchEnd', []);
  const frames = await d.eval('window.__frames.splice(0)');
  return frames.slice(1).map((t, i) => t - frames[i]).slice(3);
}

async function launch(engine, size) { return drivers.launch(engine, { ...SIZES[size] }); }

async function run(o, engine, size, renderer, server, blank) {
  const query = `?lang=en&ads=off&renderer=${renderer}`;
  const label = `${engine} ${size} ${SIZES[size].width}x${SIZES[size].height}@${SIZES[size].scale}x ${renderer}`;
  // A build from before the 2D path has no colorbook.renderer and draws with WebGL2.
  const rendererOf = (d) => d.eval(`(colorbook.renderer && colorbook.renderer.name) || 'webgl2'`);

  // First drawn title frame: a fresh profile each round, then the same page reloaded from the cache.
  const fresh = [], cached = [], blankFirst = [];
  for (let i = 0; i < o.rounds; ++i) {
    const d = await launch(engine, size);
    try {
      // The blank page, then the app, each the first visit of its address in this profile.
      await d.goto(blank.url);
      await d.eval('new Promise((r) => { const w = () => (window.firstFrameMs ? r(1) : setTimeout(w, 20)); w(); })');
      blankFirst.push(await d.eval('firstFrameMs'));
      await d.goto(server.url + query);
      try {
        await d.eval('colorbook.ready', { timeoutMs: 120000 });
      } catch (e) {
        console.log(`${label}: does not start (${e.message.split('\n')[0]}); skipped`);
        return;
      }
      const got = await rendererOf(d);
      if (got !== renderer) {
        console.log(`${label}: the build draws with ${got}, not the 2D canvas; skipped`);
        return;
      }
      fresh.push(await d.eval('colorbook.firstFrameMs'));
      await d.eval('colorbook.offline', { timeoutMs: 120000 });
      await d.reload();
      await d.eval('colorbook.ready', { timeoutMs: 120000 });
      cached.push(await d.eval('colorbook.firstFrameMs'));
    } finally {
      await d.close();
    }
  }

  const d = await launch(engine, size);
  try {
    const app = new App(d);
    // The blank page first: the browser's own idle cost and frame interval at this size.
    await d.goto(blank.url);
    await sleep(2000);
    const blankIdle = await idleCpu(d, o.idleSecs);
    const blankPaint = await zigzag(d, app, { x: 0, y: 0, width: SIZES[size].width, height: SIZES[size].height }, o.moves);

    await d.goto(server.url + query);
    await d.eval('colorbook.ready', { timeoutMs: 120000 });
    await app.waitFor('StartButton');
    await app.frames(240);  // the entrance is over
    await sleep(3000);      // and the greeting has shown
    const title = await idleCpu(d, o.idleSecs);
    await app.tap('StartButton');
    await app.waitFor('Slot0');
    await sleep(3000);      // the cards have popped in
    const selection = await idleCpu(d, o.idleSecs);
    await app.tap('Slot0');
    await app.frames(30);
    await app.tap('DetailPlay');
    const paper = await app.waitFor('Paper');
    await app.waitFor('LoadingScreen', { gone: true });
    await sleep(3000);
    const play = await idleCpu(d, o.idleSecs);
    await d.eval('colorbook.resetFrameTimes()');
    const paint = await zigzag(d, app, paper, o.moves);
    const steps = await d.eval('colorbook.frameTimes()');
    const stepMean = steps.length ? (steps.reduce((a, b) => a + b, 0) / steps.length).toFixed(2) : 'n/a';
    // The blank page redrawing at the rates the title and the selection screen drew.
    const ticking = [await tickingCpu(d, blank, title.fps, o.idleSecs), await tickingCpu(d, blank, selection.fps, o.idleSecs)];

    console.log(`${label} (${d.touchInput}), median (range, n):`);
    console.log(`  first title frame: fresh ${med(fresh, ' ms')}, cached ${med(cached, ' ms')}; blank page's first frame ${med(blankFirst, ' ms')}`);
    console.log(`  idle CPU of the browser and its X server, % of one core: title ${title.text}, selection ${selection.text}, ` +
      `play ${play.text}; blank page ${blankIdle.text.replace(/ at .*/, '')}, redrawing a square at the title's rate ${ticking[0]}, ` +
      `at the selection's ${ticking[1]}`);
    console.log(`  painting: frame interval ${med(paint, ' ms')}, engine step mean ${stepMean} ms, median ${med(steps, ' ms', 2)}; ` +
      `blank page under the same moves ${med(blankPaint, ' ms')}`);
  } finally {
    await d.close();
  }
}

async function main() {
  const o = options();
  const server = await serve(o.build);
  const blank = await serveBlank();
  console.log(`browser build ${o.build}; ${os.cpus().length} cores, load ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}; ` +
    `${o.rounds} start-ups, idle ${o.idleSecs} s, ${o.moves} moves`);
  try {
    for (const engine of o.engines) {
      for (const size of o.sizes) {
        for (const renderer of o.renderers) {
          try {
            await run(o, engine, size, renderer, server, blank);
          } catch (e) {
            console.log(`${engine} ${size} ${renderer}: failed: ${e.message}`);
          }
        }
      }
    }
  } finally {
    await server.close();
    await blank.close();
  }
  console.log(`load at the end ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
}

main().catch((e) => { console.error(e); process.exit(1); });
