#pragma once
// Asset: something loaded by name from the asset folder and shared by every
// scene for the rest of the process (data assets, object templates, materials,
// sound clips, textures). AssetRef<T> is how a field names one.
#include <string>
#include <string_view>

namespace racer {

class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& assetName() const { return assetName_; }
  void setAssetName(std::string name) { assetName_ = std::move(name); }

 private:
  std::string assetName_;
};

/// A field that names a shared asset. Reading a scene resolves the name through the
/// AssetDatabase; an unknown name is an error of the file being read.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  explicit AssetRef(T* asset) : asset_(asset) {}
  T* get() const { return asset_; }
  T* operator->() const { return asset_; }
  T& operator*() const { return *asset_; }
  explicit operator bool() const { return asset_ != nullptr; }
  bool isSet() const { return asset_ != nullptr; }
  std::string_view name() const {
    return asset_ ? std::string_view(asset_->assetName()) : std::string_view();
  }
  void set(T* asset) { asset_ = asset; }
  friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.asset_ == b.asset_; }

 private:
  T* asset_ = nullptr;
};

}  // namespace racer
