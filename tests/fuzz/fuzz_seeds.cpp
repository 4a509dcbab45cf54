// Writes the starting inputs of every fuzz target: fuzz_seeds DIR (tools/fuzz.sh runs it).
#include <cstdio>

#include "fuzz_targets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  racer::fuzz::writeSeeds(argv[1]);
  return 0;
}
