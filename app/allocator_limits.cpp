#include "app/allocator_limits.h"

#ifndef _WIN32
#include <malloc.h>
#endif

namespace tarnell::app {

#ifdef _WIN32

// The Windows heap already hands large freed blocks back to the system.
void BoundAllocatorCaches() {}

#else

void BoundAllocatorCaches() {
#ifdef __GLIBC__
  // glibc gives each allocating thread an arena of its own and keeps what is
  // freed there; two arenas serve this program's few threads.
  mallopt(M_ARENA_MAX, 2);
  // A fixed threshold keeps frame-sized blocks mapped apart and unmapped when
  // freed; glibc would otherwise raise it after the first freed capture and
  // keep every later one on the heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

#endif

}  // namespace tarnell::app
