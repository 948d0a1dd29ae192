/*
 * Turns TOML sound definitions into named entries, then has worker threads or the asking thread
 * fill in their samples. Loading goes from load_text to load_sounds, which checks a whole file,
 * computes clip lengths and moves the finished entries into the map. Making goes through
 * Impl::make, where a once_flag lets workers and callers ask for the same clip without writing it
 * twice, and an atomic flag tells readers that the samples are there. Workers share a batch
 * counter and a queue of urgent requests under one mutex. Definitions must be loaded before
 * synthesize_async, which takes a snapshot of what is unmade at that moment.
 */
#include "engine/audio/sound_bank.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <mutex>
#include <sstream>
#include <thread>
#include <toml++/toml.h>

#include "engine/audio/synth.h"
#include "engine/core/background.h"
#include "engine/core/content_error.h"
#include "engine/core/content_files.h"
#include "engine/core/plain_toml.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Longer than any effect or loop the game wants; a typo such as sustain = 400 fails at load instead
// of filling memory.
constexpr double kMaxEffectSeconds = 60.0;
// Bounds one pass of the loop. The message in read_music spells the limit out as 10 minutes, so
// the two must change together.
constexpr double kMaxMusicSeconds = 600.0;


// Borrows the file name and the text of the load under way, so it must not outlive that call. The
// text is there for token_column, which looks for a step in the source.
struct Where {
  const std::string& file;
  std::string_view text;
};

[[noreturn]] void fail(const Where& w, const toml::source_region& r, const std::string& what) {
  throw ContentError(w.file, static_cast<int>(r.begin.line), static_cast<int>(r.begin.column), what);
}

// Whole numbers are taken as well as fractions, so freq = 440 and freq = 440.0 read the same.
// Strings and booleans are refused.
double number(const Where& w, const std::string& sound, const toml::key& key, const toml::node& n) {
  if (const auto* i = n.as_integer()) return static_cast<double>(i->get());
  if (const auto* f = n.as_floating_point()) return f->get();
  fail(w, n.source(), sound + ": " + std::string(key.str()) + " must be a number");
}

// A number within [lo, hi]; times use lo = 0 so a negative one is named as such.
double number_in(const Where& w, const std::string& sound, const toml::key& key, const toml::node& n, double lo,
                 double hi) {
  const double v = number(w, sound, key, n);
  const std::string name(key.str());
  // TOML can spell nan and inf. A nan would slip through the range test below, since both of its
  // comparisons come out false.
  if (!std::isfinite(v)) fail(w, n.source(), sound + ": " + name + " must be a finite number");
  // An upper bound above 1e300 means there is no real limit. So attack = -1 is told it must not be
  // negative, while volume = -0.1, whose bound is 1, gets the "from 0 to 1" message.
  if (lo == 0.0 && hi > 1.0e300 && v < 0.0) fail(w, n.source(), sound + ": " + name + " must not be negative");
  if (v < lo || v > hi) {
    std::ostringstream msg;
    msg << sound << ": " << name << " must be ";
    if (hi > 1.0e300) msg << "at least " << lo;
    else msg << "from " << lo << " to " << hi;
    msg << ", not " << v;
    fail(w, n.source(), msg.str());
  }
  return v;
}

// Stands for "no upper limit". It must stay above the 1e300 that number_in tests for, or messages
// would start quoting it as a bound.
constexpr double kAny = 1.0e308;

// Names match exactly, capitals included. The last line throws, which is why no value is returned
// after it.
Wave wave_of(const Where& w, const std::string& sound, const toml::node& n) {
  const auto* s = n.as_string();
  if (!s) fail(w, n.source(), sound + ": wave must be a string");
  const std::string& v = s->get();
  if (v == "square") return Wave::square;
  if (v == "saw") return Wave::saw;
  if (v == "sine") return Wave::sine;
  if (v == "triangle") return Wave::triangle;
  if (v == "noise") return Wave::noise;
  fail(w, n.source(), sound + ": unknown wave " + in_quotes(v) + " (square, saw, sine, triangle or noise)");
}

