// Pictures of one's own for the import tests, drawn in the page by the browser's own encoders, and
// the way to the selection screen's "add a picture" card.
'use strict';

// The drawing every fixture shows, 1500 x 970 as it is meant to be seen: a frame, a wall a third
// of the way across, and a shelf across the right part: four areas to colour (the left room, the
// two on the right, and the margin around the frame), `scale` times as large. `turn` stores it a quarter turn
// anticlockwise (970 x 1500), as a phone held upright stores a photo it tags with orientation 6.
// Returns the file's bytes, base64, from the browser's own encoders.
function drawing(page, type, { turn = false, scale = 1 } = {}) {
  return page.eval(`(async () => {
    const W = ${1500 * scale}, H = ${970 * scale};
    const art = document.createElement('canvas');
    art.width = W; art.height = H;
    const g = art.getContext('2d');
    g.fillStyle = '#fff'; g.fillRect(0, 0, W, H);
    g.scale(${scale}, ${scale});
    g.strokeStyle = '#222'; g.lineWidth = 9;
    g.strokeRect(40, 40, 1420, 890);
    g.beginPath(); g.moveTo(520, 40); g.lineTo(520, 930); g.moveTo(520, 480); g.lineTo(1460, 480); g.stroke();
    let out = art;
    if (${turn}) {
      out = document.createElement('canvas');
      out.width = H; out.height = W;
      const t = out.getContext('2d');
      t.translate(0, W); t.rotate(-Math.PI / 2); t.drawImage(art, 0, 0);
    }
    const blob = await new Promise((r) => out.toBlob(r, ${JSON.stringify(type)}, 0.9));
    const b = new Uint8Array(await blob.arrayBuffer());
    let s = '';
    for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));
    return btoa(s);
  })()`).then((b64) => Buffer.from(b64, 'base64'));
}

// An EXIF block with only the orientation tag, put right after a JPEG's start marker.
function withOrientation(jpeg, orientation) {
  const tiff = Buffer.alloc(26);
  tiff.write('II*\0', 0, 'latin1');
  tiff.writeUInt32LE(8, 4);         // the first directory
  tiff.writeUInt16LE(1, 8);         // one entry
  tiff.writeUInt16LE(0x0112, 10);   // Orientation
  tiff.writeUInt16LE(3, 12);        // SHORT
  tiff.writeUInt32LE(1, 14);
  tiff.writeUInt16LE(orientation, 18);
  tiff.writeUInt32LE(0, 22);        // no next directory
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const app1 = Buffer.alloc(4);
  app1.writeUInt16BE(0xffe1, 0);
  app1.writeUInt16BE(body.length + 2, 2);
  return Buffer.concat([jpeg.subarray(0, 2), app1, body, jpeg.subarray(2)]);
}

// Where a point of the 1500 x 970 drawing lies on the 1613 x 1042 paper it is fitted into.
function onDrawing([x, y]) {
  const s = Math.min(1613 / 1500, 1042 / 970);
  const ox = Math.floor((1613 - Math.round(1500 * s)) / 2), oy = Math.floor((1042 - Math.round(970 * s)) / 2);
  return [Math.round(ox + x * s), Math.round(oy + y * s)];
}

// From the title to the selection screen's third page, where the "add a picture" card is.
async function toOwnPictures(app) {
  await app.tap('StartButton');
  await app.waitFor('Slot0');
  await app.frames(40);
  for (let i = 0; i < 2; ++i) {
    await app.tap('PageNext');
    await app.frames(20);
  }
  await app.waitFor('AddPicture');
  await app.frames(20);
}

module.exports = { drawing, withOrientation, onDrawing, toOwnPictures };
