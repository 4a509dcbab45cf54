// Every input a fuzzer once crashed on, replayed through its target in the plain build, and the
// targets' starting inputs run once: each must return normally.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_targets.h"

namespace racer::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs every file under `dir/<target>/` through its target; returns how many ran.
int replay(const fs::path& dir) {
  int ran = 0;
  for (const Target& t : targets()) {
    const fs::path inputs = dir / t.name;
    if (!fs::is_directory(inputs)) continue;
    for (const auto& entry : fs::directory_iterator(inputs)) {
      if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
      SCOPED_TRACE(std::string(t.name) + ": " + entry.path().string());
      const auto bytes = readFile(entry.path());
      t.run(bytes);
      ++ran;
    }
  }
  return ran;
}

TEST(FuzzRegressions, EverySavedCrashInputNowRunsCleanly) {
  const int ran = replay(RACER_FUZZ_REGRESSIONS);
  std::printf("%d saved inputs replayed\n", ran);
}

TEST(FuzzRegressions, EveryTargetRunsItsStartingInputs) {
  const fs::path dir = fs::temp_directory_path() / ("racer-fuzz-seeds-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  writeSeeds(dir);
  for (const Target& t : targets()) {
    SCOPED_TRACE(t.name);
    EXPECT_TRUE(fs::is_directory(dir / t.name) && !fs::is_empty(dir / t.name));
  }
  EXPECT_GT(replay(dir), 100);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace racer::fuzz
