/*
 * Packs a recording into bytes and reads it back. ReplayWriter gathers a frame's events apart and
 * adds them to the stream when the next frame, a check or finish() closes that frame; frames
 * without events are folded into counted runs. finish() joins header fields, stream and end
 * record, and wraps them in a fixed prefix and a checksum. read_replay() tests the wrapping, then
 * walks the stream to its end record with the same ReplayCursor that playback uses. The byte
 * layouts in ReplayWriter and ReplayCursor must change together.
 */
#include "engine/replay/replay_file.h"

#include <array>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// The records of the frame stream (docs/replay-format.md).
enum Op : uint8_t { kIdle = 1, kDelta = 2, kFrame = 3, kCheck = 4, kEnd = 5 };
// Follows kKinds, so changing that constant changes how the focus records in stored files read.
constexpr uint8_t kFocusEvent = InputEvent::kKinds;  // the event kinds after Input's own
// 24 bytes. The 8 must equal kReplayMagic.size(): the reader finds the version by the magic's size
// but the body by kPrefix.
constexpr size_t kPrefix = 8 + 4 + 4 + 8;            // magic, version, flags, body length
constexpr size_t kMaxCheckParts = 64;

}  // namespace

// The common CRC-32, as in zlib: reflected polynomial, with the register inverted at start and
// end. Each table entry holds the effect of one byte's eight shifts, and the table is built on the
// first call. Empty input gives 0, and the text "123456789" gives 0xcbf43926.
uint32_t replay_checksum(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (const char ch : bytes) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

namespace {
uint32_t crc32(std::string_view bytes) { return replay_checksum(bytes); }

void put_u8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
// Writes the low byte first by shifting, so the file does not depend on the machine's byte order:
// 0x0102 in four bytes is 02 01 00 00.
void put_fixed(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Seven bits to a byte, lowest first, with the high bit set while more follow: 300 becomes ac 02.
// Zero still takes one byte.
void put_varint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
// Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3. Without it -1 would be a
// huge unsigned number and take ten bytes.
void put_signed(std::string& out, int64_t v) {
  put_varint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
void put_f32(std::string& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  put_fixed(out, bits, 4);
}
void put_f64(std::string& out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  put_fixed(out, bits, 8);
}
void put_string(std::string& out, std::string_view s) {
  put_varint(out, s.size());
  out.append(s);
}

// Reads what the put_ functions wrote; every read fails rather than run past the end.
class In {
 public:
  // `at` must not lie past the end: fixed(), string() and left() subtract it from the size, and
  // that unsigned difference would wrap.
  In(std::string_view bytes, size_t at = 0) : b_(bytes), at_(at) {}
  bool u8(uint8_t& v) {
    if (at_ >= b_.size()) return false;
    v = static_cast<uint8_t>(b_[at_++]);
    return true;
  }
  bool fixed(uint64_t& v, int bytes) {
    if (b_.size() - at_ < static_cast<size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(b_[at_ + static_cast<size_t>(i)])) << (8 * i);
    at_ += static_cast<size_t>(bytes);
    return true;
  }
  // Takes ten bytes at most, at shifts 0 to 63; if the tenth still says that more follow, the read
  // fails.
  bool varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t byte;
      if (!u8(byte)) return false;
      v |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  }
  // `most` must not be negative, as the cast would turn it into a huge limit.
  bool small(int64_t& v, int64_t most) {
    uint64_t u;
    if (!varint(u) || u > static_cast<uint64_t>(most)) return false;
    v = static_cast<int64_t>(u);
    return true;
  }
  // Undoes put_signed(): 3 gives 1 ^ -1, which is -2. The range is tested before narrowing, so a
  // larger number fails instead of wrapping.
  bool signed32(int32_t& v) {
    uint64_t u;
    if (!varint(u)) return false;
    const int64_t s = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    if (s < INT32_MIN || s > INT32_MAX) return false;
    v = static_cast<int32_t>(s);
    return true;
  }
  bool f32(float& v) {
    uint64_t bits;
    if (!fixed(bits, 4)) return false;
    const auto b32 = static_cast<uint32_t>(bits);
    std::memcpy(&v, &b32, sizeof v);
    // NaN and infinity count as unreadable, which keeps them out of event coordinates and frame
    // steps.
    return std::isfinite(v);
  }
  bool f64(double& v) {
    uint64_t bits;
    if (!fixed(bits, 8)) return false;
    std::memcpy(&v, &bits, sizeof v);
    return std::isfinite(v);
  }
  bool string(std::string& s) {
    uint64_t n;
    // The length is held against the bytes left before anything is copied, so a damaged length
    // cannot ask for a huge string.
    if (!varint(n) || n > b_.size() - at_) return false;
    s.assign(b_.substr(at_, n));
    at_ += n;
    return true;
  }
  size_t at() const { return at_; }
  size_t left() const { return b_.size() - at_; }

 private:
  std::string_view b_;
  size_t at_;
};

// Undoes joined(): "a\nb\n" gives a and b, and empty text gives no names. A last line without its
// newline is kept too.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A newline ends each name, so a name that holds one would come back as two.
std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s + "\n";
  return out;
}

// Gives the name's index, adding it at the end if it is new. Indexes already in the stream count
// on this order, so names must not be moved or removed while recording.
int place_of(std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  names.emplace_back(name);
  return static_cast<int>(names.size()) - 1;
}

}  // namespace

// --- header ----------------------------------------------------------------------------------------

void ReplayHeader::set(std::string key, std::string value) {
  // A key that is already there keeps its place and takes the new value, so keys stay unique and a
  // repeated field in a file ends with its last value.
  for (auto& [k, v] : fields) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  fields.emplace_back(std::move(key), std::move(value));
}

const std::string& ReplayHeader::get(std::string_view key) const {
  // Gives a missing key something lasting to refer to. A missing key and an empty value look alike
  // here; has() tells them apart.
  static const std::string none;
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return none;
}

bool ReplayHeader::has(std::string_view key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return true;
  return false;
}

// --- writing ---------------------------------------------------------------------------------------

void ReplayWriter::begin_frame(double delta) {
  // The previous frame is written only now, when no more events can join it.
  flush_frame();
  if (full_) return;
  // The size is tested between frames, so the last frame kept may run past cap_ but is whole.
  // After that no frame opens, events and checks are ignored, and frames_ still matches the
  // stream.
  if (stream_.size() + frame_events_.size() > cap_) {
    full_ = true;
    return;
  }
  frame_open_ = true;
  delta_ = delta;
  ++frames_;
}

// Must run before any other record is added, or the quiet frames counted so far would land after
// it and play out of order.
void ReplayWriter::flush_idle() {
  if (idle_ == 0) return;
  put_u8(stream_, kIdle);
  put_varint(stream_, static_cast<uint64_t>(idle_));
  idle_ = 0;
}

void ReplayWriter::flush_frame() {
  if (!frame_open_) return;
  frame_open_ = false;
  // A step is written only when it changes, and the cursor holds it until the next one. The quiet
  // frames before it ran with the old step, so their run is closed first. A hundred quiet frames
  // at one step thus cost a single run record.
  if (delta_ != last_delta_) {
    flush_idle();
    put_u8(stream_, kDelta);
    put_f64(stream_, delta_);
    last_delta_ = delta_;
  }
  if (frame_event_count_ == 0) {
    ++idle_;
    return;
  }
  flush_idle();
  put_u8(stream_, kFrame);
  put_varint(stream_, static_cast<uint64_t>(frame_event_count_));
  stream_ += frame_events_;
  frame_events_.clear();
  frame_event_count_ = 0;
}

void ReplayWriter::event(const InputEvent& e, std::string_view feed) {
  if (!frame_open_) return;
  ReplayEvent r;
  r.input = e;
  // 0 stands for the platform's poll, so the feeder at index 0 is written as 1.
  r.feed = feed.empty() ? 0 : 1 + place_of(feeds_, feed);
  put_event(r);
}

void ReplayWriter::focus(bool focused) {
  if (!frame_open_) return;
  ReplayEvent r;
  r.is_focus = true;
  r.focused = focused;
  put_event(r);
}

// Each event is its kind, its feed and then what that kind needs, at least two bytes in all.
// ReplayCursor::next() must read the same fields in the same order.
void ReplayWriter::put_event(const ReplayEvent& r) {
  std::string& o = frame_events_;
  ++frame_event_count_;
  const InputEvent& e = r.input;
  put_u8(o, r.is_focus ? kFocusEvent : static_cast<uint8_t>(e.kind));
  put_varint(o, static_cast<uint64_t>(r.feed));
  if (r.is_focus) {
    put_u8(o, r.focused ? 1 : 0);
    return;
  }
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::key_down:
    case K::key_up:
    case K::pad_removed: put_signed(o, e.a); break;
    case K::touch_begin:
    case K::touch_move:
    case K::touch_end:
      put_signed(o, e.a);
      put_f32(o, e.x);
      put_f32(o, e.y);
      break;
    case K::stick:
      put_f32(o, e.x);
      put_f32(o, e.y);
      break;
    case K::action_press:
    // The stream holds the action's index in actions_; finish() puts the names themselves into the
    // header.
    case K::action_release: put_varint(o, static_cast<uint64_t>(place_of(actions_, e.action.name()))); break;
    case K::release_all:
    case K::pad_added: break;
    case K::pad_button:
    case K::pad_axis:
      put_signed(o, e.a);
      put_signed(o, e.b);
      put_f32(o, e.x);
      break;
    case K::screen: {
      const Screen& s = e.screen;
      for (const int v : {s.width, s.height, s.offset_x, s.offset_y, s.window_width, s.window_height, s.safe_left,
                          s.safe_top, s.safe_right, s.safe_bottom})
        put_signed(o, v);
      put_f32(o, s.pixel_ratio);
      break;
    }
  }
}

