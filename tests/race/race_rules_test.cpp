// The race rules without a scene: which passages count, laps, the finish, and the standings.
#include "race/race_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "support/test_names.h"

namespace racer::test {
namespace {

using Outcome = Passage::Outcome;

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::NotNext: return "NotNext";
    case Outcome::Checkpoint: return "Checkpoint";
    case Outcome::Lap: return "Lap";
    case Outcome::Finish: return "Finish";
    case Outcome::AfterFinish: return "AfterFinish";
  }
  return "?";
}

struct PassageCase {
  const char* name;
  Course course;
  std::vector<int> passages;  // checkpoint numbers the racer's car enters, in order
  Outcome last;               // what the last of them came to
  int checkpointsPassed;
  int lap;
  float score;
  bool finished;
  int target;  // checkpoint aimed at afterwards (0-based)
};

void PrintTo(const PassageCase& c, std::ostream* os) { *os << c.name; }

struct Passages : ::testing::TestWithParam<PassageCase> {};

// A racer in 3rd place from the start line (aiming at checkpoint 1) drives through the gates.
TEST_P(Passages, CountOnlyTheNextCheckpoint) {
  const PassageCase& c = GetParam();
  const RaceRules rules(c.course);
  RacerProgress racer;
  racer.position = 3;
  int target = 0;
  Passage passage;
  for (int checkpoint : c.passages) {
    passage = rules.pass(racer, checkpoint);
    if (passage.target >= 0) target = passage.target;
  }
  EXPECT_STREQ(outcomeName(passage.outcome), outcomeName(c.last));
  EXPECT_EQ(racer.checkpointsPassed, c.checkpointsPassed);
  EXPECT_EQ(racer.lap, c.lap);
  EXPECT_FLOAT_EQ(racer.positionScore, c.score);
  EXPECT_EQ(racer.finishedRace, c.finished);
  EXPECT_EQ(target, c.target);
  EXPECT_EQ(racer.finalStanding, c.finished ? 3 : 0);
  EXPECT_FLOAT_EQ(racer.finishTime, 0.0f);  // a passage keeps no time
}

const Course kFour{4, 2};  // four checkpoints, two laps

INSTANTIATE_TEST_SUITE_P(
    RaceRules, Passages,
    ::testing::Values(
        PassageCase{"first checkpoint", kFour, {1}, Outcome::Checkpoint, 1, 1, 2, false, 1},
        PassageCase{"a repeat", kFour, {1, 1, 1}, Outcome::NotNext, 1, 1, 2, false, 1},
        PassageCase{"a skip", kFour, {2, 3}, Outcome::NotNext, 0, 1, 0, false, 0},
        // Checkpoint 2 missed: 3, 4 and the line count for nothing until 2 is driven through.
        PassageCase{"a missed checkpoint", kFour, {1, 3, 4, 1, 2}, Outcome::Checkpoint, 2, 1, 4, false, 2},
        PassageCase{"backwards after two", kFour, {1, 2, 1}, Outcome::NotNext, 2, 1, 4, false, 2},
        // Driven backwards from the start a lap brings one checkpoint (1), and no lap.
        PassageCase{"a lap driven backwards", kFour, {4, 3, 2, 1}, Outcome::Checkpoint, 1, 1, 2, false, 1},
        PassageCase{"two laps driven backwards", kFour, {4, 3, 2, 1, 4, 3, 2, 1}, Outcome::NotNext, 2, 1, 4, false, 2},
        PassageCase{"one lap", kFour, {1, 2, 3, 4}, Outcome::Lap, 0, 2, 108, false, 0},
        // The finish line stays the target of the last lap.
        PassageCase{"the last lap", kFour, {1, 2, 3, 4, 1, 2, 3, 4}, Outcome::Finish, 0, 2, 116, true, 3},
        PassageCase{"scoring on after the finish", kFour, {1, 2, 3, 4, 1, 2, 3, 4, 1}, Outcome::Checkpoint, 1, 2, 118, true, 1},
        PassageCase{"a lap after the finish", kFour, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}, Outcome::AfterFinish, 0, 2, 124, true, 3},
        PassageCase{"a one-lap race", Course{4, 1}, {1, 2, 3, 4}, Outcome::Finish, 0, 1, 8, true, 3},
        PassageCase{"a course of one checkpoint", Course{1, 3}, {1, 1}, Outcome::Lap, 0, 3, 204, false, 0},
        PassageCase{"a course of one checkpoint, finished", Course{1, 3}, {1, 1, 1}, Outcome::Finish, 0, 3, 206, true, 0},
        PassageCase{"a gate past the course's last", Course{4, 2}, {5}, Outcome::NotNext, 0, 1, 0, false, 0}),
    NameByText{});

