#!/usr/bin/env bash
# Draws the render test scene in a real window (Xvfb, software OpenGL), writes frame 30
# as a PNG and checks the picture. Skips (77) where Xvfb is not installed.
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
# The run must open a window even when the caller has no display of its own.
unset WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 1280x720x24" \
  "$racer" --scene RenderTest --frames 30 --screenshot "$dir/frame.png" \
  --width 960 --height 540 --data-dir "$dir/data" --log-level warning
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAILED: racer exited with status $status"
  exit 1
fi
"$check" "$dir/frame.png" RenderTest
