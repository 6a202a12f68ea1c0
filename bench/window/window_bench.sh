#!/usr/bin/env bash
# What the app costs while it waits, in a real window: CPU and memory of each screen left idle,
# read from /proc, beside the peer (Tux Paint) run the same way; and the peak memory of a session
# that opens every sketch.
#
#   bench/window/window_bench.sh [--bin build/colorbook] [--size 1920x1080] [--secs 15] [--reps 5]
#                                [--core 3] [--settle 3] [--screens "title selection play"] (also: detail)
#                                [--no-session] [--no-peer] [--smaps DIR]
#
# Every run has a fresh working folder (no stored colourings) and its own Xvfb display at --size;
# the app's window is opened at the same size. The app (and the peer) is pinned to one core with
# taskset; Xvfb runs unpinned and its CPU is shown beside the app's, since drawing into a window
# also costs the X server. A screen is reached with real mouse clicks (xdotool) at positions taken
# from an offscreen dump of the same steps, then left alone for --settle seconds, then measured for
# --secs seconds: CPU = (utime + stime) / elapsed, RSS = VmRSS at the end. Five repetitions by
# default; the figures are the median and the range (min-max).
#
# The session opens all twelve sketches one after the other through the real window (a script at
# a fixed frame step: the locked ones through the simulated rewarded video), and reports VmHWM,
# the process's peak resident memory.
#
# The peer is Tux Paint (Debian package "tuxpaint"), started windowed at the same size on its
# blank canvas, with the same SDL audio driver; it is left out, with a note, when not installed.
# --smaps DIR keeps /proc/PID/smaps and status of each screen's last repetition in DIR.
set -euo pipefail

BIN=build/colorbook
SIZE=1920x1080
SECS=15
REPS=5
CORE=3
SETTLE=3
SCREENS="title selection play"
SESSION=1
PEER=1
SMAPS=""
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) BIN=$2; shift 2 ;;
    --size) SIZE=$2; shift 2 ;;
    --secs) SECS=$2; shift 2 ;;
    --reps) REPS=$2; shift 2 ;;
    --core) CORE=$2; shift 2 ;;
    --settle) SETTLE=$2; shift 2 ;;
    --screens) SCREENS=$2; shift 2 ;;
    --no-session) SESSION=0; shift ;;
    --no-peer) PEER=0; shift ;;
    --smaps) SMAPS=$2; shift 2 ;;
    -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
    *) echo "window_bench: unknown option $1" >&2; exit 2 ;;
  esac
done

for tool in Xvfb xdotool taskset awk; do
  command -v "$tool" >/dev/null || { echo "window_bench: $tool is not installed" >&2; exit 2; }
