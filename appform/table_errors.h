// Failures of the form's table operations: an alert box that names the
// operation and the file, with "Quit", then "Retry" when the operation can
// be repeated, then "Default" when it can be skipped. "Quit" writes the
// error and the chain of active routines ("Called from NAME(LINE)") to the
// error output and ends the program with exit status 1.
#pragma once
#include <source_location>
#include <string_view>

#include "dbase_table.h"

namespace drav {

// A routine on the chain: pushed by the routine itself, with the place it
// was called from (which becomes its caller's current line).
class RoutineFrame {
 public:
  RoutineFrame(const char* name, std::source_location from);
  ~RoutineFrame();
  RoutineFrame(const RoutineFrame&) = delete;
  RoutineFrame& operator=(const RoutineFrame&) = delete;
};

// The chain as lines, innermost first, the innermost at `where`.
// Writes into `out` (at most `size` bytes, NUL-terminated).
void format_call_chain(std::source_location where, char* out, int size);

enum class ErrorChoice { Retry, Default };
enum ErrorButtons { kQuitOnly = 0, kRetry = 1, kDefault = 2 };

// The message of the box: "<operation> error: <file> (<reason>)" and, when
// the operating system gave one, a second line "(DOS Error N)".
void format_table_error(std::string_view operation, std::string_view file, const dbase::Status& status,
                        char* out, int size);

// Shows the box until a button is picked (Esc shows it again). Gives Retry
// or Default; Quit does not come back.
ErrorChoice TABLE_ERROR(std::string_view operation, std::string_view file, const dbase::Status& status,
                        int buttons, std::source_location where = std::source_location::current());

// What Quit does before it writes the error and ends: MAIN puts the screen
// back and lets go of the terminal here.
void set_quit_cleanup(void (*cleanup)());

}  // namespace drav
