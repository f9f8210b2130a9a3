// How a song is put together: a module has one pattern per section (intro,
// verse, verse answer, chorus, chorus answer, break); each pattern is four
// bars of sixteen steps. Chords come from the style; the melody is a two-
// bar motif that is repeated over the next two chords and then answered.
#include "composer.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

class Dice {
 public:
  explicit Dice(uint32_t seed) : s_(seed * 747796405u + 2891336453u) {}
  uint32_t next() {
    s_ = s_ * 1664525u + 1013904223u;
    return s_ >> 8;
  }
  float uniform() { return float(next() & 0xFFFF) / 65536.0f; }
  int pick(std::initializer_list<int> choices) {
    return *(choices.begin() + next() % choices.size());
  }

 private:
  uint32_t s_;
};

// Instruments, 1-based as the patterns name them.
enum Instrument { kKick = 1, kSnare, kClosedHat, kOpenHat, kBass, kLead, kPluck, kPad, kCrash, kClap };

constexpr int kSteps = 16;  // steps (rows) in a bar
constexpr int kBars = kRows / kSteps;

// Semitone at which a tone sample of `cycle` samples sounds MIDI note `midi`.
int semitone(int midi, int cycle) {
  int octave_shift = int(std::lround(std::log2(32.0 / cycle))) * 12;
  return midi - 48 - octave_shift;
}
constexpr int kBassCycle = 64, kLeadCycle = 32, kPluckCycle = 32, kPadCycle = 32;

