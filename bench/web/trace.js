// Where a chromium page's frames go: a trace of the whole browser (every process and thread, CDP
// Tracing) and a sampling profile of the page's main thread (CDP Profiler), each over a window of
// time, summed per thread and per kind of work.
//
// Threads by their trace names: the page's main thread (CrRendererMain), its compositor
// (Compositor, and the raster workers CompositorTileWorker*), the display compositor (VizCompositor
// Thread), the GPU process's main thread (CrGpuMain: SwiftShader's GL, the canvas's copies) and
// the browser's (CrBrowserMain). A thread's time is the union of its top-level tasks: wall time
// (how long the thread was taken) and CPU time (thread time; less where it waited, as on another
// process's read-back).
'use strict';

const CATEGORIES = [
  'toplevel', 'benchmark', 'blink', 'cc', 'gpu', 'viz', 'v8', 'v8.execute', 'devtools.timeline',
  'disabled-by-default-devtools.timeline', 'renderer.scheduler', 'blink.user_timing',
];

// Records a trace of the whole browser for `ms` milliseconds; resolves with its events.
async function recordTrace(browser, ms) {
  const events = [];
  const off = browser.on('', (method, p) => { if (method === 'Tracing.dataCollected') events.push(...p.value); });
  const done = new Promise((resolve) => {
    const stop = browser.on('', (method) => { if (method === 'Tracing.tracingComplete') { stop(); resolve(); } });
  });
  await browser.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: { recordMode: 'recordAsMuchAsPossible', includedCategories: CATEGORIES, enableSampling: false },
  });
  await new Promise((r) => setTimeout(r, ms));
  await browser.send('Tracing.end');
  await done;
  off();
  return events;
}

// The thread groups reported, by the trace's thread names.
const GROUPS = [
  ['page main', (t) => t === 'CrRendererMain'],
  ['page compositor', (t) => t === 'Compositor' || /^CompositorTileWorker/.test(t)],
  ['viz compositor', (t) => t === 'VizCompositorThread'],
  ['GPU main', (t) => t === 'CrGpuMain'],
  ['browser main', (t) => t === 'CrBrowserMain'],
];

// Union length of [start, end) intervals.
function unionLength(intervals) {
  intervals.sort((a, b) => a[0] - b[0]);
  let total = 0, s = -Infinity, e = -Infinity;
  for (const [a, b] of intervals) {
    if (a > e) { total += e - s > 0 ? e - s : 0; s = a; e = b; } else if (b > e) e = b;
  }
  if (e > s) total += e - s;
  return total;
}

// Per thread group: wall and CPU milliseconds of its top-level tasks in the trace; "page main" and
// "page compositor" are the app's renderer's (the renderer whose main thread ran the most). Also
// the page main thread's self time per event name (events nest by time on one thread).
function analyseTrace(events) {
  const names = new Map();  // "pid:tid" -> thread name
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
  const perThread = new Map();  // key -> { wall: [[s, e]], cpu }
  const mainEvents = new Map();  // key -> complete events on renderer main threads
  for (const e of events) {
    if (e.ph !== 'X' || e.dur === undefined) continue;
    const key = `${e.pid}:${e.tid}`;
    const name = names.get(key) || '';
    if (name === 'CrRendererMain') {
      if (!mainEvents.has(key)) mainEvents.set(key, []);
      mainEvents.get(key).push(e);
    }
    if (!String(e.cat).split(',').includes('toplevel')) continue;
    if (!perThread.has(key)) perThread.set(key, { name, wall: [], cpu: 0 });
    const t = perThread.get(key);
    t.wall.push([e.ts, e.ts + e.dur]);
    t.cpu += e.tdur || 0;
  }
  // The app's renderer: the renderer main thread that ran the most.
  let pageKey = null, most = -1;
  for (const [key, t] of perThread) {
    if (t.name !== 'CrRendererMain') continue;
    const w = unionLength([...t.wall]);
    if (w > most) { most = w; pageKey = key; }
  }
  const pagePid = pageKey ? pageKey.split(':')[0] : null;
  const groups = {};
  for (const [label] of GROUPS) groups[label] = { wallMs: 0, cpuMs: 0 };
  for (const [key, t] of perThread) {
    const g = GROUPS.find(([, test]) => test(t.name));
    if (!g) continue;
    if (g[0].startsWith('page') && key.split(':')[0] !== pagePid) continue;
    groups[g[0]].wallMs += unionLength(t.wall) / 1000;
    groups[g[0]].cpuMs += t.cpu / 1000;
  }
  // Self time per event name on the page's main thread (events nest by time on one thread).
  const list = (mainEvents.get(pageKey) || []).slice().sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const all = [];
  {
    const st = [];  // the events open at this point, outermost first
    for (const e of list) {
      while (st.length && st[st.length - 1].end <= e.ts) all.push(st.pop());
      const f = { name: e.name, end: e.ts + e.dur, dur: e.dur, child: 0 };
      if (st.length) st[st.length - 1].child += e.dur;
      st.push(f);
    }
    all.push(...st);
  }
  const self = new Map();
  for (const f of all) self.set(f.name, (self.get(f.name) || 0) + Math.max(0, f.dur - f.child));
  const mainSelf = [...self].map(([name, us]) => ({ name, ms: us / 1000 })).sort((a, b) => b.ms - a.ms);
  return { groups, mainSelf };
}

