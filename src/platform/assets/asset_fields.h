#pragma once
// AssetRef<T> fields in files: written as the asset's name (or null) and read back through the
// asset database of the read, which loads the asset on first use.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/asset.h"
#include "platform/assets/asset_database.h"
#include "platform/json/json_file.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"

namespace racer {

/// Reading a file whose fields may name assets (data assets, scenes, templates).
struct AssetReadContext : ReadContext {
  AssetDatabase* assets = nullptr;
};

/// The asset database of the read `context`, or null when it has none.
inline AssetDatabase* assetsOf(ReadContext& context) {
  auto* c = dynamic_cast<AssetReadContext*>(&context);
  return c ? c->assets : nullptr;
}

template <class T>
struct JsonField<AssetRef<T>> {
  static void read(JsonReader& reader, const nlohmann::json& v, AssetRef<T>& out,
                   const JsonPath& at) {
    if (v.is_null()) {
      out.set(nullptr);
      return;
    }
    ReadContext& ctx = reader.context();
    if (!v.is_string()) return ctx.error(at, "expected an asset name, found " + jsonTypeName(v));
    AssetDatabase* assets = assetsOf(ctx);
    if (!assets) return ctx.error(at, "no asset database to resolve assets");
    auto r = assets->load<T>(v.get<std::string>());
    if (!r) return ctx.assetError(at, r.message());
    out.set(r.value());
  }
  static nlohmann::json write(JsonWriter&, const AssetRef<T>& v) {
    if (!v.isSet()) return nullptr;
    return std::string(v.name());
  }
};

}  // namespace racer
