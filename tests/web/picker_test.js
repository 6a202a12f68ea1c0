// A picture of one's own in every engine: the "add a picture" card opens the file picker within the
// tap (or click) itself, a photo chosen there, taken upright (EXIF orientation 6), is decoded by
// the engine, turned as it was taken, opens as a sketch whose regions the bucket fills, and is kept
// with its colouring over a reload.
//
//   node --test tests/web/picker_test.js        (CB_WEB_BUILD, CB_ENGINES as in browser_test.js)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve } = require('./server.js');
const { App, close, isWhite } = require('./app.js');
const { drawing, withOrientation, onDrawing, toOwnPictures } = require('./pictures.js');
const drivers = require('./drivers/index.js');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_BUILD = path.resolve(process.env.CB_WEB_BUILD || path.join(ROOT, 'build-web'));

for (const engine of drivers.engines()) {
  test(`${engine}: a photo chosen in the file picker opens turned upright, colours and is kept`, { timeout: 600000 }, async (t) => {
    const server = await serve(WEB_BUILD);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'colorbook-pictures-'));
    const page = await drivers.launch(engine);
    t.after(async () => {
      await page.close();
      await server.close();
      fs.rmSync(dir, { recursive: true, force: true });
    });
    await page.goto(server.url + '?lang=en&ads=off');
    const app = new App(page);
    await page.eval('colorbook.ready');
    const photo = path.join(dir, 'held upright.jpg');
    fs.writeFileSync(photo, withOrientation(await drawing(page, 'image/jpeg', { turn: true }), 6));

    await app.waitFor('StartButton');
    await app.frames(30);
    await toOwnPictures(app);
    await app.tap('AddPicture');
    assert.equal(await page.eval('colorbook.pictures.opened'), 1, 'the card asked for the picker');
    assert.equal(await page.eval('colorbook.pictures.buttonOffered'), 0, 'the tap itself opened the picker');

    const record = page.eval('colorbook.nextPicture().then((r) => r)', { timeoutMs: 120000 });
    await page.setFiles('#picture-input', [photo]);
    const r = await record;
    assert.equal(r.outcome, 'delivered', JSON.stringify(r));
    assert.equal(r.orientation, 6);
    assert.deepEqual([r.sourceWidth, r.sourceHeight], [970, 1500]);
    assert.deepEqual([r.width, r.height], [1500, 970], 'turned as it was taken');
    await app.waitFor('Paper');
    await app.waitFor('LoadingScreen', { gone: true });
    await app.frames(20);
    const paper = await app.find('Paper');

    // The left room fills; the wall keeps the right-hand rooms white.
    await app.chooseTool(4);
    const left = onDrawing([280, 485]), right = onDrawing([990, 260]);
    await app.tap(App.onPaper(paper, left));
    await app.frames(10);
    const shot = await app.screenshot('own-filled');
    const fill = shot.css(...App.onPaper(paper, left));
    assert.ok(!isWhite(fill), `left room ${fill}`);
    assert.ok(isWhite(shot.css(...App.onPaper(paper, right))), 'the room past the wall stays white');

    await app.tap('PlayHome');
    await app.waitFor('DetailPaper');
    await page.eval('colorbook.storage.idle()');
    await page.goto(server.url + '?lang=en&ads=off&sketch=13');
    await page.eval('colorbook.ready');
    const again = await app.waitFor('Paper');
    await app.waitFor('LoadingScreen', { gone: true });
    await app.frames(20);
    const kept = await app.screenshot('own-reloaded');
    assert.ok(close(kept.css(...App.onPaper(again, left)), fill, 12), 'the picture and its colouring are kept');
    assert.ok(isWhite(kept.css(...App.onPaper(again, right))));
  });
}
