// The pack statement: what this release is and who made it.
#include "content.h"

namespace pack_content {

const std::string_view kStatement =
    "DRAV PACK\n"
    "\n"
    "This is a demo release of the pack software. The statement viewer's\n"
    "text is replaced by the release's own statement when a pack is built.\n";

}  // namespace pack_content