struct Theory {
  int key;
  std::vector<int> steps;  // the scale's seven intervals
  int midi(int degree) const {  // scale degree (any integer) above the tonic
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int d = degree - octave * 7;
    return key + 12 * octave + steps[d];
  }
  bool in_chord(int degree, int chord) const {
    int d = ((degree - chord) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
  }
  int nearest_chord_tone(int degree, int chord) const {
    for (int r = 0; r < 4; ++r) {
      if (in_chord(degree - r, chord)) return degree - r;
      if (in_chord(degree + r, chord)) return degree + r;
    }
    return degree;
  }
  int chord_root_midi(int chord) const { return midi(chord); }
  // Semitones from the chord's root to its third and fifth.
  int third(int chord) const { return midi(chord + 2) - midi(chord); }
  int fifth(int chord) const { return midi(chord + 4) - midi(chord); }
};

Theory theory_for(const SongStyle& s) {
  switch (s.scale) {
    case Scale::Major: return {s.key, {0, 2, 4, 5, 7, 9, 11}};
    case Scale::Dorian: return {s.key, {0, 2, 3, 5, 7, 9, 10}};
    case Scale::Minor: break;
  }
  return {s.key, {0, 2, 3, 5, 7, 8, 10}};
}

struct Note {
  int step;    // 0..63 within the pattern
  int length;  // steps
  int degree;  // scale degree above the tonic
};
using Phrase = std::vector<Note>;

// A two-bar rhythm: onsets weighted towards the beats.
std::vector<int> motif_rhythm(Dice& dice, bool dense) {
  for (;;) {
    std::vector<int> onsets;
    for (int s = 0; s < 2 * kSteps; ++s) {
      float p = s % 8 == 0 ? 0.85f : s % 4 == 0 ? 0.6f : s % 2 == 0 ? 0.35f : 0.1f;
      if (dense) p = std::min(1.0f, p + 0.15f);
      if (s == 0 || dice.uniform() < p) onsets.push_back(s);
    }
    if (onsets.size() >= 5 && onsets.size() <= (dense ? 12u : 9u) && onsets.back() < 28) return onsets;
  }
}

// A four-bar phrase over `chords`: the motif, the motif again moved to fit
// the next two chords, ending on a chord tone held to the end.
Phrase make_phrase(const Theory& th, const int* chords, Dice& dice, bool dense, int register_shift) {
  std::vector<int> rhythm = motif_rhythm(dice, dense);
  std::vector<int> moves;
  for (size_t i = 0; i < rhythm.size(); ++i) moves.push_back(dice.pick({-2, -1, -1, 1, 1, 2, 3, -3, 0}));
  Phrase out;
  for (int half = 0; half < 2; ++half) {
    int degree = th.nearest_chord_tone(7 + register_shift, chords[half * 2]);
    for (size_t i = 0; i < rhythm.size(); ++i) {
      int step = half * 2 * kSteps + rhythm[i];
      int chord = chords[step / kSteps];
      if (i > 0) degree += moves[i];
      degree = std::clamp(degree, 2 + register_shift, 10 + register_shift);
      if (step % 4 == 0) degree = th.nearest_chord_tone(degree, chord);
      out.push_back({step, 0, degree});
    }
  }
  // The last note of the answer lands on the root of the last chord.
  out.back().degree = th.nearest_chord_tone(out.back().degree, chords[3]);
  if (th.in_chord(out.back().degree - 2, chords[3])) out.back().degree -= 2;
  for (size_t i = 0; i < out.size(); ++i) {
    int next = i + 1 < out.size() ? out[i + 1].step : kRows - 2;
    out[i].length = std::min(next - out[i].step, 8);
  }
  return out;
}

// Replaces the last two bars with a new answer.
Phrase answer_phrase(const Theory& th, const Phrase& first, const int* chords, Dice& dice, bool dense, int shift) {
  Phrase fresh = make_phrase(th, chords, dice, dense, shift + 1);
  Phrase out;
  for (const Note& n : first)
    if (n.step < 2 * kSteps) out.push_back(n);
  for (const Note& n : fresh)
    if (n.step >= 2 * kSteps) out.push_back(n);
  for (size_t i = 0; i + 1 < out.size(); ++i)
    out[i].length = std::min(out[i].length, out[i + 1].step - out[i].step);
  return out;
}

struct Writer {
  Pattern& p;
  int speed;
  void note(int row, int ch, int note_value, int instrument, int volume = -1) {
    if (row < 0 || row >= kRows) return;
    Event& e = p.at(row, ch);
    e.note = note_value;
    e.note_off = false;
    e.instrument = instrument;
    e.volume = volume;
  }
  void off(int row, int ch) {
    if (row < 0 || row >= kRows) return;
    Event& e = p.at(row, ch);
    if (e.note < 0 && e.effect == Effect::None) e.note_off = true;
  }
  void effect(int row, int ch, Effect fx, uint8_t param) {
    if (row < 0 || row >= kRows) return;
    Event& e = p.at(row, ch);
    if (e.effect == Effect::None && !e.note_off) {
      e.effect = fx;
      e.param = param;
    }
  }
};

struct Layout {
  int kick, snare, hats, bass, lead, arp, pad, echo;  // -1: not in this layout
};
Layout layout_for(Format f) {
  if (f == Format::Mod) return {0, 3, 3, 1, 2, -1, -1, -1};
  return {0, 1, 2, 3, 4, 5, 6, 7};
}

enum class Section { Intro, Verse, VerseAnswer, Chorus, ChorusAnswer, Break, Ending };

void drums(Writer& w, const Layout& L, Groove g, Section s, int bar, bool fill, bool s3m) {
  int base = bar * kSteps;
  bool no_kick = s == Section::Break && bar < 2;
  bool no_snare = s == Section::Intro && bar < 2;
  std::vector<int> kicks, snares, hats;
  switch (g) {
    case Groove::FourFloor: kicks = {0, 4, 8, 12}; snares = {4, 12}; break;
    case Groove::Breakbeat: kicks = {0, 6, 10}; snares = {4, 12}; break;
    case Groove::HalfTime: kicks = {0, 11}; snares = {8}; break;
    case Groove::Electro: kicks = {0, 3, 10}; snares = {4, 12}; break;
  }
  int hat_every = g == Groove::Electro ? 1 : 2;
  for (int st = 0; st < kSteps; st += hat_every) hats.push_back(st);
  if (s == Section::Ending && bar == kBars - 1) {
    w.note(base, L.kick, kDrumNote, kKick, 64);
    if (s3m) w.note(base, L.hats, kDrumNote, kCrash, 50);
    return;
  }
  if (!no_kick)
    for (int k : kicks) w.note(base + k, L.kick, kDrumNote, kKick, 64);
  if (s3m && bar == 0 && (s == Section::Chorus || s == Section::Verse || s == Section::Break))
    w.note(base, L.hats, kDrumNote, kCrash, 44);
  for (int h : hats) {
    if (s3m && bar == 0 && h == 0 && (s == Section::Chorus || s == Section::Verse || s == Section::Break)) continue;
    bool open = g == Groove::FourFloor && h % 4 == 2;
    int vol = h % 4 == 0 ? 40 : h % 2 == 0 ? 30 : 20;
    if (s == Section::Break && bar < 2) vol -= 10;
    w.note(base + h, L.hats, kDrumNote, open ? kOpenHat : kClosedHat, vol);
  }
  if (!no_snare) {
    for (int sn : snares) w.note(base + sn, L.snare, kDrumNote, s3m && g == Groove::FourFloor ? kClap : kSnare, 56);
    if (fill)
      for (int st = 12; st < kSteps; ++st) w.note(base + st, L.snare, kDrumNote, kSnare, 30 + 8 * (st - 12));
    else if (g == Groove::Breakbeat)
      w.note(base + 15, L.snare, kDrumNote, kSnare, 22);
  }
}

void bass(Writer& w, const Layout& L, const Theory& th, BassLine b, int chord, int bar, Section s) {
  if (s == Section::Intro && bar == 0) return;
  int base = bar * kSteps;
  int root = th.chord_root_midi(chord);
  while (root > 47) root -= 12;
  while (root < 36) root += 12;
  struct Hit {
    int step, interval, length;
  };
  std::vector<Hit> hits;
  switch (b) {
    case BassLine::Eighths:
      for (int st = 0; st < kSteps; st += 2) hits.push_back({st, st == 6 || st == 14 ? 12 : 0, 2});
      break;
    case BassLine::Octaves:
      for (int st = 0; st < kSteps; st += 2) hits.push_back({st, (st / 2) % 2 ? 12 : 0, 2});
      break;
    case BassLine::Syncopated:
      hits = {{0, 0, 3}, {3, 0, 3}, {6, th.fifth(chord), 2}, {8, 0, 3}, {11, 0, 3}, {14, 12, 2}};
      break;
    case BassLine::Walking:
      hits = {{0, 0, 4}, {4, th.third(chord), 4}, {8, th.fifth(chord), 4}, {12, 12, 2}, {14, th.fifth(chord), 2}};
      break;
  }
  if (s == Section::Ending && bar == kBars - 1) hits = {{0, 0, 16}};
  for (const Hit& h : hits) {
    int row = base + h.step;
    w.note(row, L.bass, semitone(root + h.interval, kBassCycle), kBass, 60);
    if (h.length <= 3) w.effect(row + h.length - 1, L.bass, Effect::NoteCut, uint8_t(w.speed - 2));
  }
}

void melody(Writer& w, int channel, const Theory& th, const Phrase& phrase, int volume, int delay) {
  for (const Note& n : phrase) {
    int row = n.step + delay;
    if (row >= kRows) break;
    w.note(row, channel, semitone(th.midi(n.degree), kLeadCycle), kLead, volume);
    if (n.length >= 6)
      for (int r = row + 3; r < row + n.length && r < kRows; ++r) w.effect(r, channel, Effect::Vibrato, 0x34);
    if (n.length >= 2 && n.length < 8) w.off(row + n.length, channel);
  }
}

// Chords played as the tracker's arpeggio effect: the root note with its
// third and fifth cycled every tick.
void chord_arpeggio(Writer& w, int channel, const Theory& th, int chord, int bar, int instrument,
                    int cycle, int volume, bool held) {
  int base = bar * kSteps;
  int root = th.chord_root_midi(chord);
  while (root < 55) root += 12;
  while (root > 66) root -= 12;
  uint8_t param = uint8_t((th.third(chord) << 4) | th.fifth(chord));
  int step = held ? kSteps : 4;
  for (int st = 0; st < kSteps; ++st) {
    if (st % step == 0) w.note(base + st, channel, semitone(root, cycle), instrument, volume);
    w.effect(base + st, channel, Effect::Arpeggio, param);
  }
}

// Rising chord tones in sixteenths, the S3M songs' arpeggio line.
void broken_chord(Writer& w, int channel, const Theory& th, int chord, int bar, int volume) {
  int base = bar * kSteps;
  int root = th.chord_root_midi(chord);
  while (root < 60) root += 12;
  while (root > 71) root -= 12;
  int tones[4] = {0, th.third(chord), th.fifth(chord), 12};
  for (int st = 0; st < kSteps; ++st) {
    int t = tones[(st % 8 < 4) ? st % 4 : 3 - st % 4];
    w.note(base + st, channel, semitone(root + t, kPluckCycle), kPluck, st % 4 == 0 ? volume : volume - 8);
  }
}

Pattern make_section(const SongStyle& st, const Theory& th, const Layout& L, Section s,
                     const Phrase& phrase, int channels) {
  Pattern p(channels);
  Writer w{p, st.speed};
  bool s3m = st.format != Format::Mod;  // the eight-channel layout (S3M and IT)
  bool in_chorus = s == Section::Chorus || s == Section::ChorusAnswer || s == Section::Ending;
  const int* chords = in_chorus ? st.chorus : st.verse;
  for (int bar = 0; bar < kBars; ++bar) {
    bool fill = bar == kBars - 1 && (s == Section::VerseAnswer || s == Section::ChorusAnswer || s == Section::Intro);
    drums(w, L, st.groove, s, bar, fill, s3m);
    bass(w, L, th, st.bass, chords[bar], bar, s);
    if (s3m) {
      if (in_chorus || s == Section::Break) broken_chord(w, L.arp, th, chords[bar], bar, s == Section::Break ? 30 : 24);
      if (s != Section::Intro) chord_arpeggio(w, L.pad, th, chords[bar], bar, kPad, kPadCycle, 18, true);
    } else if (s == Section::Break || s == Section::Intro) {
      chord_arpeggio(w, L.lead, th, chords[bar], bar, kPluck, kPluckCycle, 34, false);
    }
  }
  bool has_melody = s != Section::Intro && (s3m || s != Section::Break);
  Phrase line = phrase;
  if (s == Section::Ending) {  // the held chord of the last bar has the channel
    std::erase_if(line, [](const Note& n) { return n.step >= kRows - kSteps; });
    for (Note& n : line) n.length = std::min(n.length, kRows - kSteps - n.step);
  }
  if (has_melody) {
    melody(w, L.lead, th, line, in_chorus ? 52 : 46, 0);
    if (s3m) melody(w, L.echo, th, line, 16, 3);
  }
  if (s == Section::Ending) {  // the last bar: one held chord, then silence
    int ch = s3m ? L.pad : L.lead;
    chord_arpeggio(w, ch, th, chords[kBars - 1], kBars - 1, s3m ? kPad : kPluck, kPadCycle, 40, true);
    for (int r = kRows - kSteps + 1; r < kRows; ++r) w.effect(r, ch, Effect::VolumeSlide, 0x02);
  }
  return p;
}

std::vector<Sample> instruments(const SongStyle& st) {
  ToneSpec bass_spec{st.bass_wave, kBassCycle, 12, 0.75f, 1.0f, 0.45f};
  ToneSpec lead_spec{st.lead, kLeadCycle, 30, 0.7f, 0.9f, 0.55f};
  ToneSpec pluck_spec{Wave::Saw, kPluckCycle, 60, 0.15f, 0.8f, 0.25f};
  ToneSpec pad_spec{Wave::Organ, kPadCycle, 8, 0.9f, 1.0f, 1.0f};
  std::vector<Sample> v = {kick_drum(), snare_drum(), hi_hat(false), hi_hat(true),
                           tone("bass", bass_spec), tone("lead", lead_spec), tone("pluck", pluck_spec)};
  v[kClosedHat - 1].volume = 40;
  v[kOpenHat - 1].volume = 36;
  if (st.format != Format::Mod) {
    v.push_back(tone("pad", pad_spec));
    v.push_back(crash());
    v.push_back(clap());
  }
  // Trackers' custom: the last sample names carry the credits.
  for (std::string credit : {std::string("drav pack 1994"), "composed by " + st.artist, std::string("no samples ripped")}) {
    Sample s;
    s.name = credit;
    v.push_back(s);
  }
  return v;
}

}  // namespace

