#pragma once
// A reference from a template field to a named content asset (a sound, a sprite, a GUI skin, a
// model). The name is interned once when the content loads, so using the reference never compares
// strings: the module that owns the asset keeps a table indexed by the key's id.
//
// A kind is a small tag type with the asset kind's name:
//   struct SoundKind { static constexpr const char* kind = "sound"; };
//   using SoundRef = AssetRef<SoundKind>;
// When the owning module has declared its names to the template library (declare_assets), an
// unknown name is a load error naming file, line and column; otherwise it is taken on trust.

#include <string>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/core/tag.h"

namespace engine {

template <class Kind>
struct AssetRef {
  Tag key;  // interned name; empty for "no asset"
  AssetRef() = default;
  explicit AssetRef(std::string_view name) : key(Tag::of(name)) {}
  const std::string& name() const { return key.name(); }
  explicit operator bool() const { return !key.empty(); }
  bool operator==(const AssetRef&) const = default;
};

namespace detail {
// Queues `name` for the check against the declared names of `kind`.
void note_asset_ref(const char* kind, const std::string& name, const toml::node& value, LoadContext& ctx);
}  // namespace detail

template <class Kind>
struct FieldCodec<AssetRef<Kind>> {
  using Stored = AssetRef<Kind>;
  static constexpr const char* type_name = "asset name";
  static Stored parse(const toml::node& n, LoadContext& ctx) {
    if (!n.is_string()) wrong_type(ctx, n, Kind::kind);
    const std::string& name = n.as_string()->get();
    if (name.empty()) return {};
    detail::note_asset_ref(Kind::kind, name, n, ctx);
    return AssetRef<Kind>(name);
  }
  static void apply(AssetRef<Kind>& f, const Stored& s, const InstanceContext&) { f = s; }
};

}  // namespace engine
