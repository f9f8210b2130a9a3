// The boards where applications are uploaded, and the form's author.
#include "content.h"

namespace pack_content {

const Board kUploadBoards[] = {
    {"The Drowned Cathedral", "(555)013-0001"},
    {"Static Orchard", "(555)013-0002"},
    {"Grey Harbour BBS", "(555)013-0003"},
};
const int kUploadBoardCount = sizeof(kUploadBoards) / sizeof(kUploadBoards[0]);
const std::string_view kFormAuthor = "Tallow";

}  // namespace pack_content