void ReplayWriter::check(double time, const std::vector<uint64_t>& parts) {
  if (!frame_open_) return;  // only right after a frame that was kept
  // Closes the frame, so its check follows it directly and a second check of the same frame is
  // ignored. Ending the quiet run as well is what lets the cursor look for a check only after a
  // run's last frame.
  flush_frame();
  flush_idle();
  put_u8(stream_, kCheck);
  put_f64(stream_, time);
  put_varint(stream_, parts.size());
  for (const uint64_t h : parts) put_fixed(stream_, h, 8);
  ++checks_;
}

// Builds the file from a copy of the stream, so recording can go on and finish() can be called
// again. It does close the open frame: events that come before the next begin_frame() are dropped.
std::string ReplayWriter::finish(const ReplayHeader& header, const std::vector<std::string>& parts) {
  flush_frame();
  flush_idle();
  ReplayHeader h = header;
  // Set on the copy after the caller's fields, so these three replace any of the same name.
  h.set("parts", joined(parts));
  h.set("feeds", joined(feeds_));
  h.set("actions", joined(actions_));
  std::string body;
  put_varint(body, h.fields.size());
  for (const auto& [k, v] : h.fields) {
    put_string(body, k);
    put_string(body, v);
  }
  body += stream_;
  put_u8(body, kEnd);
  put_varint(body, static_cast<uint64_t>(frames_));
  put_varint(body, static_cast<uint64_t>(checks_));

  std::string out(kReplayMagic);
  put_fixed(out, kReplayVersion, 4);
  put_fixed(out, 0, 4);
  put_fixed(out, body.size(), 8);
  out += body;
  // The sum covers everything before it, prefix included, and is worked out before its own four
  // bytes are added.
  put_fixed(out, crc32(out), 4);
  return out;
}

