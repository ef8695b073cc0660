// Large jobs split over threads: every index handled exactly once whatever
// the job's size, and a large new block's pages brought in before use.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/parallel/parallel_work.h"

namespace {

TEST(ParallelWork, EveryIndexIsHandledExactlyOnce)
{
    struct Case {
        size_t count, smallestPart;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {7, 1}, {7, 100}, {1000, 1}, {1000, 333}, {100003, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " in parts of at least " << c.smallestPart);
        std::vector<int> visits(c.count, 0);
        RunInParallel(c.count, c.smallestPart, [&](size_t begin, size_t end) {
            ASSERT_LE(begin, end);
            ASSERT_LE(end, c.count);
            for (size_t i = begin; i < end; i++) visits[i]++;
        });
        for (size_t i = 0; i < c.count; i++) ASSERT_EQ(1, visits[i]) << "index " << i;
    }
}

TEST(ParallelWork, JobsFromTwoThreadsTakeTurnsAndEachIsDoneWhole)
{
    const size_t count = 200000;
    std::vector<int> first(count, 0), second(count, 0);
    auto runInto = [count](std::vector<int>& visits) {
        for (int round = 0; round < 20; round++)
            RunInParallel(count, 1000, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; i++) visits[i]++;
            });
    };
    std::thread other(runInto, std::ref(second));
    runInto(first);
    other.join();
    for (size_t i = 0; i < count; i++) {
        ASSERT_EQ(20, first[i]) << "index " << i;
        ASSERT_EQ(20, second[i]) << "index " << i;
    }
}

TEST(ParallelWork, LargeBlockIsResidentBeforeItsFirstUse)
{
    const size_t size = (size_t)24 << 20;
    unsigned char* block = (unsigned char*)malloc(size);
    ASSERT_NE(nullptr, block);
    PrepareLargeBlock(block, size);
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    const uintptr_t first = ((uintptr_t)block + page - 1) & ~(uintptr_t)(page - 1);
    const uintptr_t last = ((uintptr_t)block + size) & ~(uintptr_t)(page - 1);
    std::vector<unsigned char> resident((last - first) / page);
    ASSERT_EQ(0, mincore((void*)first, last - first, resident.data()));
    size_t missing = 0;
    for (unsigned char flags : resident) missing += (flags & 1) == 0;
    EXPECT_EQ(0u, missing);
    free(block);
}

}  // namespace