TEST(RaceRules, TheFinalStandingStaysWhileTheFinishedRacerKeepsScoring) {
  const RaceRules rules(Course{4, 1});
  RacerProgress racer;
  racer.position = 3;
  for (int cp : {1, 2, 3, 4}) rules.pass(racer, cp);
  ASSERT_TRUE(racer.finishedRace);
  racer.position = 1;  // overtakes the others after the line
  for (int cp : {1, 2, 3, 4}) rules.pass(racer, cp);
  EXPECT_EQ(racer.finalStanding, 3);
  EXPECT_EQ(racer.lap, 1);
}

TEST(RaceRules, ARacerOnALapPastTheLastIsFinishedWithTheRaceTime) {
  const RaceRules rules(Course{4, 2});
  RacerProgress onLastLap, pastIt, finished;
  onLastLap.lap = 2;
  pastIt.lap = 3;
  pastIt.position = 5;
  finished.lap = 3;
  finished.finishedRace = true;
  finished.finishTime = 10.0f;
  EXPECT_FALSE(rules.finishPastLastLap(onLastLap, 60.0f));
  EXPECT_TRUE(rules.finishPastLastLap(pastIt, 60.0f));
  EXPECT_FALSE(rules.finishPastLastLap(finished, 60.0f));
  EXPECT_FALSE(onLastLap.finishedRace);
  EXPECT_TRUE(pastIt.finishedRace);
  EXPECT_EQ(pastIt.finalStanding, 5);
  EXPECT_FLOAT_EQ(pastIt.finishTime, 60.0f);
  EXPECT_FLOAT_EQ(finished.finishTime, 10.0f);
}

// ---- Standings -----------------------------------------------------------------------------

struct RankCase {
  const char* name;
  std::vector<float> scores;
  std::vector<int> places;
};

void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

struct Ranks : ::testing::TestWithParam<RankCase> {};

TEST_P(Ranks, PlacesFollowTheScoresAndTiesShareTheWorstPlace) {
  const RankCase& c = GetParam();
  std::vector<RacerProgress> racers(c.scores.size());
  for (size_t i = 0; i < racers.size(); ++i) {
    racers[i].position = int32_t(i) + 1;  // as the race starts
    racers[i].totalScore = c.scores[i];
  }
  Standings standings;
  standings.rank(racers);
  std::vector<int> places;
  for (const RacerProgress& r : racers) places.push_back(r.position);
  EXPECT_EQ(places, c.places);
}

const float kNaN = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    RaceRules, Ranks,
    ::testing::Values(
        RankCase{"one racer", {-3.5f}, {1}},
        RankCase{"in order", {10, 6, 2}, {1, 2, 3}},
        RankCase{"reversed", {2, 6, 10}, {3, 2, 1}},
        RankCase{"two level at the front", {10, 10, 6, 2}, {2, 2, 3, 4}},
        RankCase{"two level behind", {10, 6, 6, 2}, {1, 3, 3, 4}},
        RankCase{"all level", {4, 4, 4}, {3, 3, 3}},
        // Not a number: it keeps the place it had, and the others rank among themselves.
        RankCase{"a score that is not a number", {10, kNaN, 6}, {1, 2, 2}},
        RankCase{"twelve racers",
                 {1, 12, 2, 11, 3, 10, 4, 9, 5, 8, 6, 7},
                 {12, 1, 11, 2, 10, 3, 9, 4, 8, 5, 7, 6}}),
    NameByText{});