// --- reading ---------------------------------------------------------------------------------------

std::optional<ReplayFile> read_replay(std::string_view bytes, std::string& error) {
  const auto fail = [&](std::string why) -> std::optional<ReplayFile> {
    error = std::move(why);
    return std::nullopt;
  };
  if (bytes.empty()) return fail("empty, not a replay");
  if (bytes.size() > kReplayMaxBytes)
    return fail(std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(kReplayMaxBytes) +
                " a replay may hold");
  if (bytes.size() < kReplayMagic.size() || bytes.substr(0, kReplayMagic.size()) != kReplayMagic) {
    // Input shorter than the mark but matching its beginning is a replay cut short; anything else
    // is some other kind of file.
    if (kReplayMagic.substr(0, bytes.size()) == bytes.substr(0, kReplayMagic.size()))
      return fail("truncated: " + std::to_string(bytes.size()) + " bytes, not even a replay's first mark");
    return fail("not a replay (it does not begin with the mark " + std::string(kReplayMagic) + ")");
  }
  In in(bytes, kReplayMagic.size());
  uint64_t version = 0, flags = 0, length = 0;
  if (!in.fixed(version, 4)) return fail("truncated: " + std::to_string(bytes.size()) + " bytes, within its header");
  // Tested before the rest of the prefix, so a file of another version is told so rather than
  // called damaged.
  if (version != kReplayVersion)
    return fail("replay format version " + std::to_string(version) + "; this build reads version " +
                std::to_string(kReplayVersion) + " (re-record it with this build)");
  if (!in.fixed(flags, 4) || !in.fixed(length, 8))
    return fail("truncated: " + std::to_string(bytes.size()) + " bytes, within its header");
  if (flags != 0) return fail("damaged: unknown flags " + std::to_string(flags) + " in its header");
  // A body of 10 bytes makes a file of 24 + 10 + 4 = 38. A huge length can wrap this sum, which is
  // why the next test looks at length itself first.
  const uint64_t whole = kPrefix + length + 4;
  if (length > kReplayMaxBytes || bytes.size() < whole)
    return fail("truncated: " + std::to_string(bytes.size()) + " of its " +
                (length > kReplayMaxBytes ? std::string("announced") : std::to_string(whole)) + " bytes");
  if (bytes.size() > whole)
    return fail("damaged: " + std::to_string(bytes.size() - whole) + " bytes after its end");
  uint64_t stored = 0;
  In tail(bytes, kPrefix + length);
  // Cannot fail, as the size was just found to be exactly `whole`.
  tail.fixed(stored, 4);
  if (crc32(bytes.substr(0, kPrefix + length)) != static_cast<uint32_t>(stored))
    return fail("damaged: its checksum does not match its bytes");

  // From here the bytes are as written; what still fails is a file written by something else with
  // a checksum of its own making, and it gets a plain refusal too.
  ReplayFile f;
  const std::string_view body = bytes.substr(kPrefix, length);
  In b(body);
  int64_t count = 0;
  if (!b.small(count, 4096)) return fail("damaged: its header's field count does not read");
  for (int64_t i = 0; i < count; ++i) {
    std::string k, v;
    if (!b.string(k) || !b.string(v)) return fail("damaged: its header field " + std::to_string(i + 1) + " does not read");
    f.header.set(std::move(k), std::move(v));
  }
  f.parts = lines_of(f.header.get("parts"));
  f.feeds = lines_of(f.header.get("feeds"));
  f.actions = lines_of(f.header.get("actions"));
  if (f.parts.size() > kMaxCheckParts) return fail("damaged: " + std::to_string(f.parts.size()) + " state parts");
  // Action names become tags, of which a run has a few thousand at most.
  if (f.actions.size() > 256 || f.feeds.size() > 16) return fail("damaged: more action or feeder names than a run has");
  for (const std::string& a : f.actions)
    if (a.empty() || a.size() > 64) return fail("damaged: an action name of " + std::to_string(a.size()) + " bytes");
  // What follows the header fields is the frame stream, copied so that the file does not lean on
  // the caller's bytes.
  f.stream.assign(body.substr(b.at()));

  // Plays the whole stream once, so a bad record is refused here and not halfway through a run,
  // and the frames and checks get counted.
  ReplayCursor cursor(f);
  ReplayFrame frame;
  int64_t checks = 0;
  while (cursor.next(frame)) {
    if (frame.check) ++checks;
  }
  if (!cursor.error().empty()) return fail("damaged: " + cursor.error());
  f.frames = cursor.frame();
  f.checks = checks;
  return f;
}

