// What each song of the demo pack sounds like. MOD songs keep their melody
// within three octaves (keys A to C); the S3M and IT songs have eight
// channels. One player song is an IT with an encore and a song message, so
// that the player has a second subsong and a message to show.
#include "song_styles.h"

namespace music {

namespace {
SongStyle style(Format f, int tempo, int key, Scale sc, std::initializer_list<int> verse,
                std::initializer_list<int> chorus, Groove g, BassLine b, Wave lead, Wave bass_wave,
                uint32_t seed) {
  SongStyle s;
  s.format = f;
  s.tempo = tempo;
  s.key = key;
  s.scale = sc;
  std::copy(verse.begin(), verse.end(), s.verse);
  std::copy(chorus.begin(), chorus.end(), s.chorus);
  s.groove = g;
  s.bass = b;
  s.lead = lead;
  s.bass_wave = bass_wave;
  s.seed = seed;
  return s;
}

SongStyle with_encore(SongStyle s) {
  s.encore = true;
  return s;
}

const SongRecipe kRecipes[] = {
    {"lowtide", style(Format::S3m, 96, 62, Scale::Dorian, {0, 3, 0, 4}, {5, 6, 0, 4},
                      Groove::HalfTime, BassLine::Walking, Wave::Triangle, Wave::Triangle, 11)},
    {"neonrain", style(Format::Mod, 128, 57, Scale::Minor, {0, 5, 2, 6}, {5, 6, 0, 0},
                       Groove::FourFloor, BassLine::Octaves, Wave::Square, Wave::Saw, 23)},
    {"orbital", style(Format::S3m, 118, 64, Scale::Minor, {0, 6, 5, 6}, {3, 5, 6, 0},
                      Groove::Breakbeat, BassLine::Syncopated, Wave::Pulse25, Wave::Square, 37)},
    {"ironbeat", style(Format::Mod, 140, 59, Scale::Minor, {0, 0, 5, 6}, {3, 4, 0, 6},
                       Groove::Electro, BassLine::Syncopated, Wave::Saw, Wave::Square, 41)},
    {"nightcab", style(Format::S3m, 110, 65, Scale::Major, {0, 5, 3, 4}, {3, 4, 2, 5},
                       Groove::Breakbeat, BassLine::Walking, Wave::Square, Wave::Saw, 53)},
    {"starhop", style(Format::Mod, 135, 60, Scale::Major, {0, 4, 5, 3}, {3, 4, 0, 0},
                      Groove::FourFloor, BassLine::Octaves, Wave::Pulse25, Wave::Saw, 67)},
    {"chipfire", style(Format::Mod, 150, 58, Scale::Minor, {0, 5, 6, 4}, {5, 3, 0, 6},
                       Groove::Electro, BassLine::Eighths, Wave::Square, Wave::Square, 79)},
    {"dustdevl", with_encore(style(Format::It, 105, 55, Scale::Dorian, {0, 3, 0, 6}, {2, 3, 4, 4},
                                   Groove::HalfTime, BassLine::Syncopated, Wave::Saw, Wave::Saw, 83))},
};

SongRecipe make_intro() {
  SongRecipe r{"dravtro", style(Format::S3m, 140, 57, Scale::Minor, {0, 5, 2, 6}, {5, 6, 0, 0},
                                Groove::FourFloor, BassLine::Octaves, Wave::Square, Wave::Saw, 97)};
  r.style.jingle = true;
  r.style.title = "Drav Pack Intro";
  r.style.artist = "Krillex";
  return r;
}
}  // namespace

const SongRecipe* recipe_for(std::string_view base_name) {
  for (const SongRecipe& r : kRecipes)
    if (r.base_name == base_name) return &r;
  return nullptr;
}

std::string song_message(const SongStyle& style) {
  return style.title + "\nby " + style.artist +
         "\n\nfor the drav pack, July 1994\n\n"
         "Two songs in this file: the song, then a short\n"
         "reprise of its chorus (PgDn in the player).\n"
         "Greetings to all who listen.";
}

const SongRecipe& intro_recipe() {
  static const SongRecipe r = make_intro();
  return r;
}

std::string_view extension_for(const SongStyle& s) {
  switch (s.format) {
    case Format::Mod: return "mod";
    case Format::S3m: return "s3m";
    case Format::It: return "it";
  }
  return "mod";
}

}  // namespace music