// Points at the key itself, not its value. Refusing unknown keys makes a misspelt parameter fail
// at load, where it would otherwise quietly keep its default.
[[noreturn]] void unknown_key(const Where& w, const std::string& sound, const toml::key& key, const std::string& known) {
  fail(w, key.source(), sound + ": unknown key " + in_quotes(key.str()) + " (" + known + ")");
}

// A key left out keeps the default from EffectParams. "kind" is skipped because load_sounds has
// already used it to choose this reader.
EffectParams read_effect(const Where& w, const std::string& name, const toml::table& t) {
  EffectParams p;
  for (const auto& [key, node] : t) {
    const std::string_view k = key.str();
    if (k == "kind") continue;
    if (k == "wave") p.wave = wave_of(w, name, node);
    else if (k == "freq") p.freq = number_in(w, name, key, node, 1.0, 20000.0);
    else if (k == "slide") p.slide = number_in(w, name, key, node, -64.0, 64.0);
    else if (k == "attack") p.attack = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "sustain") p.sustain = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "decay") p.decay = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "punch") p.punch = number_in(w, name, key, node, 0.0, 1.0);
    else if (k == "duty") p.duty = number_in(w, name, key, node, 0.0, 1.0);
    else if (k == "vibrato_depth") p.vibrato_depth = number_in(w, name, key, node, 0.0, 1.0);
    else if (k == "vibrato_speed") p.vibrato_speed = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "lowpass") p.lowpass = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "volume") p.volume = number_in(w, name, key, node, 0.0, 1.0);
    else
      unknown_key(w, name, key,
                  "an effect has wave, freq, slide, attack, sustain, decay, punch, duty, vibrato_depth, "
                  "vibrato_speed, lowpass, volume");
  }
  if (!(p.seconds() > 0.0)) fail(w, t.source(), name + ": the effect has no length (attack + sustain + decay is 0)");
  // The times have no limit of their own, so their sum is bounded here, before load_sounds turns
  // it into a sample count. At 44100 samples a second, 60 seconds is 2,646,000 samples.
  if (p.seconds() > kMaxEffectSeconds) fail(w, t.source(), name + ": the effect is longer than 60 seconds");
  return p;
}

// The column of `token` inside the one-line string literal `n`, or the literal's own column when the
// source does not show the token there (escapes, a multi-line string).
int token_column(const Where& w, const toml::node& n, size_t offset, const std::string& token) {
  const auto& b = n.source().begin;
  const int fallback = static_cast<int>(b.column);
  size_t pos = 0;
  // Leaves pos at the first character of the literal's line. Running out of text first gives the
  // fallback column.
  for (size_t line = 1; line < b.line; ++line) {
    pos = w.text.find('\n', pos);
    if (pos == std::string_view::npos) return fallback;
    ++pos;
  }
  // For notes = ["C4 . E4"] the quote stands at column 10 and E4 at offset 5 in the string. That
  // makes index 9 + 1 + 5 = 15 from the line's start, reported as column 16.
  const size_t at = pos + (b.column - 1) + 1 + offset;  // past the opening quote
  if (at + token.size() > w.text.size() || w.text.substr(at, token.size()) != token) return fallback;
  return static_cast<int>(b.column + 1 + offset);
}

