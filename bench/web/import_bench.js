// A 12-megapixel photo of a colouring page imported in the browser build, as a person waits for it:
// from the moment the file picker hands the file over to the moment the picture is on the play
// screen ready to colour (the page reads, checks and decodes it and hands its luminance over; the
// app imports it one step a frame under its progress bar, stores it, and loads it). The photo is
// the native import benchmark's own (build/bench/import_bench --write-photo), so the native figure
// beside it (BM_ImportJobToStored12MP, file to stored sketch) is for the same bytes.
//
//   node bench/web/import_bench.js [build-web] [rounds] [core|all]   (defaults: build-web, 9, 3)
// (chromium from PATH or CB_CHROMIUM, every process of it pinned to the one core; the native
// build in build/ for the photo)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Browser } = require('../../tests/web/cdp.js');
const { serve } = require('../../tests/web/server.js');
const { App } = require('../../tests/web/app.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB = path.resolve(process.argv[2] || path.join(ROOT, 'build-web'));
const ROUNDS = Number(process.argv[3] || 9);
// "all": not pinned (for comparison: a phone's GPU and compositor run beside the page).
const CORE = process.argv[4] === 'all' ? undefined : Number(process.argv[4] || 3);

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  return { median: v[Math.floor(v.length / 2)], min: v[0], max: v[v.length - 1], n: v.length };
}
const fmt = (s) => `median ${s.median.toFixed(0)} ms, range ${s.min.toFixed(0)}..${s.max.toFixed(0)} (n=${s.n})`;

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'colorbook-import-bench-'));
  const photo = path.join(dir, 'photo.jpg');
  execFileSync(path.join(ROOT, 'build', 'bench', 'import_bench'), ['--write-photo', photo]);
  const server = await serve(WEB);
  const browser = await Browser.launch({ core: CORE });
  try {
    const page = await browser.newPage();
    await page.emulatePhone();
    await page.goto(server.url + '?lang=en&ads=off');
    await page.eval('colorbook.ready');
    const app = new App(page);
    await app.waitFor('StartButton');
    await app.frames(60);
    await page.send('Page.setInterceptFileChooserDialog', { enabled: true });
    console.log(`photo: ${fs.statSync(photo).size} bytes, 4323 x 2793; chromium ${CORE === undefined ? 'not pinned' : 'pinned to core ' + CORE}; ${ROUNDS} rounds after one to warm up`);

    const rows = [];
    for (let i = 0; i <= ROUNDS; ++i) {
      // Watches, frame by frame, for the import's progress bar, then the loading screen, and
      // resolves on the first frame the play screen shows with both gone.
      const watch = page.eval(`new Promise((resolve) => {
        const seen = { progress: false, loading: false, progressGone: 0 };
        const f = () => {
          const progress = !!colorbook.find('ImportProgress'), loading = !!colorbook.find('LoadingScreen');
          if (progress) seen.progress = true;
          if (seen.progress && !progress && !seen.progressGone) seen.progressGone = performance.now();
          if (loading) seen.loading = true;
          if (seen.loading && !loading && !progress && colorbook.find('Paper')) return resolve({ ...seen, ready: performance.now() });
          requestAnimationFrame(f);
        };
        requestAnimationFrame(f);
      })`, { timeoutMs: 120000 });
      const chooser = page.waitFor('Page.fileChooserOpened');
      await page.eval('colorbook.resetFrameTimes()');
      await page.eval('colorbook.choosePicture()');
      const { backendNodeId } = await chooser;
      const record = page.eval('colorbook.nextPicture()', { timeoutMs: 120000 });
      await page.setFiles(backendNodeId, [photo]);
      const r = await record;
      if (r.outcome !== 'delivered') throw new Error(`the photo was refused: ${JSON.stringify(r)}`);
      const w = await watch;
      // The main thread's time in the app's frames meanwhile (the import's steps, the loader).
      const frames = await page.eval('colorbook.frameTimes()');
      if (i === 0) continue;
      rows.push({
        total: w.ready - r.chosenAt, page: r.totalMs, read: r.readMs, decode: r.decodeMs,
        job: w.progressGone - (r.chosenAt + r.totalMs), load: w.ready - w.progressGone, size: `${r.width} x ${r.height}`,
        appBusy: frames.reduce((a, b) => a + b, 0), longest: Math.max(...frames), frames: frames.length,
      });
      await app.frames(10);
    }
    console.log(`picked to ready on the play screen:        ${fmt(stats(rows.map((r) => r.total)))}`);
    console.log(`  the page: read, check, decode, grey:      ${fmt(stats(rows.map((r) => r.page)))}` +
      ` (decode and grey alone ${fmt(stats(rows.map((r) => r.decode)))}; handed over at ${rows[0].size})`);
    console.log(`  the app's import job (bar shown to gone): ${fmt(stats(rows.map((r) => r.job)))}`);
    console.log(`  the loading screen to the play screen:    ${fmt(stats(rows.map((r) => r.load)))}`);
    console.log(`  the app's frames meanwhile, main thread:  ${fmt(stats(rows.map((r) => r.appBusy)))} in all, ` +
      `longest frame ${fmt(stats(rows.map((r) => r.longest)))}, ${stats(rows.map((r) => r.frames)).median} frames`);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
