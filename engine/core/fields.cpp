/*
 * Reads one TOML number, holds it to a range and words the error when it falls outside. read_real
 * and read_whole narrow the C++ type's own limits by the range the LoadContext points to, which
 * make_field_info sets before a codec parses and restores afterwards. Refusals end in
 * content_fail, which does not return, so each check can rely on the ones before it.
 */
#include "engine/core/fields.h"

#include <cmath>
#include <cstdio>

#include "engine/core/load_context.h"

namespace engine {

namespace {

std::string shown(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[32];
  // Whole numbers as such, bounds of integer fields included: "2147483647", not "2.14748365e+09".
  if (v == std::floor(v) && std::abs(v) < 1e16)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// The range a value is held to: the field's own within what the type holds.
NumberRange effective(const NumberRange* declared, double lo, double hi) {
  NumberRange r = NumberRange::between(lo, hi);
  if (!declared) return r;
  // Equal lower bounds matter too: positive() on an unsigned field meets a type limit of 0, and
  // only the second test carries `above` over, so that 0 is refused.
  if (declared->lo > r.lo || (declared->lo == r.lo && declared->above)) {
    r.lo = declared->lo;
    r.above = declared->above;
  }
  r.hi = std::min(r.hi, declared->hi);
  return r;
}

[[noreturn]] void refuse(const LoadContext& ctx, const toml::node& n, const std::string& value, const char* why,
                         const NumberRange& range, bool integer) {
  content_fail(ctx, n, value + " " + why + " (expected " + range.text(integer) + ")");
}

}  // namespace

std::string NumberRange::text(bool integer) const {
  const char* kind = integer ? "an integer" : "a number";
  // A bound at the edge of what the type holds goes unsaid: "an integer of at least 1".
  const double type_edge = integer ? 9.0e18 : 3.0e38;
  const bool has_lo = lo > -type_edge;
  // On an int64_t field, at_least(1) keeps a top of about 9.22e18, past the edge, and reads "an
  // integer of at least 1"; on an int32_t it reads "an integer from 1 to 2147483647".
  const bool has_hi = hi < type_edge;
  if (has_lo && has_hi && above) return std::string(kind) + " above " + shown(lo) + " and at most " + shown(hi);
  if (has_lo && has_hi) return std::string(kind) + " from " + shown(lo) + " to " + shown(hi);
  if (has_lo) return std::string(kind) + (above ? " above " : " of at least ") + shown(lo);
  if (has_hi) return std::string(kind) + " of at most " + shown(hi);
  return integer ? "an integer" : "a finite number";
}

namespace detail {

const NumberRange* field_range(const LoadContext& ctx) { return ctx.range; }
// Keeps the pointer, not a copy: the range must outlive the parsing of its field.
void set_field_range(LoadContext& ctx, const NumberRange* range) { ctx.range = range; }

double read_real(const toml::node& n, LoadContext& ctx, double limit) {
  const NumberRange range = effective(ctx.range, -limit, limit);
  double v = 0.0;
  // A whole number is accepted for a real field, so 3 reads as 3.0; read_whole does not take 3.0
  // for 3.
  if (const auto* i = n.as_integer())
    v = static_cast<double>(i->get());
  else if (const auto* f = n.as_floating_point())
    v = f->get();
  else
    wrong_type(ctx, n, "number");
  // NaN goes first: the size check below compares false for it and would let it by.
  if (std::isnan(v)) refuse(ctx, n, "nan", "is not a number", range, false);
  if (std::isinf(v)) refuse(ctx, n, shown(v), "is not a finite number", range, false);
  if (std::abs(v) > limit) refuse(ctx, n, shown(v), "is too large for this field", range, false);
  if (!range.contains(v)) refuse(ctx, n, shown(v), "is out of range", range, false);
  return v;
}

int64_t read_whole(const toml::node& n, LoadContext& ctx, int64_t lo, int64_t hi) {
  const NumberRange range = effective(ctx.range, static_cast<double>(lo), static_cast<double>(hi));
  if (!n.is_integer()) wrong_type(ctx, n, "integer");
  const int64_t v = n.as_integer()->get();
  // Compared as integers: a double cannot tell 2^63 - 1 from 2^63.
  if (v < lo || v > hi) refuse(ctx, n, std::to_string(v), "is too large for this field", range, true);
  if (!range.contains(static_cast<double>(v))) refuse(ctx, n, std::to_string(v), "is out of range", range, true);
  return v;
}

}  // namespace detail

}  // namespace engine