ReplayCursor::ReplayCursor(const ReplayFile& file) : file_(file) {
  // Same order as the file's list, since events name an action by its index.
  for (const std::string& a : file.actions) actions_.push_back(Tag::of(a));
}

bool ReplayCursor::fail(std::string why) {
  // frame_ counts the frames already given, so the one being read is the next. done_ keeps later
  // calls from reading on, and a non-empty error_ tells a failure from a normal end.
  error_ = "frame " + std::to_string(frame_ + 1) + ": " + std::move(why);
  done_ = true;
  return false;
}

// Looks at the next record and takes it only if it is a check. Otherwise at_ stays put for next()
// and the result is still true; false means a check that could not be read.
bool ReplayCursor::read_check(ReplayFrame& out) {
  In in(file_.stream, at_);
  uint8_t op = 0;
  if (!in.u8(op) || op != kCheck) return true;
  ReplayCheck c;
  int64_t n = 0;
  if (!in.f64(c.time) || !in.small(n, static_cast<int64_t>(kMaxCheckParts))) return fail("a state check does not read");
  // Hashes carry no names and are matched to the header's parts by position, so the counts must
  // agree.
  if (static_cast<size_t>(n) != file_.parts.size())
    return fail("a state check has " + std::to_string(n) + " parts, the header names " +
                std::to_string(file_.parts.size()));
  for (int64_t i = 0; i < n; ++i) {
    uint64_t h = 0;
    if (!in.fixed(h, 8)) return fail("a state check does not read");
    c.parts.push_back(h);
  }
  out.check = std::move(c);
  at_ = in.at();
  return true;
}

