// The pack's music: six background modules, which are the jukebox's runner
// songs too, and two songs for the full-screen player.
#include "content.h"

namespace pack_content {

const std::string_view kPackName = "DRAV PACK";

const std::string_view kBackgroundModules[6] = {
    "neonrain", "chipfire", "lowtide", "starhop", "ironbeat", "nightcab",
};

// The shape of the table (page, item, path, draw number) is fixed; titles
// and names are this release's.
const Song kSongTable[8] = {
    {{{"Low", "tide ", "by Kr", "ill", "ex"}}, "lowtide", SongPath::Runner, 3},
    {{{"Neon ", "Rain ", "by Ve", "ctor ", "Jay"}}, "neonrain", SongPath::Runner, 1},
    {{{"Orbit", "al Dri", "ft by", " Hal", "cyon"}}, "orbital", SongPath::Player, 4},
    {{{"Iron", " Beat", " by M", "oloc", "h"}}, "ironbeat", SongPath::Runner, 6},
    {{{"Night", " Cab ", "by Ve", "ctor ", "Jay"}}, "nightcab", SongPath::Runner, 7},
    {{{"Star", " Hop b", "y Kri", "lle", "x"}}, "starhop", SongPath::Runner, 8},
    {{{"Chip", " Fire", " by Ha", "lcy", "on"}}, "chipfire", SongPath::Runner, 5},
    {{{"Dust", " Devi", "l by M", "olo", "ch"}}, "dustdevl", SongPath::Player, 2},
};

}  // namespace pack_content
