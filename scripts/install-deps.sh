#!/usr/bin/env bash
# Installs the Debian packages Colorbook needs to build, run and test.
# Quiet when everything is already there; non-interactive; uses sudo when not root.
#   install-deps.sh        what the desktop build, its tests and benchmarks need
#   install-deps.sh --web  that, and what the browser build needs (make web)
#   install-deps.sh --web --browser  that, and the browsers, their drivers and node that its tests
#                                    run in (make test-web)
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libdeflate-dev libpng-dev zlib1g-dev
  libisal-dev
  nlohmann-json3-dev
  libcairo2-dev librsvg2-dev
  fonts-nanum
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  mono-mcs mono-runtime
  libopencv-dev
  xvfb xdotool xauth x11-apps
  desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db
  poppler-utils  # pdftoppm: the print tests render the PDF back to pixels
)

# The browser build: Debian's emscripten (offline; its JavaScript optimiser needs node's acorn
# parser), binaryen's optimiser, and fontTools to cut the fonts down for the download.
WEB_PKGS=(emscripten node-acorn binaryen python3-fonttools)
# The browser build's tests, driven by node: Debian's chromium (headless, over its DevTools pipe),
# Firefox ESR (over WebDriver BiDi) and WebKitGTK's WebDriver with its MiniBrowser, both in a window
# under Xvfb; the Mesa drivers give them WebGL2 there. npm installs the drivers' WebSocket package.
BROWSER_PKGS=(chromium nodejs firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb xauth libgl1-mesa-dri)
for flag in "$@"; do
  case "$flag" in
    --web) PKGS+=("${WEB_PKGS[@]}") ;;
    --browser)
      PKGS+=("${BROWSER_PKGS[@]}")
      # npm comes with some builds of nodejs; Debian's own nodejs has it as a package of its own.
      command -v npm >/dev/null 2>&1 || PKGS+=(npm)
      ;;
    *) echo "install-deps: unknown option $flag" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
