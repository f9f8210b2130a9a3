// The installer's questions: plain lines in the console's colours, each
// answer a whole typed line.
#include "installer.h"

#include "common/kit/kit.h"

Text sourceDrive, sourceDir, targetDrive, targetDir;
Text sourcePath, targetPath;
Text pathNotice;

namespace {

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineBreak();
}

// A drive answer that is empty or one blank is no answer.
void DriveDefault(Text& drive) {
  if (drive.empty() || drive == " ") drive = "C";
}

}  // namespace

char AskToContinue() {
  RunCommand("cls");
  WriteLine("This pack requires a little over 3 MB of HD space.");
  WriteText("Would you like to continue to DRAVSTALL the July 1994 Pack? ");
  FixedText<126> answer = ReadLine();
  return answer.empty() ? '\r' : answer[0];
}

char AskToTryAgain() {
  RunCommand("cls");
  WriteLine(pathNotice);
  WriteText("Would you like to try again with other paths? ");
  FixedText<126> answer = ReadLine();
  return answer.empty() ? '\r' : answer[0];
}

void AskPaths() {
  sourceDrive.clear();
  sourceDir.clear();
  targetDrive.clear();
  targetDir.clear();
  RunCommand("cls");
  if (!pathNotice.empty()) {
    WriteLine(pathNotice);
    WriteLine("Please answer the path questions again.");
    WriteLineBreak();
  }

  WriteText("What is source drive (Default=C)? ");
  WriteLine("Do not put \":\" after drive letter.");
  sourceDrive = ReadLine();
  DriveDefault(sourceDrive);
  WriteLineBreak();

  WriteLine("What is source directory (Default=ZIP)? ");
  WriteLine("Do not put \"\\\" after directory");
  WriteText(sourceDrive);
  WriteText(":\\");
  sourceDir = ReadLine();
  WriteLineBreak();

  WriteText("What is target drive (Default=C)? ");
  WriteLine("Do not put \":\" after drive letter.");
  targetDrive = ReadLine();
  DriveDefault(targetDrive);
  WriteLineBreak();

  WriteLine("What is target directory (Default=DRAVPACK)?");
  WriteLine("Do not put \"\\\" after directory");
  WriteText(targetDrive);
  WriteText(":\\");
  targetDir = ReadLine();

  // Only the drive answers take one blank for none.
  if (targetDir.empty()) targetDir = "DRAVPACK";
  if (sourceDir.empty()) sourceDir = "ZIP";
}
