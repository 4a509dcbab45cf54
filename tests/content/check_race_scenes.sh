#!/usr/bin/env bash
# Checks that each race scene is what racer make-race-scene writes from its track and the HUD.
#   check_race_scenes.sh RACER "0:Oval Speedway" "1:Harbour Circuit" ...   (race:track)
set -u
racer=$1
shift
failed=0
for race_track in "$@"; do
  "$racer" make-race-scene --race "${race_track%%:*}" --track "${race_track#*:}" --check || failed=1
done
exit $failed