struct PanelCase {
  const char* name;
  int racers;
  int playerPlace;
  std::vector<int32_t> lines;  // places listed, top to bottom
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

struct PanelLines : ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelLines, ListTheTopAndThePlayersNeighbourhood) {
  const PanelCase& c = GetParam();
  EXPECT_EQ(Standings::panelPlaces(c.racers, c.playerPlace), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    RaceRules, PanelLines,
    ::testing::Values(
        PanelCase{"one racer", 1, 1, {1}},
        PanelCase{"five racers, player last", 5, 5, {1, 2, 3, 4, 5}},
        PanelCase{"eight racers, player last", 8, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        PanelCase{"nine racers, player eighth", 9, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        PanelCase{"nine racers, player last", 9, 9, {1, 2, 3, 4, 5, 7, 8, 9}},
        PanelCase{"twelve racers, player first", 12, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
        PanelCase{"twelve racers, player tenth", 12, 10, {1, 2, 3, 4, 5, 8, 9, 10}},
        PanelCase{"twelve racers, player last", 12, 12, {1, 2, 3, 4, 5, 10, 11, 12}},
        PanelCase{"a player place outside the race", 12, 13, {1, 2, 3, 4, 5}}),
    NameByText{});

// Passages and distances together: a lap ahead beats any number of checkpoints, a checkpoint
// ahead beats being close, and between equals the one nearer its next checkpoint is ahead.
TEST(RaceRules, TheStandingsOrderLapsThenCheckpointsThenDistance) {
  const RaceRules rules(Course{4, 3});
  struct Racer {
    std::vector<int> passages;
    float distance;  // to the next checkpoint (m)
  };
  const Racer field[] = {
      {{1, 2, 3}, 50},         // lap 1, three checkpoints, further
      {{1, 2, 3, 4}, 400},     // lap 2, far from checkpoint 1
      {{}, 0},                 // still on the line
      {{1, 2, 3}, 10},         // lap 1, three checkpoints, closer
      {{1}, 5},                // lap 1, one checkpoint
  };
  std::vector<RacerProgress> racers(std::size(field));
  for (size_t i = 0; i < racers.size(); ++i) {
    for (int cp : field[i].passages) rules.pass(racers[i], cp);
    RaceRules::measure(racers[i], field[i].distance);
  }
  Standings standings;
  standings.rank(racers);
  std::vector<int> places;
  for (const RacerProgress& r : racers) places.push_back(r.position);
  EXPECT_EQ(places, (std::vector<int>{3, 1, 5, 2, 4}));
}

// The distance costs (distance / 500 m)^2: from about 700 m it outweighs a checkpoint.
TEST(RaceRules, FarFromItsNextCheckpointARacerFallsBehindOneWithACheckpointFewer) {
  std::vector<RacerProgress> racers(2);
  racers[0].positionScore = 6.0f;  // three checkpoints, 800 m on
  racers[1].positionScore = 4.0f;  // two, 100 m on
  RaceRules::measure(racers[0], 800.0f);
  RaceRules::measure(racers[1], 100.0f);
  EXPECT_NEAR(racers[0].totalScore, 6.0f - 2.56f, 1e-4);
  EXPECT_NEAR(racers[1].totalScore, 4.0f - 0.04f, 1e-4);
  EXPECT_FLOAT_EQ(racers[0].checkpointDistance, 800.0f);
  EXPECT_FLOAT_EQ(racers[0].distanceScore, -2.56f);
  Standings standings;
  standings.rank(racers);
  EXPECT_EQ(racers[0].position, 2);
  EXPECT_EQ(racers[1].position, 1);
}

}  // namespace
}  // namespace racer::test