// Turns bars of text into events with a start step and a length. "C4 . _ x" gives a note at step 0
// for 2 steps, a rest at 2 and a hit at 3, with a total of 4. `bar_steps` is 0 until the piece's
// first bar sets it, and read_music hands the same variable to each voice.
void read_bars(const Where& w, const std::string& sound, int voice_number, const toml::node& notes, MusicVoice& v,
               int& bar_steps) {
  const auto* bars = notes.as_array();
  if (!bars) fail(w, notes.source(), sound + " voice " + std::to_string(voice_number) + ": notes must be an array of bars");
  if (bars->empty()) fail(w, notes.source(), sound + " voice " + std::to_string(voice_number) + ": notes has no bars");
  // Runs on across bars, so an event's start is counted from the beginning of the voice, not of
  // its bar.
  int step = 0;
  for (size_t b = 0; b < bars->size(); ++b) {
    const toml::node& bar_node = *bars->get(b);
    const std::string where = sound + " voice " + std::to_string(voice_number) + " bar " + std::to_string(b + 1);
    const auto* bar = bar_node.as_string();
    if (!bar) fail(w, bar_node.source(), where + ": a bar must be a string of steps");
    const std::string& text = bar->get();
    int steps_here = 0;
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == ' ' || text[i] == '\t') {
        ++i;
        continue;
      }
      // The token's offset in the bar, which token_column needs to find it in the source. Spaces
      // and tabs alone separate steps: a line break inside a bar becomes part of a token, which is
      // then no valid note.
      const size_t start = i;
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
      const std::string token = text.substr(start, i - start);
      ++steps_here;
      // Throws on every call, so the code after a bad() can rely on the condition it tested. The
      // step it names counts from 1, as steps_here has already been raised.
      const auto bad = [&](const std::string& what) {
        throw ContentError(w.file, static_cast<int>(bar_node.source().begin.line),
                           token_column(w, bar_node, start, token),
                           where + " step " + std::to_string(steps_here) + ": " + what);
      };
      // Lengthens whatever event came last, be it note, hit or rest, even over a bar line: a
      // second bar that starts with "." carries on the first bar's last event.
      if (token == ".") {
        if (v.events.empty()) bad("\".\" holds the previous note, and there is none");
        ++v.events.back().steps;
      } else if (token == "_") {
        // Neighbouring rests merge into one event.
        if (!v.events.empty() && v.events.back().kind == MusicEvent::rest) ++v.events.back().steps;
        else v.events.push_back({MusicEvent::rest, 0.0, step, 1});
      } else if (token == "x") {
        v.events.push_back({MusicEvent::hit, 0.0, step, 1});
      } else {
        double freq = 0.0;
        if (!note_frequency(token, freq)) {
          bad(in_quotes(token) + " is not a note (a note is like C4, D#5 or Bb3; \".\" holds, \"_\" rests, \"x\" is a hit)");
        }
        // note_frequency has set the pitch in hertz: A4 is MIDI note 69 and gives 440.
        v.events.push_back({MusicEvent::note, freq, step, 1});
      }
      ++step;
    }
    // Must come before the comparison below. An empty first bar would leave bar_steps at 0, and 0
    // steps would then match it.
    if (steps_here == 0) fail(w, bar_node.source(), where + ": the bar is empty");
    if (bar_steps == 0) bar_steps = steps_here;
    if (steps_here != bar_steps) {
      fail(w, bar_node.source(), where + ": has " + std::to_string(steps_here) + " steps where the first bar has " +
                                     std::to_string(bar_steps) + " (every bar of a piece has the same steps)");
    }
  }
  // Above zero here, since there is at least one bar and no bar is empty. synthesize_music repeats
  // a shorter voice in strides of this size.
  v.total_steps = step;
}

