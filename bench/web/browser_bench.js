// The browser build in headless chromium on this machine, at a phone's size (844 x 390 at 3x) with
// touch: time from navigation to the first drawn title frame (a fresh profile each time, and again
// with the build in the service worker's cache), the frame interval and the page's main-thread
// time per frame while a finger paints, and what the title and the selection screen cost while they
// sit idle (each gently animated): the CPU of the whole browser (all its processes: on a machine
// without a GPU, chromium composites in software, which is most of it), the page's main thread
// (busy share and milliseconds per drawn frame), engine steps and drawn frames per second.
// Also the download: every file of the build compressed as a web server would send it.
//
//   node bench/web/browser_bench.js [build-web] [rounds] [idle-reps] [idle-secs]
// (chromium from PATH or CB_CHROMIUM; the build is served from 127.0.0.1 by the script itself;
// rounds 0 leaves the start-up timing out. Pin it with taskset: the browser's processes inherit
// the node process's cores.)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { Browser } = require('../../tests/web/cdp.js');
const { serve } = require('../../tests/web/server.js');
const { App } = require('../../tests/web/app.js');
const { stats, fmt, treeCpuSeconds } = require('./measure.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB = path.resolve(process.argv[2] || path.join(ROOT, 'build-web'));
const ROUNDS = Number(process.argv[3] ?? 5);
const IDLE_REPS = Number(process.argv[4] || 5);
const IDLE_SECS = Number(process.argv[5] || 6);

async function metrics(page) {
  const { metrics: m } = await page.send('Performance.getMetrics');
  return Object.fromEntries(m.map((x) => [x.name, x.value]));
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.send('Performance.enable', {});
  await page.goto(url);
  await page.eval('colorbook.ready');
  return page;
}

async function main() {
  const server = await serve(WEB);
  const url = server.url + '?lang=en&ads=off';
  console.log(`browser build: ${WEB}`);

  // 1. Navigation to the first drawn title frame.
  const cold = [], warm = [];
  if (ROUNDS > 0) {
    for (let i = 0; i < ROUNDS; ++i) {
      const browser = await Browser.launch();
      const page = await openPage(browser, url);
      cold.push(await page.eval('colorbook.firstFrameMs'));
      await page.eval('colorbook.offline');
      await page.reload();
      await page.eval('colorbook.ready');
      warm.push(await page.eval('colorbook.firstFrameMs'));
      await browser.close();
    }
    console.log(`first title frame, fresh profile:           ${fmt(stats(cold))}`);
    console.log(`first title frame, build in the SW's cache:  ${fmt(stats(warm))}`);
  }

  const browser = await Browser.launch();
  const page = await openPage(browser, url);
  const app = new App(page);

  // 2. The title, then the selection screen, sitting idle: the browser's CPU (all its processes)
  // and the page's own work, IDLE_REPS windows of IDLE_SECS seconds each.
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  async function idle(label) {
    const rows = { cpu: [], busy: [], steps: [], drawn: [], perDrawn: [], step: [] };
    for (let i = 0; i < IDLE_REPS; ++i) {
      await page.eval('colorbook.resetFrameTimes()');
      const cpu0 = treeCpuSeconds(browser.proc.pid), m0 = await metrics(page), s0 = await page.eval('colorbook.steps'),
        d0 = await page.eval('colorbook.framesDrawn'), t0 = Date.now();
      await sleep(IDLE_SECS * 1000);
      const cpu1 = treeCpuSeconds(browser.proc.pid), m1 = await metrics(page), s1 = await page.eval('colorbook.steps'),
        d1 = await page.eval('colorbook.framesDrawn'), wall = (Date.now() - t0) / 1000;
      const times = await page.eval('colorbook.frameTimes()');
      rows.cpu.push(100 * (cpu1 - cpu0) / wall);
      rows.busy.push(100 * (m1.TaskDuration - m0.TaskDuration) / wall);
      rows.steps.push((s1 - s0) / wall);
      rows.drawn.push((d1 - d0) / wall);
      rows.perDrawn.push(d1 > d0 ? (m1.TaskDuration - m0.TaskDuration) * 1000 / (d1 - d0) : 0);
      if (times.length) rows.step.push(stats(times).median);
    }
    const f = (v, unit) => { const s = stats(v); return `${s.median.toFixed(1)}${unit} (${s.min.toFixed(1)}-${s.max.toFixed(1)})`; };
    const f2 = (v, unit) => { const s = stats(v); return `${s.median.toFixed(2)}${unit} (${s.min.toFixed(2)}-${s.max.toFixed(2)})`; };
    console.log(`${label} idle, ${IDLE_REPS} x ${IDLE_SECS} s, median (range): browser CPU ${f(rows.cpu, '%')} of one core; ` +
      `page main thread busy ${f(rows.busy, '%')}, ${f2(rows.perDrawn, ' ms')} per drawn frame` +
      (rows.step.length ? `, engine step ${f2(rows.step, ' ms')}` : '') +
      `; ${f(rows.steps, '')} engine steps/s, ${f(rows.drawn, '')} drawn frames/s`);
  }
  await app.frames(240);  // the entrance is over
  await sleep(3000);      // and the greeting has shown
  await idle('title');
  await app.tap('StartButton');
  await app.waitFor('Slot0');
  await sleep(3000);      // the cards have popped in
  await idle('selection');

  // 3. A finger painting on sketch 1.
  await app.tap('Slot0');
  // The detail view pops in with its buttons: tap Play once it has settled, as a person would.
  await app.frames(30);
  await app.tap('DetailPlay');
  const paper = await app.waitFor('Paper');
  await app.waitFor('LoadingScreen', { gone: true });
  await app.frames(30);
  await page.eval(`(() => { window.__frames = []; const f = (t) => { window.__frames.push(t); if (window.__frames.length < 100000) requestAnimationFrame(f); }; requestAnimationFrame(f); })()`);
  const p0 = await metrics(page), st0 = await page.eval('colorbook.steps'), dr0 = await page.eval('colorbook.framesDrawn');
  const c0 = treeCpuSeconds(browser.proc.pid), w0 = Date.now();
  const from = [paper.x + paper.width * 0.1, paper.y + paper.height * 0.2];
  await page.touch('touchStart', [from]);
  const moves = 240;
  for (let i = 1; i <= moves; ++i) {
    const t = i / moves;
    // A zigzag over the whole paper, one move a frame.
    const x = paper.x + paper.width * (0.1 + 0.8 * t), y = paper.y + paper.height * (0.2 + 0.6 * Math.abs(Math.sin(t * 12)));
    await page.touch('touchMove', [[x, y]]);
    await app.frames(1);
  }
  await page.touch('touchEnd', []);
  const p1 = await metrics(page), st1 = await page.eval('colorbook.steps'), dr1 = await page.eval('colorbook.framesDrawn');
  const c1 = treeCpuSeconds(browser.proc.pid), w1 = Date.now();
  const frames = await page.eval('window.__frames.splice(0)');
  const intervals = frames.slice(1).map((t, i) => t - frames[i]).slice(5);
  const steps = st1 - st0;
  console.log(`painting (${moves} moves): frame interval ${fmt(stats(intervals))}`);
  console.log(`painting: page main thread ${((p1.TaskDuration - p0.TaskDuration) * 1000 / steps).toFixed(2)} ms per engine step ` +
    `(script ${((p1.ScriptDuration - p0.ScriptDuration) * 1000 / steps).toFixed(2)} ms), ${steps} steps, ${dr1 - dr0} drawn, ` +
    `browser CPU ${(100 * (c1 - c0) / ((w1 - w0) / 1000)).toFixed(0)}% of one core`);

  // The same browser on an empty page, for the frame rate headless chromium gives at all.
  const blank = await browser.newPage();
  await blank.emulatePhone();
  const empty = await blank.eval(`new Promise((res) => { const t = []; const f = (x) => { t.push(x); if (t.length < 121) requestAnimationFrame(f); else res(t); }; requestAnimationFrame(f); })`);
  console.log(`empty page, same browser: frame interval ${fmt(stats(empty.slice(1).map((t, i) => t - empty[i])))}`);
  await browser.close();
  await server.close();

  // 4. The download, as a server would send it.
  const files = ['index.html', 'colorbook-page.js', 'colorbook.js', 'colorbook.wasm', 'colorbook.data', 'sw.js',
    'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png'];
  let raw = 0, gz = 0, br = 0;
  console.log('download (bytes): file, raw, gzip -9, brotli q11');
  for (const f of files) {
    const b = fs.readFileSync(path.join(WEB, f));
    const g = zlib.gzipSync(b, { level: 9 }).length;
    const r = zlib.brotliCompressSync(b, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length } }).length;
    raw += b.length; gz += g; br += r;
    console.log(`  ${f.padEnd(28)} ${String(b.length).padStart(10)} ${String(g).padStart(10)} ${String(r).padStart(10)}`);
  }
  console.log(`  ${'total'.padEnd(28)} ${String(raw).padStart(10)} ${String(gz).padStart(10)} ${String(br).padStart(10)}`);
}

main().catch((e) => { console.error(e); process.exit(1); });
