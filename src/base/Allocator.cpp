/*
 * Has glibc keep more freed memory; does nothing with other libraries.
 */
#include "base/Allocator.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace varnook {

void tuneAllocator() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace varnook
