// Clip files and curve sampling.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/animation/animation_clip.h"
#include "platform/assets/asset_database.h"
#include "platform/startup/standard_engine.h"
#include "support/test_names.h"

namespace racer::test {
namespace {

using nlohmann::json;

// Checks how animation clips are read from JSON and how their curves are sampled between keys.
// Good documents go through this helper, which reports a failed parse and returns null, so callers
// assert the pointer before they sample. Bad documents go to fromJson directly, and its message is
// searched for the file and the place of the error. The last test takes the longer way, loading
// clips by name through the engine's asset database.
std::unique_ptr<AnimationClip> parse(const json& doc) {
  auto r = AnimationClip::fromJson(doc, "clip.json");
  EXPECT_TRUE(r) << r.message();
  return r ? std::move(r.value()) : nullptr;
}

// Builds a clip with one curve whose y goes from 0 to 90 in two seconds. Read as a position that
// is 90 units, and read as a rotation it is 90 degrees of yaw.
json twoKeys(const char* interpolation, const char* property = "position") {
  return {{"length", 2},
          {"curves",
           {{{"path", "Arm"},
             {"property", property},
             {"interpolation", interpolation},
             {"keys", {{{"time", 0}, {"value", {0, 0, 0}}}, {{"time", 2}, {"value", {0, 90, 0}}}}}}}}};
}

struct SampleCase {
  const char* interpolation;
  float time;
  float expectedY;
  friend void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.interpolation << " at " << c.time;
  }
};

class VectorSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(VectorSampling, FollowsTheKeysInterpolation) {
  const SampleCase& c = GetParam();
  auto clip = parse(twoKeys(c.interpolation));
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->curves[0].sampleVector(c.time).y, c.expectedY, 1e-4f)
      << c.interpolation << " at " << c.time;
}

// Time is first turned into a fraction u between the two keys. At 0.5 of 2 seconds u is 0.25:
// linear gives 22.5, and smooth gives 3 * 0.0625 - 2 * 0.015625 = 0.15625 of the 90. Constant
// holds the first key until the second is reached, so 1.99 still gives 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VectorSampling,
    ::testing::Values(SampleCase{"constant", 0.0f, 0.0f}, SampleCase{"constant", 1.99f, 0.0f},
                      SampleCase{"constant", 2.0f, 90.0f}, SampleCase{"linear", 0.5f, 22.5f},
                      SampleCase{"linear", 1.0f, 45.0f},
                      // Level at both ends: 3u^2 - 2u^3 of the rise.
                      SampleCase{"smooth", 0.5f, 90.0f * 0.15625f},
                      SampleCase{"smooth", 1.0f, 45.0f},
                      // Before the first key and after the last: held.
                      SampleCase{"linear", -1.0f, 0.0f}, SampleCase{"smooth", 5.0f, 90.0f}),
    [](const ::testing::TestParamInfo<SampleCase>& p) {
      // GoogleTest needs names that are unique and free of spaces and dots, so times such as 1 and
      // -1 must not end up as the same name.
      std::ostringstream text;
      text << p.param.interpolation << " at " << p.param.time;
      return testName(text.str());
    });

// The keys are unevenly spaced, 1 and then 2 seconds apart, so the slope has to be worked out from
// their times: (3 - 0) / (3 - 0) = 1. It is measured on both sides of the middle key over a
// thousandth of a second, and the tolerance leaves room for float rounding.
TEST(ClipSampling, SmoothKeysPassThroughEveryKeyWithTheSlopeOfTheirNeighbours) {
  auto clip = parse({{"length", 3},
                     {"curves",
                      {{{"property", "position"},
                        {"interpolation", "smooth"},
                        {"keys",
                         {{{"time", 0}, {"value", {0, 0, 0}}},
                          {{"time", 1}, {"value", {1, 0, 0}}},
                          {{"time", 3}, {"value", {3, 0, 0}}}}}}}}});
  ASSERT_TRUE(clip);
  const ClipCurve& c = clip->curves[0];
  EXPECT_FLOAT_EQ(c.sampleVector(1.0f).x, 1.0f);
  EXPECT_FLOAT_EQ(c.sampleVector(3.0f).x, 3.0f);
  // The slope at the middle key is the rise across its neighbours (1 per second): no kink.
  const float before = (c.sampleVector(1.0f).x - c.sampleVector(0.999f).x) / 0.001f;
  const float after = (c.sampleVector(1.001f).x - c.sampleVector(1.0f).x) / 0.001f;
  EXPECT_NEAR(before, 1.0f, 0.01f);
  EXPECT_NEAR(after, 1.0f, 0.01f);
}

