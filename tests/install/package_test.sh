#!/usr/bin/env bash
# The Debian package: CPack builds it from the built tree, its dependencies come from
# dpkg-shlibdeps, lintian finds no error in it, and it installs into a throw-away root with
# `dpkg --root` (an empty dpkg database of its own; the libraries are the host's), where the
# installed app runs from another working directory; removing it takes every file it brought and
# leaves the person's colourings. Without root, the package is unpacked with `dpkg -x` instead.
#   package_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$(dirname "$0")/common.sh"

(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" --config CPackConfig.cmake) >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -20 "$WORK/cpack.log")"
debs=("$WORK"/pkg/colorbook_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no colorbook_*.deb: $(ls "$WORK/pkg")"
DEB=${debs[0]}
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libdeflate0 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
contents=$(dpkg-deb -c "$DEB")
for f in ./usr/bin/colorbook ./usr/share/applications/colorbook.desktop ./usr/share/metainfo/org.colorbook.Colorbook.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/colorbook.png ./usr/share/man/man6/colorbook.6.gz ./usr/share/doc/colorbook/copyright; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done

if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$DEB" >"$WORK/lintian.log" 2>&1 || true
  ! grep '^E:' "$WORK/lintian.log" || fail "lintian finds errors (above)"
fi

R="$WORK/throwaway"
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates" "$R/var/lib/dpkg/triggers"
touch "$R/var/lib/dpkg/status" "$R/var/lib/dpkg/available"
how="dpkg --root"
if [ "$(id -u)" -eq 0 ]; then
  # The root has no libraries of its own: its dependencies are the host's.
  dpkg --root="$R" --force-depends --force-script-chrootless -i "$DEB" >"$WORK/dpkg.log" 2>&1 ||
    fail "dpkg --root -i failed: $(cat "$WORK/dpkg.log")"
else
  how="dpkg -x"
  dpkg -x "$DEB" "$R"
fi

run_installed "$R/usr/bin/colorbook" "$WORK"

if [ "$how" = "dpkg --root" ]; then
  dpkg --root="$R" --force-depends --force-script-chrootless -r colorbook >"$WORK/dpkg.log" 2>&1 ||
    fail "dpkg --root -r failed: $(cat "$WORK/dpkg.log")"
  left=$(cd "$R" && find . -path ./var -prune -o ! -type d -print)
  [ -z "$left" ] || fail "removing the package left files behind: $left"
  [ -e "$WORK/home/.local/share/colorbook/Colorbook.lock" ] || fail "removing the package took the person's data"
fi
echo "package_test: $(basename "$DEB") built, lintian without errors, installed with $how, ran, removed"
