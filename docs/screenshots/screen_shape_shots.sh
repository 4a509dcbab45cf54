#!/usr/bin/env bash
# The garage, its shop windows and the race screen with twelve racers at each screen shape:
# 4:3 (1024x768), 16:9 (1280x720), 21:9 (1680x720), 800x600 and a portrait window (720x1280).
# Pictures: docs/screenshots/shape_<moment>_<width>x<height>.png. From the repository root:
#   bash docs/screenshots/screen_shape_shots.sh build/release/src/app/racer [racer options...]
# SIZES="1024x768 1680x720" takes only those shapes; SUFFIX=_notch is added to the names (for
# a run with --safe-area, as a notched phone: SIZES=2400x1080 SUFFIX=_notch ... --safe-area 88,0,88,42). The shape_*_before.png pictures are the
# same script run on the layouts before the canvases expanded (commit 246e409, --asset-dir).
set -euo pipefail
racer="${1:-build/release/src/app/racer}"
shift || true
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for size in ${SIZES:-1024x768 1280x720 1680x720 800x600 720x1280}; do
  w=${size%x*} h=${size#*x}
  rm -rf "${data:?}"/*
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$racer" --script docs/screenshots/screen_shape_shots.json --data-dir "$data" --quality Medium \
    --width "$w" --height "$h" --log-level warning "$@"
  for shot in docs/screenshots/shape_*.png; do
    case "$shot" in *_[0-9]*x[0-9]*) continue ;; esac
    mv "$shot" "${shot%.png}_${size}${SUFFIX:-}.png"
  done
done