MusicVoice read_voice(const Where& w, const std::string& sound, int number_of_voice, const toml::table& t,
                      int& bar_steps) {
  MusicVoice v;
  const std::string name = sound + " voice " + std::to_string(number_of_voice);
  const toml::node* notes = nullptr;
  for (const auto& [key, node] : t) {
    const std::string_view k = key.str();
    if (k == "wave") v.wave = wave_of(w, name, node);
    else if (k == "volume") v.volume = number_in(w, name, key, node, 0.0, 1.0);
    else if (k == "attack") v.attack = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "decay") v.decay = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "duty") v.duty = number_in(w, name, key, node, 0.0, 1.0);
    else if (k == "slide") v.slide = number_in(w, name, key, node, -64.0, 64.0);
    else if (k == "vibrato_depth") v.vibrato_depth = number_in(w, name, key, node, 0.0, 1.0);
    else if (k == "vibrato_speed") v.vibrato_speed = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "lowpass") v.lowpass = number_in(w, name, key, node, 0.0, kAny);
    else if (k == "notes") notes = &node;
    else
      unknown_key(w, name, key,
                  "a voice has wave, volume, attack, decay, duty, slide, vibrato_depth, vibrato_speed, lowpass, notes");
  }
  // Looked at after the loop, so the voice's other settings have been checked by the time its bars
  // are read.
  if (!notes) fail(w, t.source(), name + ": the voice has no notes");
  // Passes `sound` and not `name`, because read_bars adds "voice N" to its messages itself.
  read_bars(w, sound, number_of_voice, *notes, v, bar_steps);
  return v;
}

MusicParams read_music(const Where& w, const std::string& name, const toml::table& t) {
  MusicParams p;
  const toml::node* voices = nullptr;
  for (const auto& [key, node] : t) {
    const std::string_view k = key.str();
    if (k == "kind") continue;
    if (k == "tempo") {
      p.tempo = number_in(w, name, key, node, 1.0, 1000.0);
    } else if (k == "steps_per_beat") {
      // Asks for an integer directly, so 4.0 is refused. The range is tested on the 64-bit value
      // before it is narrowed to int.
      const auto* i = node.as_integer();
      if (!i || i->get() < 1 || i->get() > 64) fail(w, node.source(), name + ": steps_per_beat must be a whole number from 1 to 64");
      p.steps_per_beat = static_cast<int>(i->get());
    } else if (k == "voice") {
      voices = &node;
    } else {
      unknown_key(w, name, key, "music has kind, tempo, steps_per_beat and [[" + name + ".voice]] tables");
    }
  }
  if (!voices) fail(w, t.source(), name + ": music needs at least one [[" + name + ".voice]]");
  const auto* list = voices->as_array();
  // The loop below dereferences as_table() unchecked and depends on this test.
  if (!list || !list->is_array_of_tables()) fail(w, voices->source(), name + ": voice must be [[" + name + ".voice]] tables");
  // Shared by all voices, so they agree on the steps in a bar. They may still differ in their
  // number of bars; the shorter ones repeat.
  int bar_steps = 0;
  for (size_t i = 0; i < list->size(); ++i) {
    p.voices.push_back(read_voice(w, name, static_cast<int>(i + 1), *list->get(i)->as_table(), bar_steps));
  }
  if (p.loop_steps() * p.seconds_per_step() > kMaxMusicSeconds) fail(w, t.source(), name + ": the loop is longer than 10 minutes");
  return p;
}

// Turns the parser's own exception into a ContentError, so callers meet one error type for bad
// syntax and bad values alike.
toml::table parse(std::string_view text, const std::string& file) {
  try {
    return toml::parse(text, std::string_view{file});
  } catch (const toml::parse_error& err) {
    throw ContentError(file, static_cast<int>(err.source().begin.line), static_cast<int>(err.source().begin.column),
                       std::string(err.description()));
  }
}

}  // namespace

// Batches and the urgent queue hold plain pointers to entries. Each entry sits in its own
// allocation and is not removed while the bank lives, so those pointers hold even when more sounds
// are added to the map.
struct SoundBank::Impl {
  // `music` tells which of `effect` and `piece` was read. The clip's name, length and kind are set
  // before the entry joins the map, so they can be read at any time; its samples can be read once
  // `done` is seen true.
  struct Entry {
    std::string file;
    int line = 0;
    bool music = false;
    EffectParams effect;
    MusicParams piece;
    std::once_flag made;  // the clip is written once, by whichever thread gets there first
    std::atomic<bool> done{false};
    Clip clip;
  };

