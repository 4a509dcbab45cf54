#pragma once
// The saved-data version check, the first thing the garage does at every start (before it reads
// any other key). A new player's store (empty, or holding only the settings the first run
// saved, such as the measured quality) just gets the version. A store of another version, or
// of none, is emptied and marked with the current version, as the game has always done; when
// that deletes progress, a copy of the store is kept beside it first, with one log line naming it. A version key that is present but
// unreadable (another type, or text no version ever had) is damage, not an old version: the
// progress is kept and the version written again, with a copy and one line.
namespace racer {

class ProgressStore;

/// What the check did, for tests and the log.
enum class VersionCheck {
  Current,   ///< the store holds the current version: nothing done
  Started,   ///< a new player's store (empty, or only this run's settings): the version written
  Reset,     ///< another version (or none) with progress: copy kept, store emptied
  Repaired,  ///< an unreadable version: copy kept, progress kept, version written
};

VersionCheck checkSavedDataVersion(ProgressStore& store);

}  // namespace racer
