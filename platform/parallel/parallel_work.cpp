// Plain threads for the few large jobs of loading an image: bringing in a
// new buffer's pages, converting and uploading its pixels.
//
// Starting a thread costs a good fraction of a millisecond where page
// faults are dear, so the helpers are started once, at the first job that
// needs them, and then wait for the next job. They live as long as the
// program: the pool is never destroyed, so no exit path meets a thread that
// is still joinable.
#include "platform/parallel/parallel_work.h"

#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const unsigned kMostThreads = 8;
const size_t kHugePageBytes = (size_t)2 << 20;
const size_t kHugePageAdviceBytes = kHugePageBytes;  // blocks from this size
const size_t kParallelTouchBytes = (size_t)8 << 20;  // a helper's least share

struct WorkerPool {
    std::mutex submitting;  // one job at a time, whoever submits it
    std::mutex lock;        // guards everything below
    std::condition_variable jobReady;
    std::condition_variable jobDone;
    std::vector<std::thread> helpers;
    const std::function<void(size_t, size_t)>* work = nullptr;  // the job
    size_t count = 0;        // the job's indices: [0, count)
    size_t parts = 0;        // contiguous parts it is cut into
    size_t nextPart = 0;     // parts handed out so far
    size_t partsDone = 0;
};

// Asked once: the C library reads the answer from /sys on every call, and
// each image load asks many times.
unsigned CoresToUse(void)
{
    static const unsigned cores = [] {
        const unsigned found = std::thread::hardware_concurrency();
        if (found == 0) return 1u;
        return found > kMostThreads ? kMostThreads : found;
    }();
    return cores;
}

// Runs parts of the current job until none is left to hand out. Called
// with the lock held; returns with it held.
void RunParts(WorkerPool& pool, std::unique_lock<std::mutex>& held)
{
    while (pool.work != nullptr && pool.nextPart < pool.parts) {
        const size_t part = pool.nextPart++;
        const size_t begin = pool.count * part / pool.parts;
        const size_t end = pool.count * (part + 1) / pool.parts;
        const std::function<void(size_t, size_t)>& work = *pool.work;
        held.unlock();
        work(begin, end);
        held.lock();
        if (++pool.partsDone == pool.parts) pool.jobDone.notify_all();
    }
}

void HelperLoop(WorkerPool* pool)
{
    std::unique_lock<std::mutex> held(pool->lock);
    for (;;) {
        pool->jobReady.wait(held, [pool] { return pool->work != nullptr && pool->nextPart < pool->parts; });
        RunParts(*pool, held);
    }
}

WorkerPool* StartPool(void)
{
    WorkerPool* pool = new (std::nothrow) WorkerPool();
    if (pool == nullptr) return nullptr;
    std::lock_guard<std::mutex> held(pool->lock);
    for (unsigned i = 1; i < CoresToUse(); i++) {
        try {
            pool->helpers.emplace_back(HelperLoop, pool);
            pool->helpers.back().detach();
        } catch (const std::system_error&) {
            break;  // fewer helpers; the caller works too
        }
    }
    return pool;
}

// The pool, started by the first parallel job (from whichever thread), or
// null when it cannot be made.
WorkerPool* Pool(void)
{
    static WorkerPool* const pool = StartPool();
    return pool;
}

}  // namespace

void RunInParallel(size_t count, size_t smallestPart,
                   const std::function<void(size_t begin, size_t end)>& work)
{
    if (count == 0) return;
    size_t parts = smallestPart > 0 ? count / smallestPart : count;
    if (parts > CoresToUse()) parts = CoresToUse();
    WorkerPool* pool = parts > 1 ? Pool() : nullptr;
    if (pool == nullptr) {
        work(0, count);
        return;
    }
    std::lock_guard<std::mutex> oneJob(pool->submitting);
    std::unique_lock<std::mutex> held(pool->lock);
    pool->work = &work;
    pool->count = count;
    pool->parts = parts;
    pool->nextPart = 0;
    pool->partsDone = 0;
    pool->jobReady.notify_all();
    RunParts(*pool, held);  // the caller takes parts too
    pool->jobDone.wait(held, [pool] { return pool->partsDone == pool->parts; });
    pool->work = nullptr;
}

void PrepareLargeBlock(void* block, size_t size)
{
    if (block == nullptr || size < kHugePageAdviceBytes) return;
    // Huge pages cut the faults 512-fold; the advice covers the whole huge
    // pages inside the block (malloc's large blocks are mappings of their
    // own, so the advice touches nothing else).
    const uintptr_t start = ((uintptr_t)block + kHugePageBytes - 1) & ~(uintptr_t)(kHugePageBytes - 1);
    const uintptr_t end = ((uintptr_t)block + size) & ~(uintptr_t)(kHugePageBytes - 1);
    if (end > start) madvise((void*)start, end - start, MADV_HUGEPAGE);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const size_t page = pageSize > 0 ? (size_t)pageSize : 4096;
    volatile unsigned char* bytes = (volatile unsigned char*)block;
    RunInParallel(size / page, kParallelTouchBytes / page, [&](size_t begin, size_t end) {
        // A write brings in a page of the block's own (a read would only map
        // the shared zero page and fault again at the first write).
        for (size_t i = begin; i < end; i++) bytes[i * page] = 0;
    });
}
