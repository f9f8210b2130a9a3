// dravstall: asks where the distribution lies and where the pack goes,
// makes the pack directory and its five subdirectories, and unpacks the six
// volumes into them through the command interpreter.
#pragma once
#include <cstddef>
#include <string_view>

#include "common/screen/fixed_text.h"

// The four answers, each the whole line as typed (defaults applied by
// AskPaths), and the two paths InstallPack makes of them.
extern Text sourceDrive, sourceDir, targetDrive, targetDir;
extern Text sourcePath, targetPath;

// Why the path questions are asked again: the first line of the notice
// written above them (empty for the first asking).
extern Text pathNotice;

// The whole run; gives the exit code: 0, or kNothingInstalled when the
// user stopped after the paths were refused.
constexpr int kNothingInstalled = 1;
int RunInstaller();
// The space notice and the question; the first character of the line typed
// (13 for an empty line).
char AskToContinue();
// After the paths were refused: the notice that says why, and whether to
// answer them again; the first character of the line typed (13 for an
// empty line).
char AskToTryAgain();
// The four path questions, with their defaults.
void AskPaths();
// Composes the paths and runs the install sequence. Gives false, with
// pathNotice set, when the pack directory could not be made or entered:
// then nothing has been copied or unpacked.
bool InstallPack();
// Composes the paths; true when every line of the install sequence fits a
// command line and the target drive exists. Otherwise pathNotice says why.
bool AnswersFit();

// The install sequence: line i (0..19) for the current paths, uncut.
constexpr int kInstallLineCount = 20;
using LongLine = FixedText<400>;
LongLine InstallLine(int i);