TEST(ClipSampling, RotationsTurnTheShortWayWhateverSignTheKeysHave) {
  // 350 degrees of yaw is -10: the linear half-way point is at 0, not at 175.
  auto clip = parse({{"length", 1},
                     {"curves",
                      {{{"property", "rotation"},
                        {"keys",
                         {{{"time", 0}, {"value", {0, 10, 0}}},
                          {{"time", 1}, {"value", {0, 350, 0}}}}}}}}});
  ASSERT_TRUE(clip);
  for (const char* kind : {"linear", "smooth"}) {
    // The first key's interpolation governs the stretch up to the next key, so changing it alone
    // switches the kind.
    clip->curves[0].keys[0].interpolation =
        std::string(kind) == "linear" ? Interpolation::Linear : Interpolation::Smooth;
    const Quat mid = clip->curves[0].sampleRotation(0.5f);
    EXPECT_NEAR(Quat::angle(mid, Quat::identity()), 0.0f, 0.01f) << kind;
    // The blended rotation must still have unit length to be usable as a rotation.
    EXPECT_NEAR(mid.length(), 1.0f, 1e-5f) << kind;
  }
  // Linear rotation moves at an even rate: a quarter of the way is a quarter of the angle.
  auto quarter = parse(twoKeys("linear", "rotation"));
  // Blending the two quaternions and normalising the result would give about 21.6 degrees here,
  // well outside the tolerance.
  EXPECT_NEAR(Quat::angle(quarter->curves[0].sampleRotation(0.5f), Quat::identity()), 22.5f, 0.01f);
}

struct BadFile {
  const char* what;
  json document;
  const char* pointer;  // the place the message must name
  friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }
};

class BadClipFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadClipFiles, AreRefusedNamingTheFileAndThePlace) {
  const BadFile& c = GetParam();
  auto r = AnimationClip::fromJson(c.document, "assets/animations/Door.json");
  ASSERT_FALSE(r) << c.what;
  // The file, a colon and the place must stand together in the message. Cases about the whole
  // document include the closing colon in their pointer, since a bare slash would match the start
  // of any other place.
  EXPECT_NE(r.message().find("assets/animations/Door.json: " + std::string(c.pointer)),
            std::string::npos)
      << c.what << ": " << r.message();
}

json withCurve(json curve) { return {{"length", 1}, {"curves", {curve}}}; }

// A wrong value is named by its own place, but a missing one by the object that lacks it: a key
// without a value is reported at /curves/0/keys/0. Places count from 0, and two equal times are
// blamed on the second key.
INSTANTIATE_TEST_SUITE_P(
    Files, BadClipFiles,
    ::testing::Values(
        BadFile{"not an object", json::array(), "/:"},
        BadFile{"no length", {{"curves", json::array()}}, "/:"},
        BadFile{"zero length", {{"length", 0}}, "/length"},
        BadFile{"unknown wrap", {{"length", 1}, {"wrap", "bounce"}}, "/wrap"},
        BadFile{"unknown key", {{"length", 1}, {"speed", 2}}, "/speed"},
        BadFile{"unknown property",
                withCurve({{"property", "colour"}, {"keys", {{{"time", 0}, {"value", {0, 0, 0}}}}}}),
                "/curves/0/property"},
        BadFile{"no keys", withCurve({{"property", "scale"}, {"keys", json::array()}}),
                "/curves/0/keys"},
        BadFile{"a key without a value", withCurve({{"keys", {{{"time", 0}}}}}), "/curves/0/keys/0"},
        BadFile{"a vector of two", withCurve({{"keys", {{{"time", 0}, {"value", {1, 2}}}}}}),
                "/curves/0/keys/0/value"},
        BadFile{"times that do not rise",
                withCurve({{"keys",
                            {{{"time", 0.5}, {"value", {0, 0, 0}}},
                             {{"time", 0.5}, {"value", {1, 0, 0}}}}}}),
                "/curves/0/keys/1/time"},
        BadFile{"a key past the end", withCurve({{"keys", {{{"time", 1.5}, {"value", {0, 0, 0}}}}}}),
                "/curves/0/keys/0/time"},
        BadFile{"an event without a function", {{"length", 1}, {"events", {{{"time", 0.2}}}}},
                "/events/0"},
        BadFile{"an event with a text argument",
                {{"length", 1},
                 {"events", {{{"time", 0.2}, {"function", "Creak"}, {"argument", "loud"}}}}},
                "/events/0/argument"}),
    NameByText{});

TEST(ClipFiles, LoadByNameFromTheAnimationsFolder) {
  Engine::Config config;
  // Keeps the engine's store in memory, so the test leaves no saved data behind.
  config.inMemoryStore = true;
  config.assetRoot = RACER_TEST_DATA_DIR;
  StandardEngine engine(config);
  auto good = engine.assets().load<AnimationClip>("Swing");
  ASSERT_TRUE(good) << good.message();
  EXPECT_EQ(good.value()->wrap, ClipWrap::Loop);
  EXPECT_EQ(good.value()->events.size(), 2u);
  EXPECT_LT(good.value()->events[0].time, good.value()->events[1].time);  // sorted
  auto broken = engine.assets().load<AnimationClip>("Broken");
  ASSERT_FALSE(broken);
  // The place inside the document has to survive the trip through the asset database, not just a
  // direct parse.
  EXPECT_NE(broken.message().find("Broken.json: /curves/0/keys/1/value"), std::string::npos)
      << broken.message();
  // A name that climbs out of the animations folder must fail to load.
  EXPECT_FALSE(engine.assets().load<AnimationClip>("../Swing"));
}

}  // namespace
}  // namespace racer::test
