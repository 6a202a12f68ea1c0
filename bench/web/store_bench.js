// What the browser's store costs and how soon it keeps a step, in headless chromium pinned to one
// core (the browser and every process it starts), at 1920 x 1080:
//
// 1. A step's end to durable: a short crayon stroke on sketch 1, the finger lifted (the page's
//    clock at the touchend), to the complete event of the IndexedDB transaction that carried
//    Sketch000.df ('strict' durability). Measured for the stroke left to rest (the app's own save
//    while colouring) and for home tapped straight after the stroke; beside each, the transaction
//    alone (issued to complete) and the bytes it carried.
// 2. Frames during a 10 s scripted drag (one touch move every 16 ms, a zigzag over the paper),
//    the app's saving while colouring on and off (?autosave=off), alternating runs: the engine's
//    step (main-thread ms per frame, colorbook.frameTimes) and the interval between animation
//    frames, median, p99 and longest; and how many transactions IndexedDB kept meanwhile.
//
//   taskset -c 4 node bench/web/store_bench.js [build-web] [rounds] [drag-runs] [core]
//   (defaults: build-web, 15, 3, 4; chromium from PATH or CB_CHROMIUM)
'use strict';
const path = require('node:path');
const { Browser } = require('../../tests/web/cdp.js');
const { serve } = require('../../tests/web/server.js');
const { App, Sketch } = require('../../tests/web/app.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB = path.resolve(process.argv[2] || path.join(ROOT, 'build-web'));
const ROUNDS = Number(process.argv[3] || 15);
const DRAG_RUNS = Number(process.argv[4] || 3);
const CORE = process.argv[5] === 'all' ? undefined : Number(process.argv[5] ?? 4);
const ASSETS = path.resolve(process.env.CB_ASSETS || path.join(ROOT, 'build', 'assets'));
const FILE = '/colorbook/SaveData/Sketch000.df';
const METRICS = { width: 1920, height: 1080, deviceScaleFactor: 1, mobile: false };

function summary(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (p) => v[Math.min(v.length - 1, Math.ceil(p * v.length) - 1)];
  return { n: v.length, median: at(0.5), p99: at(0.99), min: v[0], max: v[v.length - 1] };
}
const ms = (x) => (x === undefined ? '-' : x.toFixed(1));
const line = (s) => `median ${ms(s.median)} ms, range ${ms(s.min)}..${ms(s.max)} (n=${s.n})`;
const frames = (s) => `median ${ms(s.median)}, p99 ${ms(s.p99)}, longest ${ms(s.max)} ms (n=${s.n})`;
const sleep = (t) => new Promise((r) => setTimeout(r, t));

async function open(browser, url) {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride', METRICS);
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.goto(url);
  const app = new App(page);
  await page.eval('colorbook.ready');
  await app.waitFor('Paper');
  await app.waitFor('LoadingScreen', { gone: true });
  await app.frames(30);
  await app.chooseTool(1);
  // The page's clock at every lifted finger.
  await page.eval(`addEventListener('touchend', () => { window.__lifted = performance.now(); }, { capture: true })`);
  return app;
}

// The next kept transaction that carried the colouring after the finger lifted, or null when
// none comes within `waitMs`.
function keptAfterLift(app, waitMs) {
  return app.page.eval(`(async () => {
    const lifted = window.__lifted;
    const want = (r) => r && r.issuedAt >= lifted && r.paths.includes(${JSON.stringify(FILE)});
    const late = new Promise((r) => setTimeout(() => r(null), ${waitMs}));
    let r = colorbook.storage.lastStored;
    while (!want(r)) { r = await Promise.race([colorbook.storage.nextStored(), late]); if (!r) return null; }
    return { toDurable: r.doneAt - lifted, transaction: r.doneAt - r.issuedAt, bytes: r.bytes };
  })()`, { timeoutMs: waitMs + 30000 });
}

async function durability(browser, url, points) {
  const app = await open(browser, url);
  const paper = await app.find('Paper');
  const rest = [], home = [];
  let restless = 0;
  for (let i = 0; i < ROUNDS; ++i) {
    const [x, y] = points[i % points.length];
    // Left to rest.
    await app.stroke(App.onPaper(paper, [x - 12, y]), App.onPaper(paper, [x + 12, y]), 8);
    const r = await keptAfterLift(app, 10000);
    if (r) rest.push(r); else restless++;
    // Home straight after the stroke, then back to the paper.
    await app.stroke(App.onPaper(paper, [x - 12, y + 14]), App.onPaper(paper, [x + 12, y + 14]), 8);
    await app.tap('PlayHome');
    const h = await keptAfterLift(app, 10000);
    if (h) home.push(h);
    await app.waitFor('DetailPlay');
    await app.frames(30);
    await app.tap('DetailPlay');
    await app.waitFor('Paper');
    await app.waitFor('LoadingScreen', { gone: true });
    await app.frames(20);
  }
  await app.page.send('Page.close').catch(() => {});
  const report = (label, rows) => {
    if (!rows.length) return console.log(`${label}: no write kept within 10 s`);
    console.log(`${label}: lift to durable ${line(summary(rows.map((r) => r.toDurable)))}; ` +
      `the transaction alone ${line(summary(rows.map((r) => r.transaction)))}; ` +
      `${Math.round(summary(rows.map((r) => r.bytes)).median / 1024)} KiB median`);
  };
  report('stroke, then rest', rest);
  if (restless) console.log(`  (${restless} of ${ROUNDS} strokes left to rest were not stored within 10 s)`);
  report('stroke, then home', home);
}

async function drag(browser, url) {
  const app = await open(browser, url);
  const { page } = app;
  const paper = await app.find('Paper');
  await page.eval(`(() => { window.__raf = []; const f = (t) => { window.__raf.push(t); requestAnimationFrame(f); }; requestAnimationFrame(f); })()`);
  await page.eval('colorbook.resetFrameTimes()');
  const kept0 = await page.eval('colorbook.storage.flushes');
  await page.eval('window.__raf.length = 0');
  const at = (t) => [paper.x + paper.width * (0.1 + 0.8 * ((t / 10000) % 1)),
    paper.y + paper.height * (0.2 + 0.6 * Math.abs(Math.sin(t / 700)))];
  const t0 = Date.now();
  await page.touch('touchStart', [at(0)]);
  for (let next = 16; Date.now() - t0 < 10000; next += 16) {
    await page.touch('touchMove', [at(Date.now() - t0)]);
    const wait = t0 + next - Date.now();
    if (wait > 0) await sleep(wait);
  }
  await page.touch('touchEnd', []);
  const steps = await page.eval('colorbook.frameTimes()');
  const raf = await page.eval('window.__raf.splice(0)');
  const kept = (await page.eval('colorbook.storage.flushes')) - kept0;
  await page.send('Page.close').catch(() => {});
  return { steps, intervals: raf.slice(1).map((t, i) => t - raf[i]), kept };
}

async function main() {
  const server = await serve(WEB);
  const sketch = new Sketch(ASSETS, 1);
  const bg = sketch.regionsBySize[0].id;
  // Places in the background for the short strokes, each stroke on fresh paper.
  const points = [];
  for (let y = 40; y < 1000 && points.length < 64; y += 30) {
    for (let x = 40; x < 1570 && points.length < 64; x += 60) {
      if (sketch.squareInside(bg, x, y, 14) && sketch.squareInside(bg, x, y + 14, 14)) points.push([x, y]);
    }
  }
  console.log(`browser build: ${WEB}; chromium on core ${CORE}, 1920 x 1080`);
  try {
    const browser = await Browser.launch({ core: CORE });
    await durability(browser, server.url + '?lang=en&ads=off&sketch=1', points);
    const runs = { on: [], off: [] };
    for (let i = 0; i < DRAG_RUNS; ++i) {
      for (const mode of ['on', 'off']) {
        const q = mode === 'off' ? '&autosave=off' : '';
        runs[mode].push(await drag(browser, server.url + '?lang=en&ads=off&sketch=1' + q));
      }
    }
    for (const mode of ['on', 'off']) {
      const r = runs[mode];
      console.log(`10 s drag, saving while colouring ${mode} (${DRAG_RUNS} runs): engine step ${frames(summary(r.flatMap((x) => x.steps)))}; ` +
        `frame interval ${frames(summary(r.flatMap((x) => x.intervals)))}; transactions kept during the drag ${r.map((x) => x.kept).join(', ')}`);
      console.log(`  per run, longest step: ${r.map((x) => ms(Math.max(...x.steps))).join(', ')} ms; ` +
        `longest interval: ${r.map((x) => ms(Math.max(...x.intervals))).join(', ')} ms`);
    }
    await browser.close();
  } finally {
    await server.close();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
