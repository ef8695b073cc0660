// Plain threads for the few large jobs of loading an image: bringing in a
// new buffer's pages, converting and uploading its pixels.
#include "platform/sdl/parallel_work.h"

#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <vector>

namespace {

const unsigned kMostThreads = 8;
const size_t kLargeBlockBytes = (size_t)8 << 20;
const size_t kHugePageBytes = (size_t)2 << 20;

unsigned ThreadsToUse(size_t count, size_t smallestPart)
{
    unsigned cores = std::thread::hardware_concurrency();
    if (cores == 0) cores = 1;
    if (cores > kMostThreads) cores = kMostThreads;
    size_t parts = smallestPart > 0 ? count / smallestPart : count;
    if (parts < 1) parts = 1;
    return parts < cores ? (unsigned)parts : cores;
}

}  // namespace

void RunInParallel(size_t count, size_t smallestPart,
                   const std::function<void(size_t begin, size_t end)>& work)
{
    if (count == 0) return;
    const unsigned parts = ThreadsToUse(count, smallestPart);
    std::vector<std::thread> helpers;
    size_t done = 0;  // parts below this index went to helper threads
    for (unsigned part = 1; part < parts; part++) {
        const size_t begin = count * part / parts;
        const size_t end = count * (part + 1) / parts;
        try {
            helpers.emplace_back(work, begin, end);
        } catch (const std::system_error&) {
            break;  // no more threads: the caller takes what is left
        }
        done = part;
    }
    // The caller's own part, and every part no helper took.
    work(0, count / parts);
    if (done + 1 < parts) work(count * (done + 1) / parts, count);
    for (std::thread& helper : helpers) helper.join();
}

void PrepareLargeBlock(void* block, size_t size)
{
    if (block == nullptr || size < kLargeBlockBytes) return;
    // Huge pages cut the faults 512-fold; the advice covers the whole huge
    // pages inside the block (malloc's large blocks are mappings of their
    // own, so the advice touches nothing else).
    const uintptr_t start = ((uintptr_t)block + kHugePageBytes - 1) & ~(uintptr_t)(kHugePageBytes - 1);
    const uintptr_t end = ((uintptr_t)block + size) & ~(uintptr_t)(kHugePageBytes - 1);
    if (end > start) madvise((void*)start, end - start, MADV_HUGEPAGE);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const size_t page = pageSize > 0 ? (size_t)pageSize : 4096;
    volatile unsigned char* bytes = (volatile unsigned char*)block;
    RunInParallel(size / page, kLargeBlockBytes / page, [&](size_t begin, size_t end) {
        // A write brings in a page of the block's own (a read would only map
        // the shared zero page and fault again at the first write).
        for (size_t i = begin; i < end; i++) bytes[i * page] = 0;
    });
}
