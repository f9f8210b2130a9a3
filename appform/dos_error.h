// The operating system's error codes as DOS reported them: the form's error
// box shows "(DOS Error N)" for a failed file operation.
#pragma once

namespace dos_error {

// DOS extended error code for a host errno (0 when there is none).
int from_errno(int err);
// Short English name of a DOS error code ("file not found").
const char* name(int dos_code);

}  // namespace dos_error
