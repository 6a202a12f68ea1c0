#!/usr/bin/env python3
"""Packs the asset folder for the browser build.

Copies the native build's asset folder to OUT, with every font cut down to the characters the
app can show: the texts are all in the app's sources (there is no user-typed text), so the
glyphs of every character in them, printable ASCII and Latin-1 are kept, and the rest of the
font's eleven thousand Hangul syllables and its hinting go. That is most of the download.
Pictures keep their pixels and row filters; their image data is deflated once more at zlib's
strongest level (the generator writes them fast), which the server's gzip cannot do for them.
Sounds are the generator's 16-bit mono clips at 44.1 kHz whose notes stay below 2 kHz: they go
at half the rate (22.05 kHz, still far above anything they hold), which halves the music loop,
the largest file after the pictures.

The pictures no screen shows before the first title frame (the sketches' line art and info
books, the pattern papers, the tools' colour variants, the loading pictures) leave OUT for the
late pack, LATE: the page fetches it after the first frame, so a start waits only for the rest.
LATE holds a little-endian 32-bit length, that many bytes of a JSON index ([[path, size], ...],
paths under the asset folder) and the files' bytes one after another, in the index's order.

usage: pack_assets.py ASSETS OUT LATE SOURCE_FOLDER...
"""
import json
import os
import re
import shutil
import struct
import sys
import wave
import zlib

from fontTools import subset


def characters(folders):
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
    chars |= set("…·–—‘’“”•→←↑↓★☆♥✓✔×÷€￦₩")
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith((".cpp", ".h", ".json", ".txt")):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                    chars |= {c for c in f.read() if ord(c) >= 0x80}
    return "".join(sorted(c for c in chars if c.isprintable() or c == " "))


def cut_font(src, dst, text):
    options = subset.Options()
    options.hinting = False
    options.drop_tables += ["TSI0", "TSI1", "TSI2", "TSI3", "TSI5", "DSIG", "hdmx", "VDMX", "LTSH"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.layout_features = ["*"]
    font = subset.load_font(src, options)
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    subset.save_font(font, dst, options)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def repack_png(src, dst):
    b = open(src, "rb").read()
    if b[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"pack_assets: {src} is not a PNG file")
    pieces, idat, at = [], [], 8
    while at < len(b):
        n = struct.unpack(">I", b[at:at + 4])[0]
        kind, data = b[at + 4:at + 8], b[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IDAT":
            if not idat:
                pieces.append(None)  # where the image data goes
            idat.append(data)
        else:
            pieces.append((kind, data))
    z = zlib.compress(zlib.decompress(b"".join(idat)), 9)
    if len(z) >= sum(len(d) for d in idat):
        shutil.copyfile(src, dst)
        return
    with open(dst, "wb") as f:
        f.write(b[:8])
        for p in pieces:
            f.write(chunk(b"IDAT", z) if p is None else chunk(*p))


def halve_wav(src, dst):
    """Writes a 16-bit mono WAV at half its rate: each output sample is the [1 2 1]/4 average
    round an even input sample, a low-pass that keeps the clips' content untouched."""
    with wave.open(src, "rb") as w:
        params = w.getparams()
        frames = w.readframes(params.nframes)
    if params.sampwidth != 2 or params.nchannels != 1 or params.framerate < 32000:
        shutil.copyfile(src, dst)
        return
    n = len(frames) // 2
    s = struct.unpack(f"<{n}h", frames[:2 * n])
    out = []
    for i in range(0, n, 2):
        a, b, c = s[i - 1] if i > 0 else s[i], s[i], s[i + 1] if i + 1 < n else s[i]
        out.append((a + 2 * b + c + 2) >> 2)
    with wave.open(dst, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(params.framerate // 2)
        w.writeframes(struct.pack(f"<{len(out)}h", *out))


# Asset paths (relative, "/" between folders) that go into the late pack. Everything read while
# the screens are built, and all the title draws, stays in the first: the tests open every screen
# (tests/web), and a picture asked for before the late pack is in fails its screen.
LATE = re.compile(r"^(sketch/|book/\d|menu/palette/texture_paper/|Loading/|desktop/|menu/tool/[^/]+/(?!01\.png$))")


def split_late(folder, late):
    """Moves the files LATE names out of FOLDER into the late pack file LATE."""
    index, parts = [], []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder).replace(os.sep, "/")
            if not LATE.match(rel):
                continue
            with open(path, "rb") as f:
                parts.append(f.read())
            index.append([rel, len(parts[-1])])
            os.remove(path)
    head = json.dumps(index, separators=(",", ":")).encode()
    with open(late + ".part", "wb") as f:
        f.write(struct.pack("<I", len(head)) + head)
        for p in parts:
            f.write(p)
    os.replace(late + ".part", late)
    return sum(len(p) for p in parts), len(parts)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    assets, out, late, sources = argv[1], argv[2], argv[3], argv[4:]
    text = characters(sources)
    tmp = out + ".part"
    shutil.rmtree(tmp, ignore_errors=True)
    for root, _, files in os.walk(assets):
        rel = os.path.relpath(root, assets)
        os.makedirs(os.path.join(tmp, rel), exist_ok=True)
        for name in files:
            src, dst = os.path.join(root, name), os.path.join(tmp, rel, name)
            if name.lower().endswith((".ttf", ".otf")):
                cut_font(src, dst, text)
            elif name.lower().endswith(".png"):
                repack_png(src, dst)
            elif name.lower().endswith(".wav"):
                halve_wav(src, dst)
            else:
                shutil.copyfile(src, dst)
    late_bytes, late_files = split_late(tmp, late)
    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)
    print(f"pack_assets: {len(text)} characters kept in the fonts; {late_files} files ({late_bytes} bytes) "
          f"in the late pack")


if __name__ == "__main__":
    main(sys.argv)
