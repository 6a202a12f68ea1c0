// A picture of one's own in the browser build: chosen with the page's file picker (as a phone's
// "photo or camera" sheet hands it over) or dropped on the page, decoded by the browser, turned by
// its EXIF orientation, imported, coloured, and kept in IndexedDB over a reload; files that are no
// picture, or claim too many pixels, are refused with the import's message and store nothing.
//
//   node --test tests/web/import_test.js        (CB_WEB_BUILD: the build, default build-web)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { Browser } = require('./cdp.js');
const { serve } = require('./server.js');
const { App, Sketch, close, isWhite } = require('./app.js');
const { drawing, withOrientation, onDrawing, toOwnPictures } = require('./pictures.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));
const PAGE = '?lang=en&ads=off';
const STORE = '/colorbook/SaveData/';

// A PNG whose header claims 60000 x 60000 (3.6 gigapixels) in a file of a few dozen bytes.
function pngBomb() {
  const b = Buffer.alloc(8 + 25 + 12);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(b, 0);
  b.writeUInt32BE(13, 8);
  b.write('IHDR', 12, 'latin1');
  b.writeUInt32BE(60000, 16);
  b.writeUInt32BE(60000, 20);
  b[24] = 8; b[25] = 6;
  b.writeUInt32BE(0, 37);
  b.write('IEND', 41, 'latin1');
  return b;
}

// A grey 8-bit PNG of the drawing's frame, wall and shelf (as `drawing` draws them, 9 px lines) at
// `w` x `h`, interlaced (Adam7) or not, made here with node's zlib (a canvas writes neither).
function framePng(w, h, interlaced) {
  const sx = w / 1500, sy = h / 970;
  const ink = (x, y) => {
    const X = x / sx, Y = y / sy, near = (v, a) => Math.abs(v - a) <= 4.5;
    const frame = X >= 35.5 && X <= 1464.5 && Y >= 35.5 && Y <= 934.5 &&
      (near(X, 40) || near(X, 1460) || near(Y, 40) || near(Y, 930));
    return frame || (near(X, 520) && Y >= 40 && Y <= 930) || (near(Y, 480) && X >= 520 && X <= 1460);
  };
  const passes = interlaced
    ? [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]]
    : [[0, 0, 1, 1]];
  const rows = [];
  for (const [x0, y0, dx, dy] of passes) {
    const pw = w > x0 ? Math.ceil((w - x0) / dx) : 0, ph = h > y0 ? Math.ceil((h - y0) / dy) : 0;
    if (!pw || !ph) continue;
    for (let j = 0; j < ph; ++j) {
      const row = Buffer.alloc(pw + 1);
      for (let i = 0; i < pw; ++i) row[1 + i] = ink(x0 + i * dx, y0 + j * dy) ? 30 : 250;
      rows.push(row);
    }
  }
  const crcTable = [...Array(256)].map((_, n) => { let c = n; for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1; return c >>> 0; });
  const crc = (b) => { let c = 0xffffffff; for (const v of b) c = crcTable[(c ^ v) & 255] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const chunk = (type, data) => {
    const b = Buffer.alloc(12 + data.length);
    b.writeUInt32BE(data.length, 0);
    b.write(type, 4, 'latin1');
    data.copy(b, 8);
    b.writeUInt32BE(crc(b.subarray(4, 8 + data.length)), 8 + data.length);
    return b;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; ihdr[9] = 0; ihdr[12] = interlaced ? 1 : 0;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows), { level: 1 })), chunk('IEND', Buffer.alloc(0))]);
}

// A JPEG whose frame header claims 60000 x 50000, behind 200 kB of other segments (so a check
// that reads only the file's first bytes misses it), with a scan and an end.
function jpegBomb() {
  const parts = [Buffer.from([0xff, 0xd8])];
  for (let i = 0; i < 4; ++i) {
    const seg = Buffer.alloc(4 + 50000, 0x20);
    seg.writeUInt16BE(0xffe2, 0);
    seg.writeUInt16BE(50000 + 2, 2);
    parts.push(seg);
  }
  const sof = Buffer.from([0xff, 0xc0, 0, 11, 8, 0, 0, 0, 0, 1, 1, 0x11, 0]);
  sof.writeUInt16BE(50000, 5);
  sof.writeUInt16BE(60000, 7);
  parts.push(sof, Buffer.from([0xff, 0xda, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34, 0xff, 0xd9]));
  return Buffer.concat(parts);
}

