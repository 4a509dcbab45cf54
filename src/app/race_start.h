#pragma once
// What the garage hands over when it starts a race, for the commands that start races
// without it: the laps, the car and the choice through the store (in one transaction), the
// racer count through the shared race record only.
#include <optional>

namespace racer {

class ProgressStore;
class RaceData;

/// `race` must be a valid race of `data`. `car` is written as the player's car when given.
void handOverRaceStart(ProgressStore& store, RaceData& data, int race, int laps, int racers,
                       std::optional<int> car = std::nullopt);

}  // namespace racer
