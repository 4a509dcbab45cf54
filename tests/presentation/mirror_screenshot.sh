#!/usr/bin/env bash
# Draws the mirror test scene in a real window (Xvfb, software OpenGL) at a quality level with
# texture cameras, writes frame 30 as a PNG and checks the rear-view mirror in it. Skips (77)
# where Xvfb is not installed.
set -uo pipefail
racer="$1"
check="$2"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIP: xvfb-run is not installed"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1
unset WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 1280x720x24" \
  "$racer" --scene MirrorTest --frames 30 --screenshot "$dir/frame.png" --quality Medium \
  --width 960 --height 540 --data-dir "$dir/data" --log-level warning
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAILED: racer exited with status $status"
  exit 1
fi
"$check" "$dir/frame.png"
