// The art browser's catalogue: eight pages of three ANSI pictures in dravsi.
#include "content.h"

namespace pack_content {

// Titles are 15 to 34 characters: the picture's name and its artist.
const ArtEntry kArtCatalogue[8][3] = {
    {{{{"Drav ", "Logo b", "y Kri", "lle", "x"}}, "dravlogo", "Krillex"},
     {{{"Mid", "night Ci", "ty by ", "Vecto", "r Jay"}}, "midnight", "Vector Jay"},
     {{{"Forest ", "Gate ", "by Ha", "lcy", "on"}}, "forestgt", "Halcyon"}},
    {{{{"Sun", "set Ba", "y by M", "olo", "ch"}}, "sunset", "Moloch"},
     {{{"Iron ", "Skull b", "y Tal", "lo", "w"}}, "ironskul", "Tallow"},
     {{{"Aqua", "rium by", " Kri", "lle", "x"}}, "aquarium", "Krillex"}},
    {{{{"Deep ", "Space b", "y Vec", "tor J", "ay"}}, "deepspce", "Vector Jay"},
     {{{"Fire", "storm", " by Hal", "cy", "on"}}, "firestrm", "Halcyon"},
     {{{"Old ", "Tower ", "by Mol", "oc", "h"}}, "oldtower", "Moloch"}},
    {{{{"Crys", "tal Cave", " by Ta", "llo", "w"}}, "crystal", "Tallow"},
     {{{"Neon ", "Dragon ", "by Kri", "lle", "x"}}, "neondrgn", "Krillex"},
     {{{"Rain", "y Stree", "t by V", "ector ", "Jay"}}, "rainystr", "Vector Jay"}},
    {{{{"Moun", "tain Pe", "ak by ", "Halc", "yon"}}, "mountain", "Halcyon"},
     {{{"Cyber", " Eye b", "y Mol", "oc", "h"}}, "cybereye", "Moloch"},
     {{{"Lava ", "Lamp by", " Tal", "lo", "w"}}, "lavalamp", "Tallow"}},
    {{{{"Ghost ", "Ship b", "y Kri", "lle", "x"}}, "ghostshp", "Krillex"},
     {{{"Pixel", " Garden", " by Ve", "ctor ", "Jay"}}, "pixelgdn", "Vector Jay"},
     {{{"Storm", " Front ", "by Hal", "cyo", "n"}}, "stormfrt", "Halcyon"}},
    {{{{"Chro", "me Logo", " by Mo", "loc", "h"}}, "chrome", "Moloch"},
     {{{"Swam", "p Light", "s by T", "allo", "w"}}, "swamp", "Tallow"},
     {{{"Ice ", "Palace ", "by Kri", "lle", "x"}}, "icepalac", "Krillex"}},
    {{{{"Last ", "Train b", "y Vect", "or J", "ay"}}, "lasttrn", "Vector Jay"},
     {{{"Desert ", "Moon b", "y Hal", "cy", "on"}}, "desertmn", "Halcyon"},
     {{{"Group ", "Roster", " by M", "oloc", "h"}}, "roster", "Moloch"}},
};

}  // namespace pack_content
