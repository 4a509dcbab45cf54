#pragma once
// The `racer` command line.
namespace racer {
/// Parses the arguments, runs the game or a tool, and returns the exit status:
/// 0 success, 1 a failed run (a script expectation, a scene that did not load), 2 a bad command line.
int runMain(int argc, char** argv);
}  // namespace racer
