// Standings in the race scene: distances measured to each racer's target, places, labels and
// the panel layout for nine racers or more.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "race_world.h"
#include "support/test_names.h"

namespace racer::test {
namespace {

struct Standings : RaceWorld {
  void setUpRace(int racers, int checkpointCount = 4) {
    makeManager(racers, checkpointCount);
    activateManager();
    placeRacers();
  }
  /// Every racer on the same spot; places then follow positionScore alone.
  void scoreForPlaces(const std::vector<int>& places) {
    for (size_t i = 0; i < places.size(); ++i) info(i).positionScore = float(100 - 2 * places[i]);
  }
  std::vector<int> places() {
    std::vector<int> out;
    for (const RacerInfo& r : manager->racerInfo) out.push_back(r.position);
    return out;
  }
  RectTransform& row(int place) {
    return *manager->managerReference.positionObject.at(size_t(place - 1));
  }
  bool rowShown(int place) { return row(place).gameObject().activeSelf(); }
};

TEST_F(Standings, SingleRacerIsFirstEveryFrameAndThePanelIsLeftAlone) {
  setUpRace(1);
  const Vec2 authored = row(1).anchoredPosition;
  simulate(0.5);
  EXPECT_EQ(info(0).position, 1);
  EXPECT_EQ(manager->managerReference.playerPositionText->text, "1/1");
  EXPECT_EQ(manager->managerReference.playerLapText->text, "Lap     1 / 2");
  EXPECT_EQ(manager->managerReference.positionText[0]->text, "1   Player");
  EXPECT_EQ(row(1).anchoredPosition, authored);
}

struct RowsCase {
  const char* name;
  int racers;
  int playerPlace;
  std::vector<int> shown;  // places whose rows are visible
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

struct PanelRows : Standings, ::testing::WithParamInterface<RowsCase> {};

// Twelve rows as the shipped HUD has them, for every kind of racer count: rows for places nobody
// takes are hidden, at most eight rows show, and no two shown rows share a place on the panel.
TEST_P(PanelRows, EveryShownRowHasItsOwnPlace) {
  const RowsCase& c = GetParam();
  standingsRows = 12;
  setUpRace(c.racers);
  std::vector<int> wanted{c.playerPlace};  // the opponents fill the other places in order
  for (int p = 1; p <= c.racers; ++p)
    if (p != c.playerPlace) wanted.push_back(p);
  scoreForPlaces(wanted);
  simulate(0.1);
  ASSERT_EQ(info(0).position, c.playerPlace);
  ASSERT_EQ(manager->managerReference.positionObject.size(), 12u);
  std::vector<int> shown;
  for (int place = 1; place <= 12; ++place)
    if (rowShown(place)) shown.push_back(place);
  EXPECT_EQ(shown, c.shown);
  // Top to bottom in the order of the places shown.
  for (size_t k = 1; k < shown.size(); ++k)
    EXPECT_LT(row(shown[k]).anchoredPosition.y, row(shown[k - 1]).anchoredPosition.y)
        << "place " << shown[k] << " is not below place " << shown[k - 1];
}

INSTANTIATE_TEST_SUITE_P(
    Standings, PanelRows,
    ::testing::Values(RowsCase{"one racer", 1, 1, {1}},
                      RowsCase{"four racers", 4, 2, {1, 2, 3, 4}},
                      RowsCase{"eight racers", 8, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
                      RowsCase{"nine racers, player first", 9, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
                      RowsCase{"nine racers, player last", 9, 9, {1, 2, 3, 4, 5, 7, 8, 9}},
                      RowsCase{"eleven racers, player tenth", 11, 10, {1, 2, 3, 4, 5, 8, 9, 10}},
                      RowsCase{"twelve racers, player seventh", 12, 7, {1, 2, 3, 4, 5, 6, 7, 8}},
                      RowsCase{"twelve racers, player last", 12, 12, {1, 2, 3, 4, 5, 10, 11, 12}}),
    NameByText{});

TEST_F(Standings, ExactTiesShareTheWorstPlaceOfTheirGroup) {
  setUpRace(4);
  // Racers 0 and 1 level at the front, 2 and 3 behind, 3 last.
  info(0).positionScore = 10;
  info(1).positionScore = 10;
  info(2).positionScore = 6;
  info(3).positionScore = 2;
  manager->calculateRacerPositions();
  EXPECT_EQ(places(), (std::vector<int>{2, 2, 3, 4}));
  // Nobody holds place 1: its standings line keeps the text it had before.
  manager->managerReference.positionText[0]->text = "before";
  manager->calculateRacerPositions();
  EXPECT_EQ(manager->managerReference.positionText[0]->text, "before");
  // Two racers on place 2: the line shows the one with the higher index.
  EXPECT_EQ(manager->managerReference.positionText[1]->text, "2   Marco");
}

TEST_F(Standings, LinesFollowPlacesAndNamesPastNinthPlace) {
  setUpRace(12);
  std::vector<int> places(12);
  for (int i = 0; i < 12; ++i) places[size_t(i)] = 12 - i;  // the player last
  scoreForPlaces(places);
  manager->calculateRacerPositions();
  manager->calculateRacerPositions();  // the lines are written from the places of the pass before
  auto line = [&](int place) {
    return manager->managerReference.positionText[size_t(place - 1)]->text;
  };
  EXPECT_EQ(line(12), "12   " + info(0).racerName);
  EXPECT_EQ(line(1), "1   " + info(11).racerName);
  // A line that reads right is left as it is; a renamed racer or a changed line is rewritten.
  info(0).racerName = "Ace";
  manager->managerReference.positionText[0]->text = "1   " + info(11).racerName + "x";
  manager->calculateRacerPositions();
  EXPECT_EQ(line(12), "12   Ace");
  EXPECT_EQ(line(1), "1   " + info(11).racerName);
}

TEST_F(Standings, ScoreIsCheckpointsMinusTheSquaredDistanceOver500) {
  setUpRace(2);
  const int k = 3;
  // A has passed k checkpoints and is 800 m from its next; B has passed k - 1 and is 100 m away.
  info(0).positionScore = 2.0f * k;
  info(1).positionScore = 2.0f * (k - 1);
  car(0).transform().setPosition(checkpoints[0]->transform().position() - Vec3{0, 0, 800});
  car(1).transform().setPosition(checkpoints[0]->transform().position() - Vec3{0, 0, 100});
  manager->calculateRacerPositions();
  EXPECT_NEAR(info(0).totalScore, 2.0f * k - 2.56f, 1e-4);
  EXPECT_NEAR(info(1).totalScore, 2.0f * k - 2.04f, 1e-4);
  EXPECT_EQ(places(), (std::vector<int>{2, 1}));  // B ahead although A is further along
  EXPECT_FLOAT_EQ(info(0).checkpointDistance, 800.0f);
  // The place label shows last pass's place until the next frame's refresh.
  stepFrames(1);
  EXPECT_EQ(manager->managerReference.playerPositionText->text, "2/2");
}

struct PanelCase {
  const char* name;
  int playerPlace;
  std::vector<int> shown;                  // places whose rows are visible
  std::vector<std::pair<int, int>> moved;  // place, slot (6, 7 or 8) it is moved to
};

struct PanelLayout : Standings, ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelLayout, TwelveRacersShowTheTopAndThePlayersNeighbourhood) {
  const PanelCase& c = GetParam();
  setUpRace(12);
  std::vector<float> authoredY;
  for (int p = 1; p <= 12; ++p) authoredY.push_back(row(p).anchoredPosition.y);
  std::vector<int> wanted{c.playerPlace};  // the opponents fill the other places in order
  for (int p = 1; p <= 12; ++p)
    if (p != c.playerPlace) wanted.push_back(p);
  scoreForPlaces(wanted);
  manager->calculateRacerPositions();
  ASSERT_EQ(info(0).position, c.playerPlace);
  for (int p = 1; p <= 12; ++p) {
    const bool shown = std::find(c.shown.begin(), c.shown.end(), p) != c.shown.end();
    EXPECT_EQ(rowShown(p), shown) << "place " << p;
    float y = authoredY[size_t(p - 1)];
    for (auto [place, slot] : c.moved)
      if (place == p) y = authoredY[size_t(slot - 1)];  // a slot is where its row is authored
    EXPECT_FLOAT_EQ(row(p).anchoredPosition.y, y) << "place " << p;
    EXPECT_FLOAT_EQ(row(p).anchoredPosition.x, 10.0f) << "place " << p;  // only y moves
  }
}

INSTANTIATE_TEST_SUITE_P(
    Standings, PanelLayout,
    ::testing::Values(
        // Player 10th: places 1-5, then 8, 9, 10 in the slots; 6, 7, 11, 12 hidden.
        PanelCase{"player tenth", 10, {1, 2, 3, 4, 5, 8, 9, 10}, {{8, 6}, {9, 7}, {10, 8}}},
        // Player 8th: places 1-8 in their own rows, 9-12 hidden.
        PanelCase{"player eighth", 8, {1, 2, 3, 4, 5, 6, 7, 8}, {{7, 7}, {8, 8}}}),
    NameByText{});

}  // namespace
}  // namespace racer::test
