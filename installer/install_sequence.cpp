// The install sequence as a table: each line is a fixed text, one of the
// answers, and a fixed text. The same table gives the lines that run and
// the lengths the answer check measures, so the two cannot disagree.
#include "installer.h"

#include "common/dos/dospath.h"
#include "common/kit/kit.h"

namespace {

enum class Answer { None, TargetDrive, TargetDir, SourcePath };

struct SequenceLine {
  std::string_view before;
  Answer answer;
  std::string_view after;
};

constexpr SequenceLine kInstallSequence[kInstallLineCount] = {
    {"cls", Answer::None, ""},
    {"", Answer::TargetDrive, ":"},  // makes the target drive current
    {"cd\\", Answer::None, ""},
    {"md\\", Answer::TargetDir, ""},
    {"cd\\", Answer::TargetDir, ""},  // from here on: the pack directory
    {"md dravapp", Answer::None, ""},
    {"md dravgif", Answer::None, ""},
    {"md dravsi", Answer::None, ""},
    {"md dravmodz", Answer::None, ""},
    {"md dravtro", Answer::None, ""},
    {"copy ", Answer::SourcePath, "\\un.dvk"},
    {"ren un.dvk un.exe", Answer::None, ""},
    {"un ", Answer::SourcePath, "\\dpack.0"},
    {"un ", Answer::SourcePath, "\\dpack.1 dravapp"},
    {"un ", Answer::SourcePath, "\\dpack.2 dravgif"},
    {"un ", Answer::SourcePath, "\\dpack.3 dravsi"},
    {"un ", Answer::SourcePath, "\\dpack.4 dravmodz"},
    {"un ", Answer::SourcePath, "\\dpack.5 dravtro"},
    {"del un.exe", Answer::None, ""},
    {"cls", Answer::None, ""},
};
constexpr int kEnterPackDirectory = 4;  // index of "cd\" + targetDir

std::string_view answer_text(Answer a) {
  switch (a) {
    case Answer::TargetDrive: return targetDrive;
    case Answer::TargetDir: return targetDir;
    case Answer::SourcePath: return sourcePath;
    case Answer::None: break;
  }
  return {};
}

void ComposePaths() {
  sourcePath = sourceDrive;
  sourcePath += ":\\";
  sourcePath += sourceDir;
  targetPath = targetDrive;
  targetPath += ":\\";
  targetPath += targetDir;
}

// After "cd\" and "cd\" + targetDir the current directory is the root only
// when the pack directory could not be entered (or the answer names the
// root itself).
bool InPackDirectory() {
  if (dos::current().dir != "\\") return true;
  auto aimed = dos::resolve(targetPath);
  return aimed && aimed->dir == "\\";
}

}  // namespace

LongLine InstallLine(int i) {
  const SequenceLine& row = kInstallSequence[i];
  LongLine line = row.before;
  line += answer_text(row.answer);
  line += row.after;
  return line;
}

bool AnswersFit() {
  ComposePaths();
  std::size_t longest = 0;
  for (int i = 0; i < kInstallLineCount; ++i) {
    std::size_t n = InstallLine(i).size();
    if (n > longest) longest = n;
  }
  if (longest > CommandText::kCapacity) {
    pathNotice = "With those paths a command line would be ";
    pathNotice += std::to_string(longest);
    pathNotice += " characters long, over 127.";
    return false;
  }
  // An unknown drive would leave the current drive as it is, and the pack
  // would be made on it while the final message names another.
  const bool one_letter = targetDrive.size() == 1 &&
                          ((targetDrive[0] >= 'A' && targetDrive[0] <= 'Z') ||
                           (targetDrive[0] >= 'a' && targetDrive[0] <= 'z'));
  if (!one_letter) {
    pathNotice = "\"";
    pathNotice += targetDrive;
    pathNotice += "\" is not a drive letter.";
    return false;
  }
  if (dos::drive_root(targetDrive[0]).empty()) {
    pathNotice = "There is no drive ";
    pathNotice += targetDrive;
    pathNotice += ": to install the pack on.";
    return false;
  }
  return true;
}

bool InstallPack() {
  ComposePaths();
  for (int i = 0; i < kInstallLineCount; ++i) {
    RunCommand(InstallLine(i).view());
    if (i == kEnterPackDirectory && !InPackDirectory()) {
      // Everything after this would land in the root of the target drive.
      pathNotice = "Could not make the pack directory ";
      pathNotice += targetPath;
      pathNotice += ".";
      return false;
    }
  }
  WriteText("To run type dravpack in ");
  WriteText(targetPath);
  WriteLineBreak();
  RunCommand("pause");
  return true;
}
