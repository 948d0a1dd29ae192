#pragma once
// Field binding: a behaviour declares once which of its fields a template may set, and the type of
// each decides how a TOML value is read. A codec per C++ type does the reading:
//
//   template <> struct FieldCodec<MyType> {
//     using Stored = MyType;                          // what the loaded template keeps
//     static constexpr const char* type_name = "...";  // for error messages
//     static Stored parse(const toml::node& value, LoadContext& ctx);  // throws ContentError
//     static void apply(MyType& field, const Stored& stored, const InstanceContext& inst);
//   };
//
// `Stored` may differ from the field type when the value can only be resolved per instance (a part
// reference becomes the instance's own child object).

#include <toml++/toml.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/core/math.h"

namespace engine {

class Behaviour;
class GameObject;
struct LoadContext;  // the template loader's state while reading one file (template_library.h)

// What an instantiation knows while template fields are applied.
struct InstanceContext {
  GameObject* root = nullptr;
  GameObject* part(std::string_view path) const;  // "craft" or "Wing1/Tip"; null when missing
};

// What a number read from content may be. No number in content is ever NaN or infinite, nor beyond
// what its C++ type holds; a field the game relies on (a count, a size, hit points, a memory
// reservation) also declares the range it needs, where it is declared (`Describe::field`). A value
// outside is a load error naming file, line, column, field and the range.
struct NumberRange {
  double lo = -std::numeric_limits<double>::max();
  double hi = std::numeric_limits<double>::max();
  bool above = false;  // `lo` itself is refused: "above 0"

