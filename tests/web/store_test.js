// The browser keeps every colouring through whatever ends the page: a stroke whose save the page
// has reported kept by itself (no home pressed) is there after the browser is killed (SIGKILL,
// the same profile opened again), also when killed at once after home; after a reload, after home
// with the tab closed at once, and after the page is frozen and its renderer then dies (a
// discarded background tab); undo then takes it back. Two tabs of one profile never lose each
// other's work.
//
//   node --test tests/web/store_test.js     (CB_WEB_BUILD, CB_ASSETS as for browser_test.js)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Browser } = require('./cdp.js');
const { serve } = require('./server.js');
const { App, Sketch, isWhite } = require('./app.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));
const ASSETS = path.resolve(process.env.CB_ASSETS || path.join(ROOT, 'build', 'assets'));
const FOLDER = '/colorbook/SaveData';

// A short stroke through the middle of a sketch's background (the largest region), which the
// crayon paints whole: its paper pixels, and the points along it to look at.
function backgroundStroke(n) {
  const sketch = new Sketch(ASSETS, n);
  const [x, y] = sketch.interiorPoint(sketch.regionsBySize[0].id, 24);
  return { from: [x - 16, y], to: [x + 16, y], checks: [[x - 10, y], [x, y], [x + 10, y]] };
}

// A profile of its own for the test, and the server; both go when the test ends.
async function setUp(t) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'colorbook-profile-'));
  const server = await serve(WEB_BUILD);
  const browsers = [];
  t.after(async () => {
    for (const b of browsers) await b.close();
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  const launch = async () => {
    const b = await Browser.launch({ profile });
    browsers.push(b);
    return b;
  };
  return { server, launch };
}

// A tab at the phone's size, on sketch n's play screen (the page opens it straight away).
async function openSketch(browser, server, n, { init } = {}) {
  const page = await browser.newPage();
  if (init) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: init });
  await page.emulatePhone();
  await page.goto(`${server.url}?lang=en&ads=off&sketch=${n}`);
  const app = new App(page);
  await playScreen(app);
  return app;
}

async function playScreen(app) {
  await app.page.eval('colorbook.ready');
  await app.waitFor('Paper');
  await app.waitFor('LoadingScreen', { gone: true });
  await app.frames(20);
  return app.find('Paper');
}

// Paints the stroke with the crayon; returns the page's clock when the finger lifted.
async function paint(app, stroke) {
  await app.chooseTool(1);
  const paper = await app.find('Paper');
  await app.stroke(App.onPaper(paper, stroke.from), App.onPaper(paper, stroke.to), 12);
  await app.frames(4);
  return app.page.eval('performance.now()');
}

// Resolves once IndexedDB has kept a write of `file` issued after `since` (the page's clock).
function kept(app, file, since) {
  return app.page.eval(`(async () => {
    const want = (r) => r && r.issuedAt > ${since} && r.paths.includes(${JSON.stringify(FOLDER + '/' + file)});
    let r = colorbook.storage.lastStored;
    while (!want(r)) r = await colorbook.storage.nextStored();
    return r;
  })()`, { timeoutMs: 60000 });
}

// How many of the stroke's points show paint.
async function paintedPoints(app, stroke, label) {
  const paper = await app.find('Paper');
  const shot = await app.screenshot(label);
  return stroke.checks.filter((p) => !isWhite(shot.css(...App.onPaper(paper, p)))).length;
}

// The stroke is there, and undo takes it back to white paper.
async function expectStrokeThenUndo(app, stroke, what) {
  assert.equal(await paintedPoints(app, stroke, what), stroke.checks.length, `${what}: the stroke is there`);
  await app.tap('PlayUndo');
  await app.frames(10);
  assert.equal(await paintedPoints(app, stroke, what + '_undone'), 0, `${what}: undo takes the stroke back`);
}

// The files IndexedDB holds for the folder, read by the test itself: path -> bytes. `page`: a
// Colorbook tab, or any page of the same origin.
function storedFiles(page) {
  return page.eval(`new Promise((resolve, reject) => {
    const req = indexedDB.open(${JSON.stringify(FOLDER)});
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const tx = req.result.transaction(['FILE_DATA'], 'readonly');
      const all = tx.objectStore('FILE_DATA').getAll(), keys = tx.objectStore('FILE_DATA').getAllKeys();
      tx.oncomplete = () => {
        const out = {};
        keys.result.forEach((k, i) => { if (all.result[i].contents) out[k] = Array.from(all.result[i].contents); });
        req.result.close();
        resolve(out);
      };
    };
  })`);
}

// Raw touches on the home button, pressed and lifted, without waiting for the home screen.
async function pressHome(app) {
  const home = await app.waitFor('PlayHome');
  await app.page.touch('touchStart', [[home.x + home.width / 2, home.y + home.height / 2]]);
  await app.frames(2);
  await app.page.touch('touchEnd', []);
}

// A stroke left to rest is stored by itself; with home, home is pressed and the browser killed
// at once, without waiting for what home writes.
for (const home of [false, true]) {
  test(`a stroke left to rest is stored by itself and survives the killed browser${home ? ', killed right after home' : ''}; undo takes it back`, { timeout: 300000 }, async (t) => {
    const { server, launch } = await setUp(t);
    const stroke = backgroundStroke(1);
    let app = await openSketch(await launch(), server, 1);
    const lifted = await paint(app, stroke);
    await kept(app, 'Sketch000.df', lifted);
    if (home) await pressHome(app);
    await app.page.browser.kill();

    app = await openSketch(await launch(), server, 1);
    await expectStrokeThenUndo(app, stroke, home ? 'killed_after_home' : 'killed');
  });
}

