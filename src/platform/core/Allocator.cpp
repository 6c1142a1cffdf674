#include "platform/core/Allocator.h"

#include <malloc.h>

namespace platform {

// The large blocks (art rasters, book pages, decoded pictures) come and go
// with the scenes. glibc gives a block of 128 KiB or more a mapping of its
// own, but each time such a block is freed it raises that bound to the
// block's size (up to 32 MiB): from then on even a background's raster is
// carved out of the heap, where a block still in use keeps the freed ones
// around it resident (up to 40 MiB of a headless run's peak). Fixed bounds
// keep it as it was meant: a block of 2 MiB or more (a background, a zoomed
// sprite) has a mapping of its own, handed back the moment it is freed,
// while smaller ones (a book page of 800 x 600, a video picture) reuse heap
// memory from one to the next instead of faulting in fresh pages each time,
// and the heap's top is handed back once 4 MiB of it lie free.
void handLargeBlocksBack() {
#ifdef __GLIBC__
    constexpr int kOwnMappingFrom = 2 * 1024 * 1024;
    constexpr int kHandTopBackFrom = 4 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kHandTopBackFrom);
#endif
}

}  // namespace platform
