// The start in the browser: the page waits for colorbook.data alone and fetches the late pack
// (colorbook-late.data: the pictures no screen shows before the first title frame) after the
// first frame. Until it is in, the title runs and every tap waits; a failed fetch is tried again.
//
//   node --test tests/web/startup_test.js       (CB_WEB_BUILD: the build, default build-web)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { openBuild } = require('./app.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));

// Before the page's scripts: the first fetch of the late pack fails as a lost network does, the
// next ones wait until the test lets them through (window.cbLetLateIn()).
const HOLD_LATE = `(() => {
  const real = window.fetch.bind(window);
  let open;
  const gate = new Promise((resolve) => { open = resolve; });
  window.cbLateAsked = 0;
  window.cbLetLateIn = () => open();
  window.fetch = (input, init) => {
    const url = String(input && input.url ? input.url : input);
    if (!/colorbook-late\\.data$/.test(url)) return real(input, init);
    if (++window.cbLateAsked === 1) return Promise.reject(new TypeError('network lost'));
    return gate.then(() => real(input, init));
  };
})();`;

test('before the late pack is in, the title runs, a tap waits for it, and a failed fetch is tried again', { timeout: 180000 }, async (t) => {
  const { page, app } = await openBuild(t, WEB_BUILD, '?lang=en&ads=off&renderer=2d', { beforeScripts: HOLD_LATE });
  await page.eval('colorbook.ready');
  await app.waitFor('StartButton');
  // The first fetch failed: the page logs it, says so and asks again.
  for (let i = 0; i < 100 && (await page.eval('window.cbLateAsked')) < 2; ++i) await new Promise((r) => setTimeout(r, 100));
  assert.equal(await page.eval('window.cbLateAsked'), 2, 'the late pack asked for again');
  assert.equal(await page.eval('colorbook.assets'), 'arriving');
  assert.ok(page.console.some((l) => /could not fetch colorbook-late\.data/.test(l)), 'the failure is logged');
  // The title animates on what colorbook.data holds, and draws as a whole redraw does.
  const drawn = await page.eval('colorbook.framesDrawn');
  await new Promise((r) => setTimeout(r, 1500));
  assert.ok((await page.eval('colorbook.framesDrawn')) > drawn, 'the title animates');
  assert.equal(await page.eval('Module._cb_web_redraw_differences()'), 0, 'the title drawn whole');
  // A tap on Start waits: the selection screen's sketches are in the late pack.
  await app.tap('StartButton');
  await app.frames(30);
  assert.equal(await app.find('Slot0'), null, 'no selection screen before its pictures are in');
  assert.ok(await app.find('StartButton'), 'still the title');
  await page.eval('window.cbLetLateIn()');
  await page.eval('colorbook.assetsIn');
  assert.equal(await page.eval('colorbook.assets'), 'in');
  // The tap that waited goes through: the selection screen with its sketches.
  await app.waitFor('Slot0');
  await app.frames(60);
  assert.equal(await page.eval('Module._cb_web_redraw_differences()'), 0, 'the selection screen drawn whole');
  const errors = page.console.filter((l) => l.startsWith('error:') && !/could not fetch colorbook-late/.test(l));
  assert.deepEqual(errors, [], 'nothing went missing');
});

test('a start straight into a sketch waits for the late pack before its first frame', { timeout: 180000 }, async (t) => {
  const { page, app } = await openBuild(t, WEB_BUILD, '?lang=en&ads=off&renderer=2d&sketch=3');
  await page.eval('colorbook.ready');
  assert.equal(await page.eval('colorbook.assets'), 'in');
  await app.waitFor('Paper');
  await app.waitFor('LoadingScreen', { gone: true });
  const errors = page.console.filter((l) => l.startsWith('error:'));
  assert.deepEqual(errors, []);
});
