// The pack's content tables: what this release of the pack holds. Built
// into every program; nothing here depends on the rest of the system.
#pragma once
#include <string_view>

namespace pack_content {

// A menu line written as five pieces (the cuts are part of the entry).
struct Chunks {
  std::string_view piece[5];
};

// Base names of the six background modules in dravmodz (entries 1..6 of
// the front end's table are indexes 0..5). They are also the six runner
// songs of the jukebox.
extern const std::string_view kBackgroundModules[6];

// The jukebox's eight songs: page 1 items 1-3, page 2 items 1-3, page 3
// items 1-2.
enum class SongPath { Runner, Player };
struct Song {
  Chunks title;
  std::string_view base_name;  // module (and, for the runner, NAME.dvk) in dravmodz
  SongPath path;
  int draw_number;             // 1..8, for "Play at random"
};
extern const Song kSongTable[8];

// The art browser's eight pages of three pictures each.
struct ArtEntry {
  Chunks title;                // the picture's name and its artist's credit
  std::string_view picture;    // base name of PICTURE.ans in dravsi
  std::string_view artist;     // the credit, as the generator signs the picture
};
extern const ArtEntry kArtCatalogue[8][3];

// The application form's upload notice: the group's boards and the
// handle of the form's author.
struct Board {
  std::string_view name;
  std::string_view phone;
};
extern const Board kUploadBoards[];
extern const int kUploadBoardCount;
extern const std::string_view kFormAuthor;

// The pack statement shown by the statement viewer, lines separated by LF.
extern const std::string_view kStatement;

// The pack's name as shown on its screens.
extern const std::string_view kPackName;

}  // namespace pack_content