// Starts sampling the page's main thread (every `intervalUs`).
async function startProfile(page, intervalUs = 200) {
  await page.send('Profiler.enable');
  await page.send('Profiler.setSamplingInterval', { interval: intervalUs });
  await page.send('Profiler.start');
}

// Stops it; the main thread's sampled milliseconds by kind: wasm (the module's own code), the
// module's JS glue (colorbook.js), the page's script (colorbook-page.js), the browser's built-ins
// called from them (putImageData, GL calls: no script URL), garbage collection, and (program) (the
// browser's own work outside script: style, paint, compositing hand-off). Also the ten built-ins
// and glue functions that took the most.
async function stopProfile(page) {
  const { profile } = await page.send('Profiler.stop');
  await page.send('Profiler.disable');
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const hits = new Map();
  profile.samples.forEach((id, i) => hits.set(id, (hits.get(id) || 0) + (profile.timeDeltas[i] || 0)));
  const kinds = {};
  const functions = new Map();
  for (const [id, us] of hits) {
    const n = byId.get(id);
    const f = n.callFrame;
    const url = f.url || '';
    let kind;
    if (f.functionName === '(idle)') kind = 'idle';
    else if (f.functionName === '(program)') kind = 'program';
    else if (f.functionName === '(garbage collector)') kind = 'gc';
    else if (url.startsWith('wasm://') || url.endsWith('.wasm') || /^\$/.test(f.functionName)) kind = 'wasm';
    else if (url.endsWith('colorbook.js')) kind = 'glue';
    else if (url.endsWith('colorbook-page.js')) kind = 'page script';
    else if (!url) kind = 'built-in';
    else kind = 'other script';
    kinds[kind] = (kinds[kind] || 0) + us / 1000;
    if (kind === 'built-in' || kind === 'glue') {
      const k = `${f.functionName || '(anonymous)'} [${kind}]`;
      functions.set(k, (functions.get(k) || 0) + us / 1000);
    }
  }
  const top = [...functions].sort((a, b) => b[1] - a[1]).slice(0, 10).map(([name, ms]) => ({ name, ms }));
  // Inclusive time of each wasm function (each sample counted once per function on its stack):
  // with the module's names (a build linked with --profiling-funcs) it says which part of a
  // frame the time is in; without, the functions are numbered.
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const inclusive = new Map();
  for (const [id, us] of hits) {
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const f = byId.get(at).callFrame;
      const url = f.url || '';
      if (!(url.startsWith('wasm://') || url.endsWith('.wasm'))) continue;
      if (seen.has(f.functionName)) continue;
      seen.add(f.functionName);
      inclusive.set(f.functionName, (inclusive.get(f.functionName) || 0) + us / 1000);
    }
  }
  const wasm = [...inclusive].sort((a, b) => b[1] - a[1]).map(([name, ms]) => ({ name, ms }));
  return { kinds, top, wasm };
}

module.exports = { recordTrace, analyseTrace, startProfile, stopProfile, GROUPS };
