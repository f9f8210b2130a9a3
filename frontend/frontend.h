// The front end of the pack (dravpack): its run-long state and the
// operations of its sections. Every section talks to the others through
// this state and through MenuCursor of the kit, never through arguments
// or results, so that a section's hand-back (MenuCursor 3 or 4) is what the
// main sequence sees.
#pragma once
#include <string_view>

#include "content.h"
#include "common/screen/fixed_text.h"

// The pack's six background modules, entries 1..6 at indexes 0..5.
inline constexpr const auto& BackgroundModules = pack_content::kBackgroundModules;
// The jukebox's eight songs, page 1 items 1-3, page 2 items 1-3, page 3 items 1-2.
inline constexpr const auto& SongTable = pack_content::kSongTable;

// --- State, zero or empty at start and kept for the whole run -----------
extern bool soundCard;          // the answer to the sound-card question
extern Text soundDevice;        // the chosen device's configuration base name
extern Text backgroundModule;   // module played behind a section, drawn per choice
extern int JukeboxPage;         // the jukebox page shown next, 1..3
extern Text playerSong;         // base name the module player plays; empty: none
extern Text runnerSong;         // base name the music runner plays; empty: none
extern Text runnerProgram;      // runnerSong + ".exe" while it runs

// runnerSong's back marker: not empty, so the jukebox goes on, but nothing plays.
inline constexpr std::string_view kBackMarker = "booga";

// --- Main menu and main sequence (main_menu.cpp) --------------------------
int RunFrontEnd();     // the whole run; gives the exit status
void DrawMainMenu();
void MainMenuLoop();

// --- Start-up and shutdown (startup.cpp) ----------------------------------
void StartUp();
char AskSoundDevice();
void PlayIntro(char answer);
void ShutDown();

// --- Jukebox (jukebox.cpp) -----------------------------------------------
void RunJukebox();
void RunJukeboxPage(int page);
void DrawJukeboxPage(int page);
void PlayChoice();

// --- Section launchers (launchers.cpp) ------------------------------------
void ShowStatement();
void StartArtBrowser();
void StartApplication();
// The module played behind the application form for a drawn one: entry 3
// never plays there and is replaced by one of the other five, drawn anew.
std::string_view ModuleBehindForm(std::string_view drawn);
