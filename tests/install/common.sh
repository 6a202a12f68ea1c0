# Shared by the install tests (sourced).

fail() { echo "$(basename "$0" .sh): $*" >&2; exit 1; }

# Runs the installed app BIN offscreen as a menu would start it: from a folder of its own, without
# COLORBOOK_ASSETS or any folder named, with WORK/home as the home folder. It must find its assets,
# draw the title and keep its store in the XDG data folder, never in the working directory.
run_installed() {
  local bin=$1 work=$2
  mkdir -p "$work/home" "$work/elsewhere"
  (cd "$work/elsewhere" && env -u COLORBOOK_ASSETS -u COLORBOOK_DATA -u COLORBOOK_EXPORT_DIR -u XDG_DATA_HOME \
     -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" SDL_AUDIODRIVER=dummy \
     "$bin" --offscreen --ads off --frames 20) >"$work/run.log" 2>&1 ||
    fail "the installed app failed: $(cat "$work/run.log")"
  [ -s "$work/elsewhere/colorbook-offscreen.png" ] || fail "no picture: $(cat "$work/run.log")"
  [ -e "$work/home/.local/share/colorbook/Colorbook.lock" ] || fail "the store is not in the XDG data folder"
  [ ! -e "$work/elsewhere/SaveData" ] || fail "a SaveData folder appeared in the working directory"
}
