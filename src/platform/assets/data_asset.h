#pragma once
// DataAsset: a plain record of authored values shared by every scene (race
// list, car list, ...). Loaded once per process from assets/data/<name>.json:
//   {"type": "RaceData", "numberOfRaces": 4, ...}
// Run-time changes stay in memory and are never written back.
//
// A data asset type declares `template <class V> void reflect(V& v)` and
// RACER_REFLECT_ASSET(), and is registered with registerDataAssetType<T>("Name").
#include <memory>
#include <string>

#include "platform/assets/asset.h"
#include "platform/assets/asset_database.h"

namespace racer {

class JsonReader;
class JsonWriter;

class DataAsset : public Asset {
 public:
  virtual void readFields(JsonReader& reader);
  virtual void writeFields(JsonWriter& writer) const;
};

namespace detail {
Result<std::unique_ptr<Asset>> loadDataAsset(AssetDatabase& assets, std::string_view name,
                                             const std::string& typeName,
                                             std::unique_ptr<DataAsset> (*create)());
}

/// Makes AssetDatabase::load<T>(name) read assets/data/<name>.json, whose "type" must be `typeName`.
template <class T>
void registerDataAssetType(const std::string& typeName) {
  AssetDatabase::registerLoader<T>([typeName](AssetDatabase& db, std::string_view name) {
    return detail::loadDataAsset(db, name, typeName,
                                 [] { return std::unique_ptr<DataAsset>(std::make_unique<T>()); });
  });
}

}  // namespace racer

/// Same as RACER_REFLECT for data assets (the .cpp adds RACER_REFLECT_IMPL(Type)).
#define RACER_REFLECT_ASSET()                                    \
  void readFields(::racer::JsonReader& reader) override;         \
  void writeFields(::racer::JsonWriter& writer) const override;
