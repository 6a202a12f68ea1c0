// Printing in the browser (Chromium, whose DevTools print the page to PDF): the detail view's
// print choice puts the composed picture into the page's print-only <img> and opens the print
// dialog; the page printed as the browser would (Page.printToPDF with the page's own @page size)
// is one landscape page holding that picture alone, fitted inside the margins and centred, and
// none of the app's screen.
//
//   node --test tests/web/print_test.js        (CB_WEB_BUILD: the build, default build-web)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { openBuild, toSelection } = require('./app.js');
const { decodePng } = require('./png.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));
const PAPER_W = 1613, PAPER_H = 1042;

// Counts the page's calls of window.print in place of the dialog: headless Chromium has none to
// show, and its own print job, once started, holds the page so that DevTools cannot print it.
const COUNT_PRINTS = `(() => {
  window.__prints = 0;
  window.print = () => { window.__prints += 1; };
})();`;

// The PDF's page size and count (pdfinfo), and its page drawn at 72 dpi (pdftoppm, one pixel a point).
function renderPdf(pdf) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'colorbook-print-'));
  try {
    const file = path.join(dir, 'page.pdf');
    fs.writeFileSync(file, pdf);
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    execFileSync('pdftoppm', ['-png', '-r', '72', '-singlefile', file, path.join(dir, 'page')]);
    if (process.env.CB_WEB_SHOTS) {
      fs.mkdirSync(process.env.CB_WEB_SHOTS, { recursive: true });
      fs.copyFileSync(path.join(dir, 'page.png'), path.join(process.env.CB_WEB_SHOTS, 'printed-page.png'));
    }
    return { info, page: decodePng(fs.readFileSync(path.join(dir, 'page.png'))) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const white = ([r, g, b]) => r > 245 && g > 245 && b > 245;
const saturation = ([r, g, b]) => Math.max(r, g, b) - Math.min(r, g, b);

test('the print choice prints the picture alone on one landscape page', { timeout: 300000 }, async (t) => {
  const { page, app } = await openBuild(t, WEB_BUILD, '?lang=en&ads=off', { beforeScripts: COUNT_PRINTS });
  await toSelection(app);
  await app.tap('Slot0');
  await app.frames(30);
  await app.tap('DetailPrint');
  await app.waitFor('PrintColouring');
  await app.frames(20);
  const printed = page.eval('colorbook.nextPrint().then((r) => ({ title: r.title, opened: r.opened, detail: r.detail, png: Array.from(r.bytes) }))');
  await app.tap('PrintColouring');
  const record = await printed;
  assert.equal(record.opened, true, record.detail);
  assert.match(record.title, /^MySketch_\d{4}-\d\d-\d\d \d\d_\d\d_\d\d colouring$/);
  assert.equal(await page.eval('window.__prints'), 1, 'the print dialog was asked for once');
  const picture = decodePng(Buffer.from(record.png));
  assert.deepEqual([picture.width, picture.height], [PAPER_W, PAPER_H], 'the composed picture at the paper\'s size');
  // On screen the print picture never shows.
  assert.equal(await page.eval(`getComputedStyle(document.getElementById('print-picture')).display`), 'none');

  // The page as the browser prints it, with its own @page rule (landscape, 10 mm margins).
  const { data } = await page.send('Page.printToPDF', { preferCSSPageSize: true, printBackground: true });
  const { info, page: sheet } = renderPdf(Buffer.from(data, 'base64'));
  assert.match(info, /^Pages:\s+1$/m, info);
  const size = info.match(/^Page size:\s+([\d.]+) x ([\d.]+) pts/m);
  assert.ok(size, info);
  const [pw, ph] = [Number(size[1]), Number(size[2])];
  assert.ok(pw > ph, `a landscape page, not ${pw} x ${ph}`);
  assert.ok((Math.abs(pw - 792) < 1 && Math.abs(ph - 612) < 1) || (Math.abs(pw - 842) < 1 && Math.abs(ph - 595) < 1),
    `Letter or A4 in landscape, not ${pw} x ${ph}`);

  // What is not white paper is the picture's box: inside the margins, centred, the picture's shape.
  let x0 = sheet.width, y0 = sheet.height, x1 = -1, y1 = -1, coloured = 0;
  for (let y = 0; y < sheet.height; ++y) {
    for (let x = 0; x < sheet.width; ++x) {
      const c = sheet.at(x, y);
      if (saturation(c) > 40) ++coloured;
      if (white(c)) continue;
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
  }
  assert.equal(coloured, 0, 'no coloured pixel of the app\'s screen (buttons, frame, background) is on the page');
  const margin = 10 / 25.4 * 72;
  assert.ok(x0 >= margin - 1.5 && y0 >= margin - 1.5 && x1 <= sheet.width - margin + 1.5 && y1 <= sheet.height - margin + 1.5,
    `the picture ${x0},${y0}-${x1},${y1} keeps the margins of ${margin.toFixed(1)} pt`);
  // The line art reaches close to the picture's edges: its box is the fitted picture's within a few points.
  const fit = Math.min((pw - 2 * margin) / PAPER_W, (ph - 2 * margin) / PAPER_H);
  const [fw, fh] = [PAPER_W * fit, PAPER_H * fit];
  const [fx, fy] = [(pw - fw) / 2, (ph - fh) / 2];
  // Where the composed picture has ink, the printed page has it too, at the fitted place.
  let inked = 0, missed = 0;
  for (let y = 2; y < fh - 2; y += 1) {
    for (let x = 2; x < fw - 2; x += 1) {
      const src = picture.at(Math.min(PAPER_W - 1, x / fit), Math.min(PAPER_H - 1, y / fit));
      if (src[0] > 60) continue;  // solid line only
      // A solid line of the picture is dark somewhere within a point of its place on paper.
      ++inked;
      let dark = false;
      for (let dy = -1; dy <= 1 && !dark; ++dy) for (let dx = -1; dx <= 1 && !dark; ++dx) dark = sheet.at(fx + x + dx, fy + y + dy)[0] < 170;
      if (!dark) ++missed;
    }
  }
  assert.ok(inked > 1000, `the line art has ink (${inked})`);
  assert.ok(missed / inked < 0.02, `${missed} of ${inked} inked points are not on the printed page`);
  assert.ok(Math.abs(x0 - fx) < fw * 0.1 && Math.abs(x1 - (fx + fw)) < fw * 0.1, 'centred across');
});
