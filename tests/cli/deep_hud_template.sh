#!/usr/bin/env bash
# A HUD template nested thousands of levels deep once overflowed the stack of make-race-scene.
# It must end with one line naming the file and the nesting, exit status 1, and no scene written.
set -euo pipefail
racer="$1"
assets="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/templates"
ln -s "$assets/data" "$dir/data"
ln -s "$assets/tracks" "$dir/tracks"
ln -s "$assets/settings" "$dir/settings"
{
  printf '{"object": '
  for _ in $(seq 9000); do printf '{"name": "panel", "children": ['; done
  printf '{"name": "label"}'
  for _ in $(seq 9000); do printf ']}'; done
  printf '}\n'
} >"$dir/templates/Deep HUD.json"
set +e
message=$("$racer" make-race-scene --asset-dir "$dir" --track "Oval Speedway" --race 0 \
  --hud-template "Deep HUD" --out "$dir/out.json" 2>&1 >/dev/null)
status=$?
set -e
echo "exit $status: $message"
test "$status" -eq 1
test "$(printf '%s\n' "$message" | wc -l)" -eq 1
grep -q 'Deep HUD.json: line 1, column [0-9]*: arrays and objects nest deeper than 256 levels' <<<"$message"
test ! -e "$dir/out.json"
