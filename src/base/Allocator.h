#pragma once

namespace varnook {

/// Process-wide allocator settings, set once at start. A print job builds each page in buffers
/// of a few hundred kilobytes and frees them page after page; by default the C library hands that
/// memory back to the system every time and faults it in again for the next page, which cost a
/// fifth of a job's time. Freed memory is now kept (up to 64 MB) for the next page; the peak a
/// job needs stays what it was.
void tuneAllocator();

}  // namespace varnook
