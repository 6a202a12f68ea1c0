// Where the browser build's frames go, in headless chromium at a phone's 844 x 390 CSS pixels at
// 3x, each renderer in turn:
//
// - the first drawn title frame (ms from the navigation's start): a fresh profile, and the same
//   page reloaded with the build in the service worker's cache; beside it when the module, the
//   asset bundle and the fonts were in (the page's performance marks and resource timings);
// - the idle title and the idle selection screen (each gently animated): per drawn frame, the
//   milliseconds of each thread that takes part in showing it (a trace of the whole browser: the
//   page's main thread, wall and CPU; its compositor; the display compositor; the GPU process's
//   main thread; the browser's main thread), the page main thread's largest items by self time,
//   and a sampling profile of the main thread split into the module's wasm, its JS glue, the
//   page's script, the browser's built-ins they call (putImageData, GL), GC and the rest
//   ((program): style, paint, commit); the whole browser's CPU from /proc beside it.
//
//   taskset -c N node bench/web/frames_bench.js [--renderers 2d,webgl2] [--rounds 5]
//       [--secs 5] [--reps 3] [--build build-web] [--query '&name=value' (more of the page's address)]
//
// Pin it with taskset: the browser's processes inherit the node process's core.
'use strict';
const os = require('node:os');
const path = require('node:path');
const { Browser } = require('../../tests/web/cdp.js');
const { serve } = require('../../tests/web/server.js');
const { App } = require('../../tests/web/app.js');
const { stats, treeCpuSeconds } = require('./measure.js');
const { recordTrace, analyseTrace, startProfile, stopProfile, GROUPS } = require('./trace.js');

const ROOT = path.resolve(__dirname, '..', '..');

function options() {
  const o = { renderers: '2d,webgl2', rounds: '5', secs: '5', reps: '3', build: path.join(ROOT, 'build-web'), query: '' };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i += 2) {
    const k = a[i].replace(/^--/, '');
    if (!(k in o) || a[i + 1] === undefined) throw new Error(`unknown option ${a[i]}`);
    o[k] = a[i + 1];
  }
  return { renderers: o.renderers.split(','), rounds: Number(o.rounds), secs: Number(o.secs), reps: Number(o.reps), build: path.resolve(o.build), query: o.query };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const med = (v, unit = '', digits = 1) => {
  if (!v.length) return 'n/a';
  const s = stats(v);
  return `${s.median.toFixed(digits)}${unit} (${s.min.toFixed(digits)}-${s.max.toFixed(digits)})`;
};

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.goto(url);
  await page.eval('colorbook.ready', { timeoutMs: 120000 });
  return page;
}

// When the start-up's pieces were in, ms from the navigation's start.
const STARTUP = `(() => {
  const r = {};
  for (const e of performance.getEntriesByType('resource')) {
    const f = e.name.split('?')[0].split('/').pop();
    if (/^colorbook(-late)?\\.(wasm|data|js)$|^colorbook-page\\.js$/.test(f)) r[f] = Math.round(e.responseEnd);
  }
  for (const m of performance.getEntriesByType('mark')) if (m.name.startsWith('cb-')) r[m.name] = Math.round(m.startTime);
  r.first = Math.round(colorbook.firstFrameMs);
  return r;
})()`;

async function firstFrames(o, url) {
  const fresh = [], cached = [], freshParts = [], cachedParts = [];
  for (let i = 0; i < o.rounds; ++i) {
    const browser = await Browser.launch();
    try {
      const page = await openPage(browser, url);
      fresh.push(await page.eval('colorbook.firstFrameMs'));
      freshParts.push(await page.eval(STARTUP));
      await page.eval('colorbook.offline', { timeoutMs: 120000 });
      await sleep(500);
      await page.reload();
      await page.eval('colorbook.ready', { timeoutMs: 120000 });
      cached.push(await page.eval('colorbook.firstFrameMs'));
      cachedParts.push(await page.eval(STARTUP));
    } finally {
      await browser.close();
    }
  }
  // The pieces of the median round.
  const parts = (list, times) => {
    const m = stats(times).median;
    const r = list[times.indexOf(m)] || {};
    return Object.entries(r).sort((a, b) => a[1] - b[1]).map(([k, v]) => `${k} ${v}`).join(', ');
  };
  console.log(`  first title frame: fresh ${med(fresh, ' ms', 0)}, from the service worker's cache ${med(cached, ' ms', 0)}`);
  console.log(`    fresh, median round (ms from navigation): ${parts(freshParts, fresh)}`);
  console.log(`    cached, median round: ${parts(cachedParts, cached)}`);
}

