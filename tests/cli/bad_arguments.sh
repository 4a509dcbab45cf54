#!/usr/bin/env bash
# A bad command line ends with a one-line message and exit status 2.
set -uo pipefail
racer="$1"
fails=0
check() {
  local out status
  out=$("$racer" "$@" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne 2 ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ]; then
    echo "FAILED: racer $* -> status $status, message: $out"
    fails=$((fails + 1))
  else
    echo "ok: racer $* -> $out"
  fi
}
check --bogus
check --frames -3
check --frames abc
check --seconds 0
check --frame-time 1
check --log-level loud
check --frames 3 --seconds 2
exit "$fails"
