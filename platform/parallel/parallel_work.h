// Splitting a large job over the processor's cores with plain threads.
#ifndef PIXAVEL_PLATFORM_PARALLEL_PARALLEL_WORK_H
#define PIXAVEL_PLATFORM_PARALLEL_PARALLEL_WORK_H

#include <stddef.h>

#include <functional>

// Calls work(begin, end) on contiguous parts that together cover [0, count)
// once each, in parallel on up to one thread per core (the caller takes
// parts itself), and returns when every part is done. A part is at least
// `smallestPart` long, so a small job runs on the caller alone; where no
// thread can be started the caller does it all. Any thread may call it;
// jobs from two threads take turns. `work` must not start another job.
void RunInParallel(size_t count, size_t smallestPart,
                   const std::function<void(size_t begin, size_t end)>& work);

// Makes a block of `size` bytes that was just allocated, and holds nothing
// yet, ready for use at once: a block of megabytes is asked to be backed by
// huge pages and has its pages brought in, on all cores when it is large,
// instead of one fault at a time as a single writer reaches them. Its bytes
// may be zeroed on the way. Small blocks are left alone.
void PrepareLargeBlock(void* block, size_t size);

#endif
