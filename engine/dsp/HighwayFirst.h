// Included (without an include guard) at the top of every file that compiles itself once per
// Highway target: Highway 1.0.3 skips the first target when hwy/highway.h comes before
// hwy/foreach_target.h, so such a file must include no header that includes it (the plain DSP
// headers do, through LaneBlocks.h). Checked on the file's first pass only.
#if defined(HWY_HIGHWAY_INCLUDED) && !defined(HWY_TARGET_INCLUDE)
#error "hwy/highway.h included before hwy/foreach_target.h"
#endif
