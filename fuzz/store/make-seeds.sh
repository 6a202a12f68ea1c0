#!/usr/bin/env bash
# Regenerates the seed corpus fuzz/store/corpus/: the sample graphs written by our writer and by
# Mono's BinaryFormatter (tests/interop/NrbfPeer.cs). Needs c++, libdeflate, mono and mcs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/fuzz/store/corpus"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
# A small real PNG (8 x 6) from our encoder.
cat > "$tmp/png.cpp" <<'CPP'
#include "render/Texture.h"
#include <cstdio>
int main(int, char** argv) {
    cb::Texture t(8, 6);
    for (int y = 0; y < 6; ++y) for (int x = 0; x < 8; ++x) t.setPixel32(x, y, cb::Rgba8{uint8_t(x * 30), uint8_t(y * 40), 90, 255});
    auto b = t.encodePng();
    FILE* f = std::fopen(argv[1], "wb"); std::fwrite(b.data(), 1, b.size(), f); std::fclose(f);
}
CPP
c++ -std=c++20 -O1 -I"$root/src" "$tmp/png.cpp" "$root/src/render/Texture.cpp" "$root/src/codecs/Png.cpp" "$root/src/codecs/Inflate.cpp" "$root/src/codecs/RunDeflate.cpp" -ldeflate -o "$tmp/png"
"$tmp/png" "$tmp/seed.png"
c++ -std=c++20 -O1 -I"$root/src" "$root/fuzz/store/nrbf_seeds.cpp" "$root"/src/store/Nrbf*.cpp "$root"/src/base/AppState.cpp -o "$tmp/seeds"
"$tmp/seeds" "$out" "$tmp/seed.png"
mcs -nologo -out:"$tmp/Assembly-CSharp.exe" "$root/tests/interop/NrbfPeer.cs"
mkdir "$tmp/mono"
mono "$tmp/Assembly-CSharp.exe" write "$tmp/mono" "$tmp/seed.png"
mono "$tmp/Assembly-CSharp.exe" versions "$tmp/mono" "$tmp/seed.png"
for f in "$tmp"/mono/*.df; do cp "$f" "$out/mono-$(basename "$f" | tr _ -)"; done
ls -l "$out"
