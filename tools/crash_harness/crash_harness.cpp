// The crash harness: plays an automation script of purchases again and again, kills the game
// with SIGKILL at a random moment of each run, and checks after every kill that the save store
// it left passes SQLite's integrity check and holds exactly one of the states the script passes
// through (as a reference run records them with --store-log). A store between two states, or
// one that fails the check, is torn.
//
//   crash_harness RACER SCRIPT [--kills N] [--seed S] [--work DIR]
//
// Exit status 0 when no store was torn or damaged, 1 otherwise, 2 for a bad command line or a
// reference run that failed.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::string racer, script;
  int kills = 30;
  uint64_t seed = std::random_device{}();
  fs::path work;
};

// Starts the game on `script` with its store in `dataDir`; returns its process id.
pid_t startGame(const Options& o, const fs::path& dataDir, const fs::path* storeLog) {
  std::vector<std::string> args = {o.racer,       "--headless", "--log-level",     "off",
                                   "--script",    o.script,     "--data-dir",      dataDir.string()};
  if (storeLog) {
    args.push_back("--store-log");
    args.push_back(storeLog->string());
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The store's entries as the game's --store-log writes them; "[]" for a store with no table
// yet (the game was killed before it made one). Sets `intact` from SQLite's integrity check.
std::string storeState(const fs::path& file, bool& intact, std::string& problem) {
  intact = true;
  if (!fs::exists(file)) return "[]";
  sqlite3* db = nullptr;
  // Read-write, as the next start of the game opens it: a log left by the kill is replayed.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    intact = false;
    problem = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return "";
  }
  auto rows = [&](const char* sql, auto&& each) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) each(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
  };
  std::string check;
  rows("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    check += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  });
  if (check != "ok") {
    intact = false;
    problem = "integrity check: " + check;
  }
  bool haveTable = false;
  rows("SELECT 1 FROM sqlite_schema WHERE name = 'progress'", [&](sqlite3_stmt*) { haveTable = true; });
  nlohmann::json state = nlohmann::json::array();
  if (haveTable) {
    rows("SELECT key, type, value FROM progress ORDER BY key", [&](sqlite3_stmt* s) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      switch (sqlite3_column_int(s, 1)) {
        case 0: state.push_back({key, "int", sqlite3_column_int(s, 2)}); break;
        case 1: state.push_back({key, "float", float(sqlite3_column_double(s, 2))}); break;
        default: state.push_back({key, "string", reinterpret_cast<const char*>(sqlite3_column_text(s, 2))});
      }
    });
  }
  sqlite3_close(db);
  return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int usage(const char* message) {
  std::fprintf(stderr, "crash_harness: %s\nusage: crash_harness RACER SCRIPT [--kills N] [--seed S] [--work DIR]\n",
               message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    try {
      if (a == "--kills") o.kills = std::stoi(value());
      else if (a == "--seed") o.seed = std::stoull(value());
      else if (a == "--work") o.work = value();
      else positional.push_back(a);
    } catch (...) {
      return usage(("bad value for " + a).c_str());
    }
  }
  if (positional.size() != 2 || o.kills < 1) return usage("expected RACER and SCRIPT");
  o.racer = fs::absolute(positional[0]).string();
  o.script = fs::absolute(positional[1]).string();
  const bool ownWork = o.work.empty();
  if (ownWork) o.work = fs::temp_directory_path() / ("racer-crash-harness-" + std::to_string(::getpid()));
  fs::remove_all(o.work);
  fs::create_directories(o.work);

  // The reference run: every state the store passes through, in order.
  const fs::path refDir = o.work / "reference";
  const fs::path log = o.work / "states.jsonl";
  fs::create_directories(refDir);
  // It is watched as it runs, to learn when the commits come: most kills aim at that stretch.
  const auto refStart = Clock::now();
  const pid_t refPid = startGame(o, refDir, &log);
  std::vector<double> commitTimes;
  int refStatus = 0;
  for (uintmax_t seen = 0;;) {
    const bool ended = ::waitpid(refPid, &refStatus, WNOHANG) == refPid;
    std::error_code ec;
    const uintmax_t size = fs::file_size(log, ec);
    if (!ec && size > seen) {
      seen = size;
      commitTimes.push_back(std::chrono::duration<double>(Clock::now() - refStart).count());
    }
    if (ended) break;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  const double refSeconds = std::chrono::duration<double>(Clock::now() - refStart).count();
  if (!WIFEXITED(refStatus) || WEXITSTATUS(refStatus) != 0) {
    std::fprintf(stderr, "crash_harness: the reference run of the script failed (status %d)\n", refStatus);
    return 2;
  }
  std::map<std::string, int> states;  // state -> its index in the run
  std::vector<std::string> order;
  {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (states.emplace(line, int(order.size())).second) order.push_back(line);
    }
  }
  if (states.emplace("[]", int(order.size())).second) order.push_back("[]");  // no store yet
  std::printf("reference run: %.3f s, %zu states, commits from %.3f to %.3f s\n", refSeconds,
              order.size(), commitTimes.empty() ? 0.0 : commitTimes.front(),
              commitTimes.empty() ? 0.0 : commitTimes.back());

  // Kills at random moments: three in four while the commits come, the others anywhere over
  // the whole length of a run and a little past it.
  std::mt19937_64 random(o.seed);
  const double firstCommit = commitTimes.empty() ? 0.0 : commitTimes.front();
  const double lastCommit = commitTimes.empty() ? refSeconds : commitTimes.back();
  std::uniform_real_distribution<double> anywhere(0.0, refSeconds * 1.2);
  std::uniform_real_distribution<double> amongCommits(firstCommit * 0.8, lastCommit * 1.1);
  std::uniform_int_distribution<int> which(0, 3);
  auto moment = [&](std::mt19937_64& r) { return which(r) == 0 ? anywhere(r) : amongCommits(r); };
  const fs::path dataDir = o.work / "run";
  std::set<int> reached;
  int torn = 0, damaged = 0, finished = 0;
  for (int k = 0; k < o.kills; ++k) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    const pid_t pid = startGame(o, dataDir, nullptr);
    std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
    ::kill(pid, SIGKILL);
    const int status = waitFor(pid);
    if (WIFEXITED(status)) ++finished;  // the script ended before the kill

    bool intact = true;
    std::string problem;
    const std::string state = storeState(dataDir / "progress.db", intact, problem);
    if (!intact) {
      ++damaged;
      std::printf("kill %d: the store is damaged: %s\n", k + 1, problem.c_str());
      continue;
    }
    auto found = states.find(state);
    if (found == states.end()) {
      ++torn;
      std::printf("kill %d: the store holds no state of the script: %s\n", k + 1, state.c_str());
      continue;
    }
    reached.insert(found->second);
  }
  std::printf("%d kills (seed %llu): %zu of the script's %zu states reached, %d runs ended before "
              "the kill, %d torn, %d failed the integrity check\n",
              o.kills, static_cast<unsigned long long>(o.seed), reached.size(), order.size(), finished,
              torn, damaged);
  if (ownWork) fs::remove_all(o.work);
  return torn == 0 && damaged == 0 ? 0 : 1;
}
