// dravpack: the pack's front end. It takes no arguments and reads no
// configuration; everything it needs is built in.
#include "frontend.h"

int main() { return RunFrontEnd(); }