Module compose(const SongStyle& st) {
  Theory th = theory_for(st);
  Layout L = layout_for(st.format);
  Module m;
  m.title = st.title;
  m.channels = st.format == Format::Mod ? kModChannels : kS3mChannels;
  m.speed = st.speed;
  m.tempo = st.tempo;
  m.samples = instruments(st);
  if (st.format != Format::Mod) m.panning = {4, 11, 6, 7, 9, 3, 12, 2};

  Dice dice(st.seed);
  Phrase verse = make_phrase(th, st.verse, dice, false, 0);
  Phrase verse_answer = answer_phrase(th, verse, st.verse, dice, false, 0);
  Phrase chorus = make_phrase(th, st.chorus, dice, true, 2);
  Phrase chorus_answer = answer_phrase(th, chorus, st.chorus, dice, true, 2);
  Phrase sparse;
  for (const Note& n : verse)
    if (n.step % 8 == 0) sparse.push_back({n.step, std::min(n.length + 4, 8), n.degree});

  auto add = [&](Section s, const Phrase& ph) {
    m.patterns.push_back(make_section(st, th, L, s, ph, m.channels));
    return int(m.patterns.size() - 1);
  };
  if (st.jingle) {
    int a = add(Section::Chorus, chorus);
    int b = add(Section::Ending, chorus_answer);
    m.order = {a, b};
    return m;
  }
  int intro = add(Section::Intro, {});
  int v1 = add(Section::Verse, verse);
  int v2 = add(Section::VerseAnswer, verse_answer);
  int c1 = add(Section::Chorus, chorus);
  int c2 = add(Section::ChorusAnswer, chorus_answer);
  int br = add(Section::Break, sparse);
  m.order = {intro, v1, v2, c1, c2, br, v1, v2, c1, c2};
  return m;
}

