// dravstall: the installer of the pack. Takes no arguments.
#include "installer.h"

int main() { return RunInstaller(); }