  std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries;
  std::vector<std::thread> workers;
  std::vector<std::shared_ptr<std::vector<Entry*>>> batches;  // kept alive while their workers run
  // Clips asked for by make_soon, taken by the workers before the rest of their batch.
  std::mutex queue_mutex;
  // Oldest request first. The same entry may be queued twice; the second turn finds it made and
  // costs next to nothing.
  std::vector<Entry*> soon;
  int busy_workers = 0;  // under queue_mutex

  Entry* take_soon() {
    std::lock_guard lock(queue_mutex);
    if (soon.empty()) return nullptr;
    Entry* e = soon.front();
    soon.erase(soon.begin());
    return e;
  }
  // A worker that found nothing left to do leaves, unless a clip was asked for meanwhile.
  bool leave() {
    // The test and the count change under one lock, the same one make_soon holds. A request is
    // therefore either seen here, or finds the lowered count and starts a worker if none is left.
    std::lock_guard lock(queue_mutex);
    if (!soon.empty()) return false;
    --busy_workers;
    return true;
  }
  void work(const std::shared_ptr<std::vector<Entry*>>& batch, const std::shared_ptr<std::atomic<size_t>>& next) {
    give_way_to_frames();
    for (;;) {
      // Looked at before each clip, so an urgent request waits at most until some worker finishes
      // the clip it is on.
      Entry* e = take_soon();
      if (!e && batch) {
        // Each index goes to one worker. With 5 clips and 3 workers, 0 to 2 go first, then 3 and 4
        // to whoever is free; later draws are past the end and yield nothing.
        const size_t j = (*next)++;
        if (j < batch->size()) e = (*batch)[j];
      }
      if (e) {
        make(*e);
        continue;
      }
      if (leave()) return;
    }
  }

  // Safe to call from several threads at once: a second caller blocks until the first has
  // finished, so the samples are complete when this returns.
  static void make(Entry& e) {
    std::call_once(e.made, [&e] {
      e.clip.samples = e.music ? synthesize_music(e.piece, kSampleRate) : synthesize_effect(e.effect, kSampleRate);
      // Set after the samples are written. The release pairs with the acquire in the readers, so a
      // thread that sees true sees the samples too.
      e.done.store(true, std::memory_order_release);
    });
  }
  const Entry* find(std::string_view name) const {
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second.get();
  }
};

// Worked out from the length and not from the samples, so it is right before the clip is made:
// 22050 samples are 0.5 seconds.
double Clip::seconds() const { return static_cast<double>(length) / SoundBank::kSampleRate; }

SoundBank::SoundBank() : impl_(new Impl) {}
// Workers hold a plain pointer to the Impl, so they must be joined before it goes. This sits out
// all the work still queued, as nothing cancels it.
SoundBank::~SoundBank() { wait(); }

// Files go in one at a time: if one throws, the sounds of those before it stay in the bank.
size_t SoundBank::load_content(const std::string& root) {
  const std::vector<ContentFile> files = read_content_kind(root, ContentKind::sounds);
  for (const ContentFile& f : files) load_text(f.text, f.name);
  return files.size();
}

void SoundBank::load_dir(const std::string& dir) {
  for (const ContentFile& f : read_content_files(dir)) load_text(f.text, f.name);
}

