#!/usr/bin/env bash
# A bad command line ends with a one-line message and exit status 2: every number is checked
# for its range as text (before it could wrap or saturate), every name for being there.
set -uo pipefail
racer="$1"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fails=0
check() {
  local out status
  out=$(timeout 20 "$racer" "$@" 2>&1 >/dev/null)
  status=$?
  local shown
  shown=$(printf '%q ' "$@")
  if [ "$status" -ne 2 ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ]; then
    echo "FAILED: racer ${shown}-> status $status, message: $out"
    fails=$((fails + 1))
  else
    echo "ok: racer ${shown}-> $out"
  fi
}
check --bogus
check --frames -3
check --frames abc
check --frames 1.5
check --frames 0
check --frames 4294967296
check --frames 99999999999999999999
check --seconds 0
check --seconds -2
check --seconds inf
check --seconds nan
check --seconds 1e400
check --seconds 2000000
check --seed -1
check --seed 1.5
check --seed 18446744073709551616
check --frame-time 1
check --frame-time nan
check --width 1e9
check --height abc
check --log-level loud
check --frames 3 --seconds 2
check --data-dir ""
check --asset-dir ""
check --scene ""
check --script ""
check --store-log ""
check race --race -1 --data-dir "$data"
check race --race 99999999999
check race --racers 0
check race --racers 4294967297
check race --laps 1e3
check race --car -1
check race --seed -1
check race --max-seconds inf
check race --max-seconds nan
check race --json ""
check race --data-dir ""
check make-race-scene --track "" --race 0
check make-race-scene --track "Oval Speedway" --race -1
check make-race-scene --track "Oval Speedway" --race 0 --ready-time nan
check make-race-scene --track "Oval Speedway" --race 0 --ready-time 61
check edit waypoints --scene "0Oval Speedway" --total 0
check edit waypoints --scene "0Oval Speedway" --total 4294967297
check --autopilot --race -3
check --autopilot --racers 0
check --autopilot --laps 99999999999
exit "$fails"