test('a reload straight after a stroke keeps it: the page stores it as it goes', { timeout: 300000 }, async (t) => {
  const { server, launch } = await setUp(t);
  const stroke = backgroundStroke(1);
  const app = await openSketch(await launch(), server, 1);
  await paint(app, stroke);
  await app.page.reload();
  await playScreen(app);
  await expectStrokeThenUndo(app, stroke, 'reloaded');
});

test('home, then the tab closed at once, keeps the colouring', { timeout: 300000 }, async (t) => {
  const { server, launch } = await setUp(t);
  const stroke = backgroundStroke(1);
  const browser = await launch();
  const app = await openSketch(browser, server, 1);
  await paint(app, stroke);
  // The home button pressed and lifted, and the tab closed the moment the page has taken the lift.
  await pressHome(app);
  await browser.send('Target.closeTarget', { targetId: app.page.targetId });

  const again = await openSketch(browser, server, 1);
  await expectStrokeThenUndo(again, stroke, 'closed');
});

test('a frozen page whose renderer then dies (a discarded tab) keeps the stroke', { timeout: 300000 }, async (t) => {
  const { server, launch } = await setUp(t);
  const stroke = backgroundStroke(1);
  const browser = await launch();
  const app = await openSketch(browser, server, 1);
  await paint(app, stroke);
  await app.page.send('Page.setWebLifecycleState', { state: 'frozen' });
  // The page stored it on its way into the freeze: IndexedDB, looked at from a page of the same
  // origin that is not Colorbook, gets the colouring while the frozen page runs nothing more.
  const probe = await browser.newPage();
  await probe.goto(server.url + 'manifest.webmanifest');
  while (!(await storedFiles(probe))[FOLDER + '/Sketch000.df']) await new Promise((r) => setTimeout(r, 100));
  await browser.send('Target.closeTarget', { targetId: probe.targetId });
  // Then the renderer goes without another turn of the page, as a discarded tab's does.
  app.page.send('Page.crash').catch(() => {});
  await app.page.waitFor('Inspector.targetCrashed', () => true, 30000).catch(() => {});
  await browser.send('Target.closeTarget', { targetId: app.page.targetId }).catch(() => {});

  const again = await openSketch(browser, server, 1);
  await expectStrokeThenUndo(again, stroke, 'discarded');
});

test('a second tab takes Colorbook over from the first, which keeps its work and can take it back', { timeout: 400000 }, async (t) => {
  const { server, launch } = await setUp(t);
  const browser = await launch();
  const one = backgroundStroke(1), two = backgroundStroke(2);
  const a = await openSketch(browser, server, 1);
  assert.equal(await a.page.eval('colorbook.storage.lock'), 'held');
  await paint(a, one);  // not stored yet: the handover stores it

  const b = await openSketch(browser, server, 2);
  assert.equal(await b.page.eval('colorbook.storage.lock'), 'held');
  assert.equal(await a.page.eval('colorbook.storage.state'), 'elsewhere');
  const cover = await a.page.eval(`(() => { const l = document.getElementById('loading');
    return { shown: !l.hidden, text: l.textContent }; })()`);
  assert.ok(cover.shown, 'the first tab covers its canvas');
  assert.match(cover.text, /open in another tab/);
  const files = await storedFiles(b.page);
  assert.ok(files[FOLDER + '/Sketch000.df'], 'the first tab stored its colouring before it let go');
  const lifted = await paint(b, two);
  await b.tap('PlayHome');
  await kept(b, 'Sketch001.df', lifted);

  // A tap on the first tab's cover opens Colorbook there again, from the second.
  await a.page.send('Page.bringToFront');
  const loaded = a.page.waitFor('Page.loadEventFired');
  await a.page.touch('touchStart', [[400, 200]]);
  await a.page.touch('touchEnd', []);
  await loaded;
  await playScreen(a);
  assert.equal(await a.page.eval('colorbook.storage.lock'), 'held');
  assert.equal(await b.page.eval('colorbook.storage.state'), 'elsewhere');
  assert.equal(await paintedPoints(a, one, 'back_in_first'), one.checks.length, 'the first tab\'s stroke');
  await a.page.goto(`${server.url}?lang=en&ads=off&sketch=2`);
  await playScreen(a);
  assert.equal(await paintedPoints(a, two, 'second_in_first'), two.checks.length, 'the second tab\'s stroke');
});

test('without Web Locks, two tabs still never remove or replace each other\'s files', { timeout: 300000 }, async (t) => {
  const { server, launch } = await setUp(t);
  const browser = await launch();
  const noLocks = "Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });";
  // Both tabs are open before either stores anything.
  const a = await openSketch(browser, server, 1, { init: noLocks });
  const b = await openSketch(browser, server, 2, { init: noLocks });
  assert.equal(await a.page.eval('colorbook.storage.lock'), 'none');
  assert.equal(await b.page.eval('colorbook.storage.lock'), 'none');

  await a.page.send('Page.bringToFront');  // a person goes back to the first tab
  let lifted = await paint(a, backgroundStroke(1));
  await a.tap('PlayHome');
  await kept(a, 'Sketch000.df', lifted);
  const mine = await a.page.eval(`Array.from(FS.readFile('${FOLDER}/Sketch000.df'))`);

  await b.page.send('Page.bringToFront');
  lifted = await paint(b, backgroundStroke(2));
  await b.tap('PlayHome');
  await kept(b, 'Sketch001.df', lifted);
  const files = await storedFiles(b.page);
  assert.deepEqual(files[FOLDER + '/Sketch000.df'], mine, 'the first tab\'s colouring is kept as it stored it');
  assert.ok(files[FOLDER + '/Sketch001.df'], 'the second tab\'s colouring is kept');
});