async function readStored(page, name) {
  const b64 = await page.eval(`(() => {
    const b = FS.readFile(${JSON.stringify(STORE + name)});
    let s = '';
    for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));
    return btoa(s);
  })()`);
  return Buffer.from(b64, 'base64');
}

const storedPictures = (page) => page.eval(`FS.readdir(${JSON.stringify(STORE)}).filter((n) => n.startsWith('Picture')).sort()`);

// The fraction of the reference's pixels in each of its regions that the other map gives one
// region of its own: 1 when both maps divide the paper alike.
function agreement(ref, other) {
  let worst = 1;
  for (const { id, size } of ref.regionsBySize) {
    if (size < 2000) continue;
    const counts = new Map();
    for (let p = 0; p < ref.label.length; ++p) {
      if (ref.label[p] !== id) continue;
      const o = other.label[p];
      if (o >= 0) counts.set(o, (counts.get(o) || 0) + 1);
    }
    const best = Math.max(0, ...counts.values());
    worst = Math.min(worst, best / size);
  }
  return worst;
}

async function toTitle(app) {
  await app.page.eval('colorbook.ready');
  await app.waitFor('StartButton');
  await app.frames(30);
}

// Waits until the imported picture is on the play screen, past its loading screen.
async function opened(app) {
  await app.waitFor('Paper');
  await app.waitFor('LoadingScreen', { gone: true });
  await app.frames(20);
  return app.find('Paper');
}

