#!/usr/bin/env bash
# The same moments at each quality level: docs/screenshots/quality_race_low.png, _medium, _high
# and quality_showroom_low.png, _medium, _high.
#   bash docs/screenshots/quality_shots.sh build/release/src/app/racer
set -euo pipefail
racer="${1:-build/release/src/app/racer}"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for level in Low Medium High; do
  rm -rf "${data:?}"/*
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$racer" --script docs/screenshots/quality_shot.json --data-dir "$data" --quality "$level" --log-level warning
  for shot in race showroom; do
    mv "docs/screenshots/quality_$shot.png" "docs/screenshots/quality_${shot}_${level,,}.png"
  done
done