void append_song(Module& into, const Module& song) {
  if (song.channels != into.channels) throw FormatError("songs of one module share their channels");
  // A sample the module has already is used again, not stored twice.
  std::vector<int> number(song.samples.size() + 1, 0);
  for (std::size_t i = 0; i < song.samples.size(); ++i) {
    const Sample& s = song.samples[i];
    std::size_t j = 0;
    while (j < into.samples.size() &&
           !(into.samples[j].data == s.data && into.samples[j].name == s.name && into.samples[j].volume == s.volume &&
             into.samples[j].loop_start == s.loop_start && into.samples[j].loop_length == s.loop_length))
      ++j;
    if (j == into.samples.size()) into.samples.push_back(s);
    number[i + 1] = int(j) + 1;
  }
  const int pattern_base = int(into.patterns.size());
  into.order.push_back(kSongEnd);
  for (int p : song.order) into.order.push_back(p == kSongEnd ? kSongEnd : p + pattern_base);
  for (Pattern p : song.patterns) {
    for (int r = 0; r < kRows; ++r)
      for (int ch = 0; ch < p.channels(); ++ch) {
        int& instrument = p.at(r, ch).instrument;
        if (instrument > 0 && instrument < int(number.size())) instrument = number[std::size_t(instrument)];
      }
    into.patterns.push_back(p);
  }
}

std::string write_song(const SongStyle& style) {
  Module m = compose(style);
  if (style.format == Format::Mod) return write_mod(m);
  if (style.format == Format::S3m) return write_s3m(m);
  if (style.encore) {
    SongStyle encore = style;
    encore.jingle = true;
    encore.seed = style.seed + 1;
    append_song(m, compose(encore));
  }
  m.message = style.message;
  return write_it(m);
}

}  // namespace music
