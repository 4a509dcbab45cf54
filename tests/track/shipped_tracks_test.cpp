// Every track shipped in assets/tracks builds into a drivable circuit.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/json/json_file.h"
#include "track/track_geometry.h"

namespace racer {
namespace {

TEST(ShippedTracks, EveryTrackBuildsAndIsDrivable) {
  int tracks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(RACER_ASSET_DIR) + "/tracks")) {
    if (entry.path().extension() != ".json") continue;
    ++tracks;
    std::string name = entry.path().stem().string();
    auto json = readJsonFile(entry.path());
    // These assertions end the test at the first file that does not load or build, since the lines
    // after them need the value; the later checks let the remaining tracks run.
    ASSERT_TRUE(json) << json.message();
    auto def = TrackDefinition::fromJson(json.value(), entry.path().string());
    ASSERT_TRUE(def) << def.message();
    auto g = buildTrackGeometry(def.value());
    ASSERT_TRUE(g) << name << ": " << g.message();
    const TrackGeometry& t = g.value();
    int bridges = 0, kerbs = 0;
    float maxBend = 0, minY = 1e9f, maxY = -1e9f;
    for (const auto& s : t.sections) {
      bridges += s.bridge;
      kerbs += s.kerb;
      // Curvature is 1 / radius, taken without its sign so that left and right bends count alike:
      // a 20 m radius gives 0.05, under the limit of about 0.083.
      maxBend = std::max(maxBend, std::fabs(s.curvature));
      minY = std::min(minY, s.centre.y);
      maxY = std::max(maxY, s.centre.y);
    }
    // No bend tighter than a 12 m radius: cars must be able to take every corner.
    EXPECT_LT(maxBend, 1.0f / 12.0f) << name;
    EXPECT_EQ(t.grid.size(), 12u) << name;
    std::printf("%-18s length %6.0f m, %4zu sections, %5zu road triangles, kerbs on %3d, bridge %3d, "
                "height %.1f..%.1f m, tightest radius %.0f m, %zu scenery items\n",
                name.c_str(), t.length, t.sections.size(), t.road.triangleCount(), kerbs, bridges,
                minY, maxY, maxBend > 0 ? 1.0f / maxBend : 0.0f, t.scenery.size());
  }
  // The loop checks nothing when the folder holds no track files, so the count keeps an empty
  // folder from passing.
  EXPECT_GE(tracks, 4);
}

}  // namespace
}  // namespace racer