namespace {

// A file's sounds from its table, added whole or not at all; `line_of` gives the line a sound's
// table starts on, which a later definition of the same name is told.
template <typename LineOf>
void load_sounds(SoundBank::Impl& bank, const toml::table& root, std::string_view text, const std::string& file,
                 LineOf line_of) {
  const Where w{file, text};
  // Read the whole file before adding any of it, so a broken file leaves the bank as it was.
  std::vector<std::pair<std::string, std::unique_ptr<SoundBank::Impl::Entry>>> read;
  for (const auto& [key, node] : root) {
    const std::string name(key.str());
    const auto* t = node.as_table();
    if (!t) fail(w, key.source(), "sound " + in_quotes(name) + " must be a table ([" + name + "])");
    // Finds sounds from earlier loads; this file's own are still waiting in `read`.
    if (const SoundBank::Impl::Entry* e = bank.find(name)) {
      fail(w, key.source(), "sound " + in_quotes(name) + " is already defined at " + e->file + ":" + std::to_string(e->line));
    }
    auto e = std::make_unique<SoundBank::Impl::Entry>();
    e->file = file;
    e->line = line_of(key);
    e->clip.name = name;
    // Without a kind the sound is an effect.
    if (const toml::node* kind = t->get("kind")) {
      const auto* k = kind->as_string();
      if (!k || (k->get() != "music" && k->get() != "effect")) {
        fail(w, kind->source(), name + ": kind must be \"music\" or \"effect\"");
      }
      e->music = k->get() == "music";
    }
    e->clip.music = e->music;
    if (e->music) e->piece = read_music(w, name, *t);
    else e->effect = read_effect(w, name, *t);
    // The synthesizer sizes its output with these same functions, so the length announced here
    // equals the number of samples made later.
    e->clip.length = e->music ? music_length(e->piece, SoundBank::kSampleRate) : effect_length(e->effect, SoundBank::kSampleRate);
    read.emplace_back(name, std::move(e));
  }
  for (auto& [name, e] : read) bank.entries.emplace(name, std::move(e));
}

}  // namespace

void SoundBank::load_text(std::string_view text, const std::string& file) {
  // Most sound files are plain TOML, which the quick reader takes in a fraction of the full one's
  // time. Any fault (the quick reader keeps no positions) has the full reader read the file again,
  // to name the fault where it stands.
  if (const std::optional<PlainValue> plain = read_plain(text)) {
    std::map<std::string_view, int, std::less<>> lines;  // each sound's line, counted as the full reader counts them
    bool headed = true;
    size_t counted = 0;
    int line = 1;
    // Accepts keys that follow a single "[" and come in source order. Inline tables, [[arrays]],
    // quoted names and keys that go backwards are left to the full reader.
    for (const PlainField& f : plain->fields) {
      const size_t at = static_cast<size_t>(f.key.data() - text.data());
      // Only a sound with a [name] header of its own: the quick reader cannot say where else one starts.
      if (at < 1 || text[at - 1] != '[' || (at >= 2 && text[at - 2] == '[') || at < counted) {
        headed = false;
        break;
      }
      line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                          text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
      counted = at;
      lines[f.key] = line;
    }
    if (headed) {
      try {
        // Dropping the error and reading again works because load_sounds adds nothing until the
        // whole file has passed. Otherwise the second reading would trip over its own names as
        // already defined.
        load_sounds(*impl_, to_toml_table(*plain), text, file, [&](const toml::key& k) { return lines.at(k.str()); });
        return;
      } catch (const ContentError&) {
      }
    }
  }
  load_sounds(*impl_, parse(text, file), text, file,
              [](const toml::key& k) { return static_cast<int>(k.source().begin.line); });
}

// In name order, as the map keeps them.
std::vector<std::string> SoundBank::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : impl_->entries) out.push_back(k);
  return out;
}

