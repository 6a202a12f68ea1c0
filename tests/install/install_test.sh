#!/usr/bin/env bash
# The installed app: `cmake --install` into a DESTDIR holds everything a desktop needs in its
# place, the menu entry and the AppStream data validate, and the installed binary, started from
# another working directory without COLORBOOK_ASSETS, finds its assets and keeps its colourings in
# the XDG data folder.
#   install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$(dirname "$0")/common.sh"

DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix /opt/colorbook >"$WORK/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -5 "$WORK/install.log")"
P="$WORK/stage/opt/colorbook"
for f in bin/colorbook share/applications/colorbook.desktop share/metainfo/org.colorbook.Colorbook.metainfo.xml \
         share/man/man6/colorbook.6.gz share/icons/hicolor/scalable/apps/colorbook.svg share/doc/colorbook/copyright \
         share/colorbook/title/bg.png; do
  [ -f "$P/$f" ] || fail "$f is not installed"
done
for s in 48 64 128 256 512; do
  icon="$P/share/icons/hicolor/${s}x${s}/apps/colorbook.png"
  [ -f "$icon" ] || fail "no ${s}x${s} icon"
  file "$icon" | grep -q "PNG image data, $s x $s," || fail "the ${s}x${s} icon is $(file -b "$icon")"
done
[ ! -e "$P/share/colorbook/web" ] || fail "the browser's files are installed"
[ ! -e "$P/share/colorbook/desktop" ] || fail "the menu icons are installed among the assets as well"

desktop-file-validate "$P/share/applications/colorbook.desktop" || fail "desktop-file-validate refuses the menu entry"
appstreamcli validate --no-net "$P/share/metainfo/org.colorbook.Colorbook.metainfo.xml" >"$WORK/as.log" 2>&1 ||
  fail "appstreamcli refuses the metainfo: $(cat "$WORK/as.log")"
# The manual page formats without warnings.
zcat "$P/share/man/man6/colorbook.6.gz" >"$WORK/colorbook.6"
warnings=$(man --warnings=all -l "$WORK/colorbook.6" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "the manual page: $warnings"

# Started elsewhere, as a menu would (the home folder as working directory), without COLORBOOK_ASSETS.
run_installed "$P/bin/colorbook" "$WORK"
echo "install_test: installed into a DESTDIR under /opt/colorbook; the installed app ran from another folder"
