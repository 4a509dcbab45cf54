#include "data/saved_data_version.h"

#include <string>
#include <vector>

#include "data/saved_keys.h"
#include "platform/core/log.h"
#include "platform/store/progress_store.h"

namespace racer {

namespace {

constexpr const char* kTag = "garage";
constexpr size_t kLongestVersion = 32;  // "1.04" and its like; a longer text is not a version

// Printable text of sane length: what a version written by any build of the game looks like.
bool looksLikeAVersion(const std::string& text) {
  if (text.size() > kLongestVersion) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
  return true;
}

std::string describe(const ProgressStore::Entry& e) {
  switch (e.type) {
    case ProgressStore::Entry::Type::Int: return "an integer, " + std::to_string(e.i);
    case ProgressStore::Entry::Type::Float: return "a number, " + std::to_string(e.f);
    case ProgressStore::Entry::Type::String: break;
  }
  return "a text of " + std::to_string(e.s.size()) + " bytes";
}

// Keys the game writes by itself before the garage first checks the version (the quality it
// measured on the first run, the sound setting): a store holding only these is a new player's.
bool onlySettings(const std::vector<ProgressStore::Entry>& entries) {
  for (const ProgressStore::Entry& e : entries)
    if (e.key != keys::kQuality && e.key != keys::kAudio) return false;
  return true;
}

std::string copyNote(const std::filesystem::path& copy) {
  return copy.empty() ? std::string("no copy could be kept") : "a copy is kept in '" + copy.string() + "'";
}

}  // namespace

VersionCheck checkSavedDataVersion(ProgressStore& store) {
  const std::string current(keys::kCurrentVersionValue);
  const std::optional<ProgressStore::Entry> version = store.entry(keys::kCurrentVersion);
  if (version && version->type == ProgressStore::Entry::Type::String && version->s == current)
    return VersionCheck::Current;

  const bool present = version.has_value() || store.hasKey(keys::kCurrentVersion);
  const bool readable =
      version && version->type == ProgressStore::Entry::Type::String && looksLikeAVersion(version->s);
  if (readable || (!present && !store.recoveredFromDamage())) {
    // Another version, or a store from before versions: its progress does not carry over.
    // A new player's store (nothing in it, or only the settings of this first run) has no
    // progress to lose: the version is written and the settings stay, with no copy and no line.
    const std::vector<ProgressStore::Entry> entries = store.entries();
    if (entries.empty() || (!present && onlySettings(entries))) {
      store.setString(keys::kCurrentVersion, current);
      return VersionCheck::Started;
    }
    const std::filesystem::path copy = store.keepCopy("before-reset");
    Log::warning(kTag, "Saved progress of version '" + (readable ? version->s : std::string("none")) +
                           "' does not carry over to version " + current + ": it was reset and " +
                           copyNote(copy) + ".");
    store.deleteAll();
    store.setString(keys::kCurrentVersion, current);
    return VersionCheck::Reset;
  }

  // Damage, not another version: keep the progress.
  if (present) {
    const std::filesystem::path copy = store.keepCopy("damaged-version");
    Log::warning(kTag, std::string("The saved data version is unreadable (") +
                           (version ? describe(*version) : std::string("a value the store cannot read")) +
                           "); the progress is kept, the version is written again and " +
                           copyNote(copy) + ".");
  }
  // A version lost with a damaged file was reported by the store, which kept the file aside.
  store.setString(keys::kCurrentVersion, current);
  return VersionCheck::Repaired;
}

}  // namespace racer