test('a phone imports its own pictures, colours one, and finds it again after a reload', { timeout: 600000 }, async (t) => {
  const server = await serve(WEB_BUILD);
  const browser = await Browser.launch();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'colorbook-pictures-'));
  t.after(async () => {
    await browser.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  const page = await browser.newPage();
  await page.emulatePhone();
  await page.goto(server.url + PAGE);
  const app = new App(page);
  await toTitle(app);

  const file = (name, bytes) => { const p = path.join(dir, name); fs.writeFileSync(p, bytes); return p; };
  const png = file('house.png', await drawing(page, 'image/png'));
  const jpeg = file('house photo.jpg', await drawing(page, 'image/jpeg'));
  const upright = await drawing(page, 'image/jpeg', { turn: true });
  const turned = file('held upright.jpg', withOrientation(upright, 6));
  // 6750 x 4365, 29.5 megapixels: the browser shrinks it by halves before the last drawing.
  const big = file('big.jpg', await drawing(page, 'image/jpeg', { scale: 4.5 }));
  await page.send('Page.setInterceptFileChooserDialog', { enabled: true });
  const nextPicture = () => page.eval('colorbook.nextPicture().then((r) => r)', { timeoutMs: 120000 });
  // The app asks for a picture; the picker opens, is given the file, and the page's record of
  // what became of it comes back.
  const choose = async (f) => {
    const chooser = page.waitFor('Page.fileChooserOpened');
    assert.equal(await page.eval('colorbook.choosePicture()'), true);
    const { backendNodeId } = await chooser;
    const record = nextPicture();
    await page.setFiles(backendNodeId, [f]);
    return record;
  };

  let reference, paper, where;
  await t.test('a tap on the "add a picture" card opens the picker, and the chosen PNG opens as a sketch to colour', async () => {
    await toOwnPictures(app);  // the card follows the twelve
    const chooser = page.waitFor('Page.fileChooserOpened');
    await app.tap('AddPicture');
    const { backendNodeId } = await chooser;
    assert.equal(await page.eval('colorbook.pictures.buttonOffered'), 0, 'the tap itself opened the picker');
    const record = nextPicture();
    await page.setFiles(backendNodeId, [png]);
    const r = await record;
    assert.equal(r.outcome, 'delivered', JSON.stringify(r));
    // At most twice the paper's size: the drawing is 1500 x 970, so it goes as it is.
    assert.deepEqual([r.width, r.height], [1500, 970]);
    paper = await opened(app);
    assert.deepEqual(await storedPictures(page), ['Picture001.json', 'Picture001a.png', 'Picture001b.png']);
    const record1 = JSON.parse(Buffer.from(await readStored(page, 'Picture001.json')).toString('utf8'));
    assert.equal(record1.strName, 'house');
    reference = Sketch.fromPng(await readStored(page, 'Picture001a.png'), await readStored(page, 'Picture001b.png'));
    // The frame's margin, the left room and the two on the right (and nothing else of size).
    const big = reference.regionsBySize.filter((r) => r.size > 5000);
    assert.equal(big.length, 4, JSON.stringify(reference.regionsBySize.slice(0, 6)));
    const shot = await app.screenshot('imported');
    // The line art shows: the wall a third of the way across is dark on the screen.
    const wall = reference.lineNear(onDrawing([520, 300]));
    assert.ok(wall, 'the wall is in the line art');
    const c = shot.css(...App.onPaper(paper, wall));
    assert.ok(c[0] < 140, `the wall shows dark on the screen: ${c}`);
  });

  await t.test('a bucket fill stays in its region', async () => {
    await app.chooseTool(4);
    // The left room: the region under the middle of the frame's left third.
    const [left, right] = [onDrawing([280, 485]), onDrawing([1000, 260])];
    const leftRegion = reference.regionAt(left);
    const fill = reference.interiorPoint(leftRegion);
    where = { fill, leftRegion, right, outside: [20, 20] };
    await app.tap(App.onPaper(paper, fill));
    await app.frames(10);
    const shot = await app.screenshot('filled');
    const colour = shot.css(...App.onPaper(paper, fill));
    assert.ok(!isWhite(colour), `filled colour ${colour}`);
    where.colour = colour;
    for (const p of [[fill[0] - 150, fill[1] - 200], [fill[0] + 150, fill[1] + 250]]) {
      assert.equal(reference.regionAt(p), leftRegion);
      assert.ok(close(shot.css(...App.onPaper(paper, p)), colour), `fill at ${p}`);
    }
    assert.ok(isWhite(shot.css(...App.onPaper(paper, right))), 'the room beyond the wall stays white');
    assert.ok(isWhite(shot.css(...App.onPaper(paper, where.outside))), 'the margin stays white');
  });

  await t.test('home keeps the colouring in IndexedDB, and after a reload the picture opens with it', async () => {
    await app.tap('PlayHome');
    await app.waitFor('DetailPaper');
    await page.eval('colorbook.storage.idle()');
    assert.equal(await page.eval('colorbook.storage.failures'), 0);
    assert.ok((await storedPictures(page)).includes('Picture001c.png'), 'the colouring is stored');
    // After the reload the selection screen's third page lists it with its colouring.
    await page.reload();
    await toTitle(app);
    await toOwnPictures(app);
    await app.tap('Slot0');
    const detail = await app.waitFor('DetailPaper');
    await app.frames(20);
    const shown = await app.screenshot('detail');
    assert.ok(close(shown.css(...App.onPaper(detail, where.fill)), where.colour, 12), 'the detail view shows the colouring');
    assert.ok(isWhite(shown.css(...App.onPaper(detail, where.right))), 'and only where it was');
    // And the address opens it straight away.
    await page.goto(server.url + PAGE + '&sketch=13');
    await page.eval('colorbook.ready');
    const again = await opened(app);
    const shot = await app.screenshot('reloaded');
    assert.ok(close(shot.css(...App.onPaper(again, where.fill)), where.colour, 12), 'the colouring is back');
    assert.ok(isWhite(shot.css(...App.onPaper(again, where.right))), 'and only there');
    const c = shot.css(...App.onPaper(again, reference.lineNear(where.fill)));
    assert.ok(c[0] < 140, `the line art is back: ${c}`);
  });

  await t.test('a JPEG, one held upright with EXIF orientation 6, and a 29.5 MP one divide the paper as the PNG does', async () => {
    const cases = [
      ['2', jpeg, 'house photo', [1500, 970], [1500, 970]],
      ['3', turned, 'held upright', [970, 1500], [1500, 970]],
      ['4', big, 'big', [6750, 4365], [3223, 2084]],  // twice the size the paper shows it
    ];
    for (const [name, f, stem, source, handed] of cases) {
      const r = await choose(f);
      assert.equal(r.outcome, 'delivered', JSON.stringify(r));
      assert.deepEqual([r.sourceWidth, r.sourceHeight], source);
      assert.deepEqual([r.width, r.height], handed, 'the picture goes to the app the way it is meant to be seen');
      await opened(app);
      const k = `Picture00${name}`;
      const stored = JSON.parse(Buffer.from(await readStored(page, k + '.json')).toString('utf8'));
      assert.equal(stored.strName, stem);
      const map = Sketch.fromPng(await readStored(page, k + 'a.png'), await readStored(page, k + 'b.png'));
      const a = agreement(reference, map);
      assert.ok(a > 0.97, `${stem}: ${a} of each region agrees with the PNG's`);
    }
  });

  await t.test('pictures dropped on the page open the same way, two at once one after the other', async () => {
    const record = nextPicture();
    await page.dropFiles([400, 200], [png]);
    const r = await record;
    assert.equal(r.outcome, 'delivered', JSON.stringify(r));
    await opened(app);
    assert.ok((await storedPictures(page)).includes('Picture005.json'));
    const both = page.eval(`new Promise((resolve) => {
      const seen = [];
      const next = () => colorbook.nextPicture().then((r) => { seen.push(r.name + ' ' + r.outcome); if (seen.length < 2) next(); else resolve(seen); });
      next();
    })`, { timeoutMs: 120000 });
    await page.dropFiles([400, 200], [jpeg, png]);
    assert.deepEqual(await both, ['house photo.jpg delivered', 'house.png delivered']);
    // Both are stored, in the order they were dropped.
    for (let i = 0; i < 600 && !(await storedPictures(page)).includes('Picture007.json'); ++i) await app.frames(2);
    await opened(app);
    const names = [];
    for (const k of ['006', '007']) names.push(JSON.parse(Buffer.from(await readStored(page, `Picture${k}.json`)).toString('utf8')).strName);
    assert.deepEqual(names, ['house photo', 'house']);
  });

  await t.test('a file that is no picture, and header bombs, are refused with a message and store nothing', async () => {
    const before = await storedPictures(page);
    const cases = [
      ['notes.png', Buffer.from('these are my notes, not a picture\n'), 'notAPicture', 'This file is not a picture (PNG or JPEG).'],
      ['huge.png', pngBomb(), 'tooManyPixels', 'This picture is too large (60000 x 60000, 3600.0 megapixels; at most 40.0).'],
      ['huge.jpg', jpegBomb(), 'tooManyPixels', 'This picture is too large (60000 x 50000, 3000.0 megapixels; at most 40.0).'],
      ['endless.png', (() => { const b = pngBomb(); b.writeUInt32BE(0xffffffff, 16); b.writeUInt32BE(0xffffffff, 20); return b; })(),
        'tooManyPixels', 'This picture is too large (4294967295 x 4294967295; at most 65535 pixels a side).'],
      ['cut.jpg', fs.readFileSync(jpeg).subarray(0, 20000), 'jpegCutShort', 'This JPEG file is cut short.'],
    ];
    for (const [name, bytes, kind, message] of cases) {
      const r = await choose(file(name, bytes));
      assert.equal(r.outcome, 'refused', name);
      assert.equal(r.kind, kind, name);
      await app.waitFor('Balloon');
      if (kind === 'tooManyPixels') await app.screenshot('refused');
      assert.ok(page.console.some((l) => l.includes(message)), `${name}: "${message}" in ${page.console.slice(-4).join(' | ')}`);
      await app.frames(5);
    }
    assert.deepEqual(await storedPictures(page), before, 'nothing was stored');
  });

  await t.test('an interlaced PNG, a 9000 x 3000 PNG and a print tool\'s CMYK JPEG open as sketches', async () => {
    const cases = [
      ['interlaced.png', framePng(1500, 970, true), [1500, 970]],
      ['panorama.png', framePng(9000, 3000, false), [9000, 3000]],
      ['print.jpg', fs.readFileSync(path.join(__dirname, 'fixtures', 'page_cmyk.jpg')), [807, 521]],
    ];
    for (const [name, bytes, source] of cases) {
      const records = async () => (await storedPictures(page)).filter((n) => n.endsWith('.json')).length;
      const before = await records();
      const r = await choose(file(name, bytes));
      assert.equal(r.outcome, 'delivered', `${name}: ${JSON.stringify(r)}`);
      assert.deepEqual([r.sourceWidth, r.sourceHeight], source, name);
      for (let i = 0; i < 600 && (await records()) < before + 1; ++i) await app.frames(2);
      assert.equal(await records(), before + 1, `${name} is stored: ${page.console.slice(-3).join(' | ')}`);
      await opened(app);
    }
  });

  await t.test('a picture whose pixels the module\'s memory cannot take is refused as too large, and stores nothing', async () => {
    const before = await storedPictures(page);
    // The module's malloc fails as a memory that cannot grow makes it fail: 0 for the picture's
    // grey pixels (the only request of a megapixel or more).
    await page.eval(`(() => {
      const real = Module._malloc;
      Module._malloc = (n) => (n >= 1000000 ? 0 : real(n));
      window.restoreMalloc = () => { Module._malloc = real; };
    })()`);
    try {
      const r = await choose(png);
      assert.equal(r.outcome, 'refused', JSON.stringify(r));
      assert.equal(r.kind, 'outOfMemory');
      await app.waitFor('Balloon');
      assert.ok(page.console.some((l) => /This picture is too large to open here \(\d+ x \d+\): there is not enough memory for it\./.test(l)),
        page.console.slice(-4).join(' | '));
    } finally {
      await page.eval('window.restoreMalloc()');
    }
    await app.frames(5);
    assert.deepEqual(await storedPictures(page), before, 'nothing was stored');
  });

  await t.test('without the tap\'s activation the page offers a button, and its tap opens the picker', async () => {
    // The last taps' activation runs out (Chrome keeps it for a few seconds).
    await page.eval(`new Promise((resolve) => {
      const check = () => (navigator.userActivation.isActive ? setTimeout(check, 100) : resolve());
      check();
    })`, { userGesture: false, timeoutMs: 20000 });
    assert.equal(await page.eval('colorbook.choosePicture()', { userGesture: false }), true);
    assert.equal(await page.eval('colorbook.pictures.buttonOffered'), 1);
    await app.frames(2);
    await app.screenshot('button');
    const b = await page.eval('(() => { const r = document.getElementById("picture-button").getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()');
    const chooser = page.waitFor('Page.fileChooserOpened');
    await page.touch('touchStart', [b]);
    await page.touch('touchEnd', []);
    await chooser;
    assert.equal(await page.eval('document.getElementById("picture-button").hidden'), true);
  });

  await t.test('a finger or mouse button lifted from the canvas runs the app\'s frame inside the lift\'s own event', async () => {
    // A button's click happens in that frame; the picker may open only while the event runs.
    await page.eval(`(() => {
      window.__lift = [];
      for (const type of ['touchend', 'mouseup']) {
        window.addEventListener(type, () => window.__lift.push([type, 'before', colorbook.steps, navigator.userActivation.isActive]), { capture: true });
        window.addEventListener(type, () => window.__lift.push([type, 'after', colorbook.steps, navigator.userActivation.isActive]));
      }
    })()`, { userGesture: false });
    const lifts = {
      touchend: async () => {
        await page.touch('touchStart', [[600, 300]]);
        await app.frames(2);
        await page.touch('touchEnd', []);
      },
      mouseup: async () => {
        await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: 600, y: 300, button: 'left', buttons: 1, clickCount: 1 });
        await app.frames(2);
        await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: 600, y: 300, button: 'left', buttons: 0, clickCount: 1 });
      },
    };
    for (const [type, lift] of Object.entries(lifts)) {
      await page.eval('window.__lift.length = 0', { userGesture: false });
      await lift();
      const seen = (await page.eval('window.__lift')).filter((e) => e[0] === type);
      assert.equal(seen.length, 2, JSON.stringify(seen));
      assert.equal(seen[1][2], seen[0][2] + 1, `${type}: a frame ran inside the event: ${JSON.stringify(seen)}`);
      assert.equal(seen[1][3], true, `${type}: the lift counts as the person's doing`);
    }
  });
});