void SoundBank::synthesize_async(bool music) {
  auto batch = std::make_shared<std::vector<Impl::Entry*>>();
  for (auto& [name, e] : impl_->entries) {
    // A clip that another worker is making right now is not done yet and may be listed again;
    // make() sorts that out.
    if ((music || !e->music) && !e->done.load(std::memory_order_acquire)) batch->push_back(e.get());
  }
  if (batch->empty()) return;
  // Longest first, so the music (seconds of work each) does not start last and hold up the end.
  std::stable_sort(batch->begin(), batch->end(), [](const Impl::Entry* a, const Impl::Entry* b) {
    return a->music && !b->music;
  });
  // The effects alone are a few hundredths of a second's work: one worker, which leaves the rest of
  // the machine to the first frames (a window's start-up on two cores shares them with the driver).
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  // For music, at most 4 workers and no more than there are clips: 2 clips on 8 cores get 2.
  const size_t threads = music ? std::min<size_t>({batch->size(), hw, 4}) : 1;
  auto next = std::make_shared<std::atomic<size_t>>(0);
  impl_->batches.push_back(batch);
  Impl* impl = impl_.get();
  for (size_t i = 0; i < threads; ++i) {
    {
      // Counted before the thread exists. A worker could otherwise leave before it was counted, or
      // make_soon could start another in the belief that none was running.
      std::lock_guard lock(impl->queue_mutex);
      ++impl->busy_workers;
    }
    // The batch and its counter are captured as shared pointers, since this function returns while
    // the workers still use them.
    impl_->workers.emplace_back([impl, batch, next] { impl->work(batch, next); });
  }
}

bool SoundBank::has(SoundRef ref) const { return impl_->find(ref.name()) != nullptr; }

bool SoundBank::is_music(SoundRef ref) const {
  const Impl::Entry* e = impl_->find(ref.name());
  return e && e->music;
}

// Never blocks. A non-null result has all its samples and can be read without a lock.
const Clip* SoundBank::made_clip(SoundRef ref) const {
  const Impl::Entry* e = impl_->find(ref.name());
  return e && e->done.load(std::memory_order_acquire) ? &e->clip : nullptr;
}

// A worker may be writing the samples meanwhile, so they must not be touched through this pointer
// until made_clip returns the clip.
const Clip* SoundBank::outline(SoundRef ref) const {
  const Impl::Entry* e = impl_->find(ref.name());
  return e ? &e->clip : nullptr;
}

void SoundBank::make_soon(SoundRef ref) const {
  auto it = impl_->entries.find(std::string_view(ref.name()));
  if (it == impl_->entries.end() || it->second->done.load(std::memory_order_acquire)) return;
  Impl* impl = impl_.get();
  // Held to the end, so queueing the clip and deciding whether a worker is needed are one step as
  // far as leave() can tell.
  std::lock_guard lock(impl->queue_mutex);
  impl->soon.push_back(it->second.get());
  if (impl->busy_workers > 0) return;  // one of them takes it before it leaves
  ++impl->busy_workers;
  // With no batch, this worker serves the urgent queue alone and leaves once it is empty.
  impl->workers.emplace_back([impl] { impl->work(nullptr, nullptr); });
}

// Joins without taking queue_mutex, which the workers need in order to leave. The lists are
// emptied afterwards, so new work can be started and waited for again.
void SoundBank::wait() {
  for (std::thread& t : impl_->workers) t.join();
  impl_->workers.clear();
  impl_->batches.clear();
}

// Only looks and does not wait. A bank with no sounds counts as ready.
bool SoundBank::ready() const {
  for (const auto& [name, e] : impl_->entries) {
    if (!e->done.load(std::memory_order_acquire)) return false;
  }
  return true;
}

bool SoundBank::effects_ready() const {
  for (const auto& [name, e] : impl_->entries) {
    if (!e->music && !e->done.load(std::memory_order_acquire)) return false;
  }
  return true;
}

// Makes the clip on the calling thread, or blocks while a worker finishes it, so an unmade piece
// of music can hold the caller up. The pointer stays good for the life of the bank.
const Clip* SoundBank::clip(std::string_view name) const {
  auto it = impl_->entries.find(name);
  if (it == impl_->entries.end()) return nullptr;
  Impl::make(*it->second);
  return &it->second->clip;
}

const Clip* SoundBank::clip(SoundRef ref) const { return clip(std::string_view(ref.name())); }

}  // namespace engine
