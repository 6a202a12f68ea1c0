// Installable and offline: the page's manifest and icons make it installable (chromium, which
// reports installability), and once it has been opened its service worker serves the whole build
// with the server gone, in every engine (and the network off where the driver can cut it).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { decodePng } = require('./png.js');
const { App, close, isWhite, openBuild } = require('./app.js');
const { serve } = require('./server.js');
const drivers = require('./drivers/index.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));

test('chromium: the manifest and its icons make the page installable', { timeout: 300000 }, async (t) => {
  const { page } = await openBuild(t, WEB_BUILD, '?lang=en&ads=off');
  await page.eval('colorbook.ready');
  const manifest = await page.send('Page.getAppManifest', {});
  assert.deepEqual(manifest.errors, []);
  const m = JSON.parse(manifest.data);
  assert.equal(m.name, 'Colorbook');
  assert.equal(m.display, 'fullscreen');
  assert.equal(m.orientation, 'landscape');
  for (const icon of m.icons) {
    const [w, h] = icon.sizes.split('x').map(Number);
    const bytes = await page.eval(`fetch(${JSON.stringify(icon.src)}).then((r) => r.arrayBuffer()).then((b) => Array.from(new Uint8Array(b)))`);
    const png = decodePng(Buffer.from(bytes));
    assert.equal(png.width, w, icon.src);
    assert.equal(png.height, h, icon.src);
    // The app's art: the middle is drawn, and a maskable icon fills its corners.
    assert.ok(!isWhite(png.at(w / 2, h / 2)) && png.at(w / 2, h / 2)[3] === 255, `${icon.src} centre`);
    assert.equal(png.at(1, 1)[3], icon.purpose === 'maskable' ? 255 : 0, `${icon.src} corner`);
  }
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors', {});
  assert.deepEqual(installabilityErrors, []);
});

for (const engine of drivers.engines()) {
  test(`${engine}: opened once, the app starts again with no server and no network`, { timeout: 300000 }, async (t) => {
    const server = await serve(WEB_BUILD);
    const page = await drivers.launch(engine);
    t.after(async () => {
      await page.close();
      await server.close();
    });
    await page.goto(server.url + '?lang=en&ads=off');
    const app = new App(page);
    await page.eval('colorbook.ready');
    assert.equal(await page.eval('colorbook.offline', { timeoutMs: 120000 }), true, 'the service worker keeps the build');
    const start = await app.waitFor('StartButton');
    await app.frames(60);
    const title = await app.screenshot('online-title');
    const expected = title.css(start.x + start.width / 2, start.y + start.height / 4);
    const served = server.requests.length;
    await server.close();
    if (page.setOffline) await page.setOffline(true);
    await page.reload();
    await page.eval('colorbook.ready');
    assert.equal(server.requests.length, served, 'nothing reached the server');
    assert.equal(await page.eval('colorbook.storage.state'), 'indexeddb');
    const again = await app.waitFor('StartButton');
    await app.frames(60);
    const shot = await app.screenshot('offline-title');
    assert.ok(close(shot.css(again.x + again.width / 2, again.y + again.height / 4), expected, 12), 'the title draws as before');
    // And it still colours: into the selection screen and the first sketch's play screen.
    await app.tap('StartButton');
    await app.waitFor('Slot0');
    await app.frames(20);
    await app.tap('Slot0');
    // The detail view pops in with its buttons: tap Play once it has settled, as a person would.
    await app.frames(30);
    await app.tap('DetailPlay');
    await app.waitFor('Paper');
    await app.waitFor('LoadingScreen', { gone: true });
  });
}
