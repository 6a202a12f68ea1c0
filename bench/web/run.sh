#!/usr/bin/env bash
# The WebAssembly build's heavy work against the native build's, side by side on one core:
# bench/web/wasm_bench.cpp built three ways from the same sources and run in turn, round after
# round: native as the desktop app ships (libdeflate inflates), native with our own inflater (the
# browser's codec, compiled natively), and WebAssembly (as the browser build compiles it) under
# node.
#
#   bench/web/run.sh [ASSET_DIR] [ROUNDS] [CORE]   (defaults: build/assets, 15, 3)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ASSETS=${1:-$ROOT/build/assets}
ROUNDS=${2:-15}
CORE=${3:-3}
OUT=$ROOT/build-web-bench
mkdir -p "$OUT"
SRC=("$ROOT/bench/web/wasm_bench.cpp" "$ROOT/src/paper/RegionSegmenter.cpp" "$ROOT/src/paper/PartMask.cpp"
     "$ROOT/src/render/Texture.cpp" "$ROOT/src/codecs/Png.cpp" "$ROOT/src/codecs/RunDeflate.cpp"
     "$ROOT/src/codecs/Inflate.cpp")
INC=(-I"$ROOT/src" -I"$ROOT/bench/platform")

# The native builds: the release flags of the desktop build (-O2), this machine's baseline CPU.
g++ -O2 -std=c++20 "${INC[@]}" "${SRC[@]}" -ldeflate -o "$OUT/wasm_bench_native"
g++ -O2 -std=c++20 -DCB_OWN_INFLATE "${INC[@]}" "${SRC[@]}" -o "$OUT/wasm_bench_native_own"
# WebAssembly with the flags of the browser build (cmake/web.cmake): -O3, wasm SIMD for the same
# four files. The toolchain's JavaScript optimiser needs node's acorn parser (Debian: node-acorn).
EMFLAGS=(-O3 -std=c++20 -fexceptions -DCB_OWN_INFLATE "${INC[@]}")
OBJS=()
for f in src/paper/RegionSegmenter.cpp src/codecs/Inflate.cpp src/codecs/Png.cpp src/codecs/RunDeflate.cpp; do
  o="$OUT/$(basename "$f" .cpp).o"
  em++ "${EMFLAGS[@]}" -msimd128 -msse2 -c "$ROOT/$f" -o "$o"
  OBJS+=("$o")
done
NODE_PATH=/usr/share/nodejs em++ "${EMFLAGS[@]}" "$ROOT/bench/web/wasm_bench.cpp" "$ROOT/src/paper/PartMask.cpp" \
  "$ROOT/src/render/Texture.cpp" "${OBJS[@]}" \
  -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -o "$OUT/wasm_bench.js"

echo "# core $CORE, $ROUNDS rounds each; columns: case, median, min, max (ms)"
echo "## native (libdeflate inflate)"
taskset -c "$CORE" "$OUT/wasm_bench_native" "$ASSETS" "$ROUNDS"
echo "## native (our own inflate)"
taskset -c "$CORE" "$OUT/wasm_bench_native_own" "$ASSETS" "$ROUNDS"
echo "## wasm under node $(node --version)"
taskset -c "$CORE" node --no-experimental-fetch "$OUT/wasm_bench.js" "$ASSETS" "$ROUNDS"