done
[ -x "$BIN" ] || { echo "window_bench: no app at $BIN (build it first)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
ASSETS=$(dirname "$BIN")/assets
W=${SIZE%x*}
H=${SIZE#*x}
[ -n "$SMAPS" ] && mkdir -p "$SMAPS" && SMAPS=$(cd "$SMAPS" && pwd)

WORK=$(mktemp -d)
XPID=""
APID=""
cleanup() {
  [ -n "$APID" ] && kill "$APID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

export SDL_AUDIODRIVER=dummy
TICK=$(getconf CLK_TCK)
DISPLAY_NO=$((100 + $$ % 100))
export DISPLAY=":$DISPLAY_NO"

now() { date +%s.%N; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

start_x() {
  Xvfb "$DISPLAY" -screen 0 "${W}x${H}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XPID=$!
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && return; sleep 0.1; done
  echo "window_bench: Xvfb did not start" >&2
  exit 1
}
stop_x() {
  kill "$XPID" 2>/dev/null || true
  wait "$XPID" 2>/dev/null || true
  XPID=""
}

# $1: the signal (the peer asks before it quits, so it is killed).
stop_app() {
  {
    kill -"${1:-TERM}" "$APID" || true
    for _ in $(seq 100); do kill -0 "$APID" || break; sleep 0.1; done
    kill -9 "$APID" || true
    wait "$APID" || true
  } 2>/dev/null
  APID=""
}

# The centre of an active object in an offscreen dump, as "x y" window pixels.
centre() {
  awk -v want="$2" '
    /"name":/ { gsub(/[",]/, "", $2); name = $2; act = 0; n = -1 }
    /"activeInHierarchy": true/ { act = 1 }
    /"rect":/ { n = 0; next }
    n >= 0 && n < 4 { gsub(/,/, ""); v[n++] = $1; if (n == 4 && act && name == want) { printf "%d %d\n", v[0] + v[2] / 2, v[1] + v[3] / 2; exit } }
  ' "$1"
}

probe() {
  mkdir -p "$WORK/probe"
  printf 'frames 10\ndump title.json\ntap @StartButton\nwait-ms 1500\ndump select.json\ntap @Slot0\nwait-ms 600\ndump detail.json\n' \
    >"$WORK/probe/probe.txt"
  (cd "$WORK/probe" && "$BIN" --data ./SaveData --export-dir ./SaveSketch --offscreen --size "$SIZE" --ads off --lang en --assets "$ASSETS" --script probe.txt) \
    >"$WORK/probe/log.txt" 2>&1 || { cat "$WORK/probe/log.txt" >&2; exit 1; }
  START_AT=$(centre "$WORK/probe/title.json" StartButton)
  SLOT_AT=$(centre "$WORK/probe/select.json" Slot0)
  PLAY_AT=$(centre "$WORK/probe/detail.json" DetailPlay)
  [ -n "$START_AT" ] && [ -n "$SLOT_AT" ] && [ -n "$PLAY_AT" ] || { echo "window_bench: layout probe failed" >&2; exit 1; }
}

# The visible window of process $1.
window_of() {
  local wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && { echo "$wid"; return; }
    sleep 0.1
  done
}

click() { xdotool mousemove --window "$1" $2 click 1; }

# Measures the running process APID for SECS seconds: "cpu% rss-MB xvfb-cpu%".
measure() {
  local t0 c0 x0 t1 c1 x1
  t0=$(now); c0=$(ticks "$APID"); x0=$(ticks "$XPID")
  sleep "$SECS"
  t1=$(now); c1=$(ticks "$APID"); x1=$(ticks "$XPID")
  local rss
  rss=$(status_kb "$APID" VmRSS)
  awk -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v hz="$TICK" -v rss="$rss" \
    'BEGIN { d = t1 - t0; printf "%.2f %.1f %.2f\n", 100 * (c1 - c0) / hz / d, rss / 1024, 100 * (x1 - x0) / hz / d }'
}

keep_smaps() {
  [ -n "$SMAPS" ] || return 0
  cat "/proc/$APID/smaps" >"$SMAPS/$1.smaps" 2>/dev/null || true
  cat "/proc/$APID/status" >"$SMAPS/$1.status" 2>/dev/null || true
}

# One repetition of one screen of the app: prints "cpu rss xcpu".
run_screen() {
  local screen=$1 dir="$WORK/run-$1-$2"
  mkdir -p "$dir"
  start_x
  (cd "$dir" && exec taskset -c "$CORE" "$BIN" --data ./SaveData --export-dir ./SaveSketch --size "$SIZE" --lang en --assets "$ASSETS") >"$dir/log.txt" 2>&1 &
  APID=$!
  local wid
  wid=$(window_of "$APID")
  [ -n "$wid" ] || { echo "window_bench: no window: $(cat "$dir/log.txt")" >&2; exit 1; }
  sleep 2
  if [ "$screen" != title ]; then click "$wid" "$START_AT"; sleep 2.5; fi
  if [ "$screen" = detail ] || [ "$screen" = play ]; then click "$wid" "$SLOT_AT"; sleep 1; fi
  if [ "$screen" = play ]; then click "$wid" "$PLAY_AT"; sleep 2.5; fi
  sleep "$SETTLE"
  local out
  out=$(measure)
  keep_smaps "$screen"
  stop_app
  stop_x
  echo "$out"
}

run_peer() {
  local dir="$WORK/peer-$1"
  mkdir -p "$dir/home" "$dir/save"
  start_x
  (cd "$dir" && HOME="$dir/home" exec taskset -c "$CORE" tuxpaint --windowed "--${W}x${H}" --nolockfile \
     --startblank --savedir "$dir/save") >"$dir/log.txt" 2>&1 &
  APID=$!
  local wid
  wid=$(window_of "$APID")
  [ -n "$wid" ] || { echo "window_bench: the peer opened no window: $(tail -5 "$dir/log.txt")" >&2; exit 1; }
  # It opens its window first and loads its brushes, stamps and fonts for some seconds after.
  sleep 8
  sleep "$SETTLE"
  local out
  out=$(measure)
  keep_smaps peer
  stop_app KILL
  stop_x
  echo "$out"
}

session_script() {
  {
    echo "frames 30"; echo "tap @StartButton"; echo "wait-ms 1500"
    for n in $(seq 12); do
      local s=$(((n - 1) % 6))
      [ "$n" = 7 ] && { echo "tap @PageNext"; echo "frames 30"; }
      # Sketches 4 to 12 start locked: the simulated rewarded video opens each.
      [ "$n" -ge 4 ] && { echo "tap @Lock$s"; echo "wait-ms 1500"; echo "tap @SimAdClose"; echo "frames 40"; }
      echo "tap @Slot$s"; echo "frames 10"; echo "tap @DetailPlay"; echo "wait-ms 1500"
      # Home, then the interstitial that follows it.
      echo "tap @PlayHome"; echo "wait-ms 1000"; echo "tap @SimAdClose"; echo "frames 30"
      echo "tap @DetailHome"; echo "frames 20"
    done
    echo "wait-ms 500"
  } >"$1"
}

# One session in a real window: prints the peak RSS in MB.
run_session() {
  local dir="$WORK/session-$1"
  mkdir -p "$dir"
  session_script "$dir/session.txt"
  start_x
  (cd "$dir" && CB_ADS_LOAD_MS=0 CB_ADS_VIDEO_MS=300 CB_ADS_INTERSTITIAL_MS=300 exec taskset -c "$CORE" "$BIN" --data ./SaveData --export-dir ./SaveSketch \
     --size "$SIZE" --lang en --ads fill --assets "$ASSETS" --script session.txt) >"$dir/log.txt" 2>&1 &
  APID=$!
  local hwm=0 v
  while kill -0 "$APID" 2>/dev/null; do
    v=$(status_kb "$APID" VmHWM 2>/dev/null || true)
    [ -n "$v" ] && hwm=$v
    sleep 0.05
  done
  local rc=0
  wait "$APID" || rc=$?
  APID=""
  stop_x
  local opened
  opened=$(ls "$dir/SaveData" 2>/dev/null | grep -c '^Sketch0[0-9][0-9]\.df$' || true)
  [ "$rc" = 0 ] && [ "$opened" = 12 ] || { echo "window_bench: the session failed (exit $rc, $opened sketches stored): $(tail -3 "$dir/log.txt")" >&2; exit 1; }
  awk -v k="$hwm" 'BEGIN { printf "%.1f\n", k / 1024 }'
}

# "median (min-max)" of the numbers on stdin.
summary() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f (%.1f-%.1f)", m, v[1], v[NR] }'
}

probe
echo "Real window ${SIZE} under Xvfb, pinned to core ${CORE}, ${SECS} s idle after ${SETTLE} s settling, ${REPS} repetitions;"
echo "median (min-max). $(nproc) cores; load average now: $(cut -d' ' -f1-3 /proc/loadavg) (shared machine)."
echo "SDL render driver: ${SDL_RENDER_DRIVER:-not set, SDL picks}."
printf '%-22s %-22s %-22s %-22s\n' "screen" "CPU % of a core" "RSS MB" "Xvfb CPU %"
declare -A RESULT
for screen in $SCREENS; do
  : >"$WORK/$screen.txt"
  for r in $(seq "$REPS"); do run_screen "$screen" "$r" >>"$WORK/$screen.txt"; done
  printf '%-22s %-22s %-22s %-22s\n' "colorbook $screen" "$(cut -d' ' -f1 "$WORK/$screen.txt" | summary)" \
    "$(cut -d' ' -f2 "$WORK/$screen.txt" | summary)" "$(cut -d' ' -f3 "$WORK/$screen.txt" | summary)"
done
if [ "$PEER" = 1 ]; then
  if command -v tuxpaint >/dev/null; then
    : >"$WORK/peer.txt"
    for r in $(seq "$REPS"); do run_peer "$r" >>"$WORK/peer.txt"; done
    printf '%-22s %-22s %-22s %-22s\n' "tuxpaint (canvas)" "$(cut -d' ' -f1 "$WORK/peer.txt" | summary)" \
      "$(cut -d' ' -f2 "$WORK/peer.txt" | summary)" "$(cut -d' ' -f3 "$WORK/peer.txt" | summary)"
  else
    echo "tuxpaint (canvas)      not installed: the peer is the Debian package \"tuxpaint\" (apt-get install tuxpaint)"
  fi
fi
if [ "$SESSION" = 1 ]; then
  : >"$WORK/session.txt"
  for r in $(seq "$REPS"); do run_session "$r" >>"$WORK/session.txt"; done
  echo "session opening all 12 sketches: peak RSS (VmHWM) $(summary <"$WORK/session.txt") MB"
fi
