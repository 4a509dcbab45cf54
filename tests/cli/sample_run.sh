#!/usr/bin/env bash
# The sample scene greets after a delayed call and counts its runs in the save store:
# a second run must see the first run's value.
set -euo pipefail
racer="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
first=$("$racer" --headless --scene Sample --seconds 5 --data-dir "$dir" --log-level warning)
second=$("$racer" --headless --scene Sample --seconds 5 --data-dir "$dir" --log-level warning)
echo "$first"
echo "$second"
grep -q 'this is run 1' <<<"$first"
grep -q 'this is run 2' <<<"$second"
test "$(grep -c 'Greeter says hello' <<<"$first")" -eq 2
test -f "$dir/progress.db"
