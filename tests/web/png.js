// Reads 8-bit PNG files (grey, RGB, RGBA; the kinds screenshots and the app's exports are) into
// RGBA pixels, top row first.
'use strict';
const zlib = require('node:zlib');

function decodePng(buf) {
  const sig = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (buf.length < 8 || sig.some((b, i) => buf[i] !== b)) throw new Error('not a PNG file');
  let pos = 8, width = 0, height = 0, depth = 0, colorType = 0, interlace = 0;
  const idat = [];
  while (pos + 8 <= buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      depth = data[8]; colorType = data[9]; interlace = data[12];
    } else if (type === 'IDAT') idat.push(data);
    else if (type === 'IEND') break;
    pos += 12 + len;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colorType];
  if (depth !== 8 || !channels || interlace) throw new Error(`unsupported PNG (depth ${depth}, colour type ${colorType})`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  if (raw.length !== (stride + 1) * height) throw new Error('PNG image data has the wrong size');
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = px.subarray(y * stride, (y + 1) * stride);
    const up = y ? px.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = up ? up[i] : 0;
      const c = up && i >= channels ? up[i - channels] : 0;
      let pred = 0;
      if (f === 1) pred = a;
      else if (f === 2) pred = b;
      else if (f === 3) pred = (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (f !== 0) throw new Error(`bad PNG row filter ${f}`);
      row[i] = (src[i] + pred) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0, j = 0; i < width * height; ++i, j += channels) {
    const g = px[j];
    rgba[i * 4] = channels >= 3 ? px[j] : g;
    rgba[i * 4 + 1] = channels >= 3 ? px[j + 1] : g;
    rgba[i * 4 + 2] = channels >= 3 ? px[j + 2] : g;
    rgba[i * 4 + 3] = channels === 4 ? px[j + 3] : channels === 2 ? px[j + 1] : 255;
  }
  return {
    width, height, rgba,
    at(x, y) {
      const k = (Math.round(y) * width + Math.round(x)) * 4;
      return [rgba[k], rgba[k + 1], rgba[k + 2], rgba[k + 3]];
    },
  };
}

// Reads an animated PNG (8-bit RGBA, as the app writes its replays): its chunks counted, every
// frame drawn as its fcTL says (no disposal or blending but "none" and "source" accepted), the
// first frame and the last picture, top row first.
function decodeApng(buf) {
  const chunks = {};
  let pos = 8, ihdr = null, width = 0, height = 0, frame = null, first = null;
  const frames = [];
  let canvas = null;
  const draw = () => {
    if (!frame) return;
    // The frame's pixels: a PNG of its own size around its data.
    const piece = (type, data) => {
      const b = Buffer.alloc(12 + data.length);
      b.writeUInt32BE(data.length, 0);
      b.write(type, 4, 'latin1');
      data.copy(b, 8);
      return b;
    };
    const h = Buffer.from(ihdr);
    h.writeUInt32BE(frame.w, 0);
    h.writeUInt32BE(frame.h, 4);
    const png = decodePng(Buffer.concat([buf.subarray(0, 8), piece('IHDR', h), piece('IDAT', Buffer.concat(frame.data)), piece('IEND', Buffer.alloc(0))]));
    for (let y = 0; y < frame.h; ++y)
      png.rgba.copy(canvas, ((frame.y + y) * width + frame.x) * 4, y * frame.w * 4, (y + 1) * frame.w * 4);
    if (!first) first = Buffer.from(canvas);
    frames.push(frame);
    frame = null;
  };
  while (pos + 12 <= buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    chunks[type] = (chunks[type] || 0) + 1;
    if (type === 'IHDR') {
      ihdr = data;
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      canvas = Buffer.alloc(width * height * 4);
    } else if (type === 'fcTL') {
      draw();
      if (data[24] !== 0 || data[25] !== 0) throw new Error('disposal or blending other than none / source');
      frame = { w: data.readUInt32BE(4), h: data.readUInt32BE(8), x: data.readUInt32BE(12), y: data.readUInt32BE(16), data: [] };
      if (frame.x + frame.w > width || frame.y + frame.h > height) throw new Error('a frame outside the picture');
    } else if (type === 'IDAT') {
      if (frame) frame.data.push(data);
    } else if (type === 'fdAT') {
      if (!frame) throw new Error('fdAT before its fcTL');
      frame.data.push(data.subarray(4));
    } else if (type === 'IEND') {
      draw();
      break;
    }
    pos += 12 + len;
  }
  if (!chunks.acTL) throw new Error('no acTL: not an animated PNG');
  return { width, height, frames: frames.length, chunks, first, last: canvas };
}

module.exports = { decodePng, decodeApng };