  static constexpr NumberRange any() { return {}; }
  static constexpr NumberRange between(double lo, double hi) { return {lo, hi, false}; }
  static constexpr NumberRange at_least(double lo) { return {lo, std::numeric_limits<double>::max(), false}; }
  static constexpr NumberRange positive() { return {0.0, std::numeric_limits<double>::max(), true}; }
  bool contains(double v) const { return (above ? v > lo : v >= lo) && v <= hi; }
  // "an integer from 1 to 4096", "a number above 0", "a finite number".
  std::string text(bool integer) const;
};

using FieldApply = std::function<void(Behaviour&, const InstanceContext&)>;

struct FieldInfo {
  std::string name;
  std::string type_name;
  std::optional<NumberRange> range;  // declared for the field, on top of what every number obeys
  std::function<FieldApply(const toml::node&, LoadContext&)> bind;
};

// Names the file, line and column of `node` (the loader knows the file name).
[[noreturn]] void content_fail(const LoadContext& ctx, const toml::node& node, const std::string& what);
[[noreturn]] void wrong_type(const LoadContext& ctx, const toml::node& node, const char* expected);

namespace detail {
// The number at `n`, checked as NumberRange says: finite, within what the C++ type holds (`limit`
// in size for reals, [lo, hi] for integers) and within the range the field being read declared, if
// any. Throw ContentError otherwise.
double read_real(const toml::node& n, LoadContext& ctx, double limit);
int64_t read_whole(const toml::node& n, LoadContext& ctx, int64_t lo, int64_t hi);
// The declared range numbers are checked against while a field is read (null: none).
const NumberRange* field_range(const LoadContext& ctx);
void set_field_range(LoadContext& ctx, const NumberRange* range);
}  // namespace detail

template <class T, class = void>
struct FieldCodec;

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  using Stored = T;
  static constexpr const char* type_name = "integer";
  static Stored parse(const toml::node& n, LoadContext& ctx) {
    constexpr int64_t lo = static_cast<int64_t>(std::numeric_limits<T>::min());
    constexpr int64_t hi = std::numeric_limits<T>::max() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                               ? std::numeric_limits<int64_t>::max()
                               : static_cast<int64_t>(std::numeric_limits<T>::max());
    return static_cast<T>(detail::read_whole(n, ctx, lo, hi));
  }
  static void apply(T& f, const Stored& s, const InstanceContext&) { f = s; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  using Stored = T;
  static constexpr const char* type_name = "number";
  static Stored parse(const toml::node& n, LoadContext& ctx) {
    return static_cast<T>(detail::read_real(n, ctx, static_cast<double>(std::numeric_limits<T>::max())));
  }
  static void apply(T& f, const Stored& s, const InstanceContext&) { f = s; }
};

template <>
struct FieldCodec<bool> {
  using Stored = bool;
  static constexpr const char* type_name = "boolean";
  static Stored parse(const toml::node& n, LoadContext& ctx) {
    if (!n.is_boolean()) wrong_type(ctx, n, type_name);
    return n.as_boolean()->get();
  }
  static void apply(bool& f, const Stored& s, const InstanceContext&) { f = s; }
};

template <>
struct FieldCodec<std::string> {
  using Stored = std::string;
  static constexpr const char* type_name = "string";
  static Stored parse(const toml::node& n, LoadContext& ctx) {
    if (!n.is_string()) wrong_type(ctx, n, type_name);
    return n.as_string()->get();
  }
  static void apply(std::string& f, const Stored& s, const InstanceContext&) { f = s; }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  using Stored = V;
  static constexpr const char* type_name = N == 2 ? "array of 2 numbers" : (N == 3 ? "array of 3 numbers" : "array of 4 numbers");
  static Stored parse(const toml::node& n, LoadContext& ctx) {
    const toml::array* a = n.as_array();
    if (!a || a->size() != static_cast<size_t>(N)) wrong_type(ctx, n, type_name);
    V v{};
    for (int i = 0; i < N; ++i) v[i] = FieldCodec<float>::parse(*a->get(static_cast<size_t>(i)), ctx);
    return v;
  }
  static void apply(V& f, const Stored& s, const InstanceContext&) { f = s; }
};

template <class E>
struct FieldCodec<std::vector<E>> {
  using Stored = std::vector<typename FieldCodec<E>::Stored>;
  static constexpr const char* type_name = "array";
  static Stored parse(const toml::node& n, LoadContext& ctx) {
    const toml::array* a = n.as_array();
    if (!a) wrong_type(ctx, n, type_name);
    Stored out;
    out.reserve(a->size());
    for (const toml::node& e : *a) out.push_back(FieldCodec<E>::parse(e, ctx));
    return out;
  }
  static void apply(std::vector<E>& f, const Stored& s, const InstanceContext& inst) {
    f.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<E>::apply(f[i], s[i], inst);
  }
};

// Fields whose values are numbers (or vectors and lists of them) may declare a range.
template <class F>
struct IsNumeric : std::bool_constant<std::is_arithmetic_v<F> && !std::is_same_v<F, bool>> {};
template <int N>
struct IsNumeric<glm::vec<N, float, glm::defaultp>> : std::true_type {};
template <class E>
struct IsNumeric<std::vector<E>> : IsNumeric<E> {};

template <class B, class F>
FieldInfo make_field_info(std::string name, F B::*member, std::optional<NumberRange> range = std::nullopt) {
  using Codec = FieldCodec<F>;
  FieldInfo info;
  info.name = std::move(name);
  info.type_name = Codec::type_name;
  info.range = range;
  info.bind = [member, range](const toml::node& n, LoadContext& ctx) -> FieldApply {
    // Every number the codec reads for this field (each of a vector's) meets the declared range.
    const NumberRange* outer = detail::field_range(ctx);
    detail::set_field_range(ctx, range ? &*range : nullptr);
    auto stored = [&] {
      try {
        return Codec::parse(n, ctx);
      } catch (...) {
        detail::set_field_range(ctx, outer);
        throw;
      }
    }();
    detail::set_field_range(ctx, outer);
    return [member, stored = std::move(stored)](Behaviour& b, const InstanceContext& inst) {
      Codec::apply(static_cast<B&>(b).*member, stored, inst);
    };
  };
  return info;
}

}  // namespace engine