bool ReplayCursor::next(ReplayFrame& out) {
  if (done_) return false;
  out.events.clear();
  out.check.reset();
  // In a run of 3 quiet frames, three calls each give one with the step in force, and only the
  // third looks for a check, since at_ already stands after the run.
  if (idle_left_ > 0) {
    --idle_left_;
    ++frame_;
    out.delta = delta_;
    if (idle_left_ == 0 && !read_check(out)) return false;
    return true;
  }
  In in(file_.stream, at_);
  for (;;) {
    uint8_t op = 0;
    if (!in.u8(op)) return fail("the frames end without their end record");
    if (op == kDelta) {
      // Gives no frame by itself: the step stays in delta_ for the frames that follow.
      if (!in.f64(delta_) || delta_ < 0) return fail("a frame step does not read");
      continue;
    }
    if (op == kIdle) {
      int64_t n = 0;
      // An empty run is refused, so the call to next() below finds idle_left_ above 0 and goes no
      // deeper.
      if (!in.small(n, INT32_MAX) || n == 0) return fail("a run of quiet frames does not read");
      at_ = in.at();
      idle_left_ = n;
      return next(out);
    }
    if (op == kEnd) {
      int64_t frames = 0, checks = 0;
      // Catches a stream whose records read well but hold more or fewer frames than were written.
      if (!in.small(frames, INT64_MAX / 2) || !in.small(checks, INT64_MAX / 2) || frames != frame_)
        return fail("the end record's count of frames is not the frames there are");
      if (in.left() != 0) return fail("bytes after the end record");
      done_ = true;
      return false;
    }
    if (op != kFrame) return fail("an unknown record " + std::to_string(op));
    int64_t n = 0;
    // Each event takes two bytes at least.
    if (!in.small(n, static_cast<int64_t>(in.left() / 2)) || n == 0) return fail("a frame's event count does not read");
    for (int64_t i = 0; i < n; ++i) {
      ReplayEvent r;
      uint8_t kind = 0;
      int64_t feed = 0;
      // The feed may equal the number of feeders, as 0 is the poll and feeders count from 1.
      if (!in.u8(kind) || kind > kFocusEvent || !in.small(feed, static_cast<int64_t>(file_.feeds.size())))
        return fail("an event does not read");
      r.feed = static_cast<int>(feed);
      if (kind == kFocusEvent) {
        uint8_t f = 0;
        if (!in.u8(f) || f > 1) return fail("a focus change does not read");
        r.is_focus = true;
        r.focused = f == 1;
        out.events.push_back(r);
        continue;
      }
      InputEvent& e = r.input;
      e.kind = static_cast<InputEvent::Kind>(kind);
      using K = InputEvent::Kind;
      bool ok = true;
      switch (e.kind) {
        case K::key_down:
        case K::key_up:
        case K::pad_removed: ok = in.signed32(e.a); break;
        case K::touch_begin:
        case K::touch_move:
        case K::touch_end: ok = in.signed32(e.a) && in.f32(e.x) && in.f32(e.y); break;
        case K::stick: ok = in.f32(e.x) && in.f32(e.y); break;
        case K::action_press:
        case K::action_release: {
          int64_t a = 0;
          // With 3 actions the indexes 0 to 2 pass. With none the limit is -1, which small() takes
          // as no limit at all, so the test for an empty list is what refuses the event.
          ok = in.small(a, static_cast<int64_t>(actions_.size()) - 1) && !actions_.empty();
          if (ok) e.action = actions_[static_cast<size_t>(a)];
          break;
        }
        case K::release_all:
        case K::pad_added: break;
        case K::pad_button:
        case K::pad_axis: ok = in.signed32(e.a) && in.signed32(e.b) && in.f32(e.x); break;
        case K::screen: {
          Screen& s = e.screen;
          for (int* v : {&s.width, &s.height, &s.offset_x, &s.offset_y, &s.window_width, &s.window_height,
                         &s.safe_left, &s.safe_top, &s.safe_right, &s.safe_bottom}) {
            int32_t x = 0;
            // Once one number fails, `ok` stops further reads while the loop runs out.
            ok = ok && in.signed32(x);
            *v = x;
          }
          // The same limits as screen_from_text(), so a recorded screen event cannot bring in a
          // size that the header's screen could not.
          ok = ok && in.f32(s.pixel_ratio) && s.width > 0 && s.height > 0 && s.width <= 65536 && s.height <= 65536 &&
               s.pixel_ratio > 0;
          break;
        }
      }
      if (!ok) return fail("an input event does not read");
      out.events.push_back(r);
    }
    // Moved on only after the whole frame has been read, so that read_check() starts at the record
    // after it.
    at_ = in.at();
    ++frame_;
    out.delta = delta_;
    if (!read_check(out)) return false;
    return true;
  }
}

}  // namespace engine