// One idle screen: `reps` traced windows and `reps` profiled windows of `secs` seconds each.
async function idleScreen(o, browser, page, label) {
  const perFrame = {};
  for (const [g] of GROUPS) perFrame[g] = { wall: [], cpu: [] };
  const drawnRate = [], cpu = [], topSelf = new Map();
  for (let i = 0; i < o.reps; ++i) {
    const d0 = await page.eval('colorbook.framesDrawn'), c0 = treeCpuSeconds(browser.proc.pid), t0 = Date.now();
    const events = await recordTrace(browser, o.secs * 1000);
    const wall = (Date.now() - t0) / 1000;
    const drawn = (await page.eval('colorbook.framesDrawn')) - d0;
    cpu.push(100 * (treeCpuSeconds(browser.proc.pid) - c0) / wall);
    drawnRate.push(drawn / wall);
    const { groups, mainSelf } = analyseTrace(events);
    for (const [g] of GROUPS) {
      perFrame[g].wall.push(groups[g].wallMs / Math.max(1, drawn));
      perFrame[g].cpu.push(groups[g].cpuMs / Math.max(1, drawn));
    }
    for (const { name, ms } of mainSelf) topSelf.set(name, (topSelf.get(name) || 0) + ms / Math.max(1, drawn) / o.reps);
  }
  const kinds = new Map(), builtins = new Map();
  for (let i = 0; i < o.reps; ++i) {
    const d0 = await page.eval('colorbook.framesDrawn');
    await startProfile(page);
    await sleep(o.secs * 1000);
    const p = await stopProfile(page);
    const drawn = Math.max(1, (await page.eval('colorbook.framesDrawn')) - d0);
    for (const [k, ms] of Object.entries(p.kinds)) kinds.set(k, (kinds.get(k) || 0) + ms / drawn / o.reps);
    for (const { name, ms } of p.top) builtins.set(name, (builtins.get(name) || 0) + ms / drawn / o.reps);
  }
  console.log(`  ${label} idle, ${o.reps} x ${o.secs} s traced: ${med(drawnRate, ' drawn frames/s')}; whole browser CPU ${med(cpu, '%')} of one core`);
  console.log(`    per drawn frame, ms (median, range): ` + GROUPS.map(([g]) =>
    `${g} ${med(perFrame[g].wall, '', 2)}` + (g === 'page main' ? ` wall, ${med(perFrame[g].cpu, '', 2)} CPU` : '')).join('; '));
  const top = [...topSelf].sort((a, b) => b[1] - a[1]).slice(0, 10).map(([n, ms]) => `${n} ${ms.toFixed(2)}`).join(', ');
  console.log(`    page main thread's largest items, self ms per drawn frame: ${top}`);
  const order = ['wasm', 'glue', 'page script', 'built-in', 'gc', 'program', 'other script'];
  console.log(`    main thread sampled, ms per drawn frame: ` + order.filter((k) => kinds.has(k)).map((k) => `${k} ${kinds.get(k).toFixed(2)}`).join(', '));
  console.log(`    largest built-ins and glue functions: ` + [...builtins].sort((a, b) => b[1] - a[1]).slice(0, 6).map(([n, ms]) => `${n} ${ms.toFixed(2)}`).join(', '));
}

async function run(o, server, renderer) {
  const url = `${server.url}?lang=en&ads=off&renderer=${renderer}${o.query}`;
  console.log(`${renderer}:`);
  if (o.rounds > 0) await firstFrames(o, url);
  if (o.reps <= 0) return;
  const browser = await Browser.launch();
  try {
    const page = await openPage(browser, url);
    const got = await page.eval('colorbook.renderer.name');
    if (got !== renderer) { console.log(`  draws with ${got}, not ${renderer}: skipped`); return; }
    const app = new App(page);
    await app.waitFor('StartButton');
    await app.frames(240);  // the entrance is over
    await sleep(3000);      // and the greeting has shown
    await idleScreen(o, browser, page, 'title');
    await app.tap('StartButton');
    await app.waitFor('Slot0');
    await sleep(3000);      // the cards have popped in
    await idleScreen(o, browser, page, 'selection');
  } finally {
    await browser.close();
  }
}

async function main() {
  const o = options();
  const server = await serve(o.build);
  const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');
  console.log(`browser build ${o.build}; headless chromium at 844 x 390 @3x; ${os.cpus().length} cores, load ${load()}`);
  try {
    for (const r of o.renderers) await run(o, server, r);
  } finally {
    await server.close();
  }
  console.log(`load at the end ${load()}`);
}

main().catch((e) => { console.error(e); process.exit(1); });
