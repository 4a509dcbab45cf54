#pragma once
// The fuzz targets: each feeds one input (any bytes) to one reader of outside data, the way the
// game meets it. libFuzzer drives them in the fuzz build (tools/fuzz.sh); the regression test
// replays saved inputs through the same functions in every build.
//
// A target returns normally for every input, whatever it holds; a crash, a sanitizer report, an
// uncaught exception, a hang or unbounded memory is a fault to mend.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace racer::fuzz {

struct Target {
  const char* name;
  void (*run)(std::span<const uint8_t> input);
};

/// Every target, in a fixed order: scene, template, data_asset, material, quality, track,
/// track_builder, wav, store.
std::span<const Target> targets();
const Target* findTarget(std::string_view name);

/// Writes the starting inputs of every target under `dir/<target>/`: the shipped assets of its
/// kind, tracks encoded for the builder, and a few stores (clean, crashed, damaged).
void writeSeeds(const std::filesystem::path& dir);

}  // namespace racer::fuzz
