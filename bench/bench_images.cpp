// Makes the viewer benchmark's picture set (see bench_set.h) in the folder
// given, unless a complete set of this version is already there: a 24 MP
// JPEG, a 24 MP PNG, a 300 MP PNG, twenty 24 MP JPEGs to step through, and a
// folder of 4999 small PNGs next to a folder holding one of them.
//
// Usage: bench_images FOLDER
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_set.h"

namespace {

namespace fs = std::filesystem;

// Runs the jobs on every core; false when any of them failed.
bool RunInParallel(const std::vector<std::function<bool()>>& jobs)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    unsigned int count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned int i = 0; i < count; i++)
        workers.emplace_back([&] {
            for (size_t job = next++; job < jobs.size(); job = next++)
                if (!jobs[job]()) failed = true;
        });
    for (std::thread& worker : workers) worker.join();
    return !failed;
}

bool SetIsComplete(const fs::path& folder)
{
    std::ifstream stamp(folder / benchset::StampName);
    std::string line;
    return std::getline(stamp, line) && line == benchset::SetVersion;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: bench_images FOLDER\n");
        return 2;
    }
    fs::path folder = argv[1];
    if (SetIsComplete(folder)) return 0;

    using namespace benchset;
    std::error_code error;
    fs::remove_all(folder, error);
    for (const char* sub : {"jpeg24", "png24", "png300", StepFolder, ManyFolder, OneFolder})
        fs::create_directories(folder / sub, error);
    fprintf(stderr, "bench_images: making the picture set in %s (once; it is kept for later runs) ...\n",
            folder.c_str());

    // The biggest first, so that it does not start last and run alone.
    std::vector<Picture> pictures = {
        {(folder / Png300).string(), HugeWidth, HugeHeight, MarkerA, 3, false, false},
        Jpeg24Picture((folder / Jpeg24).string()),
        Png24Picture((folder / Png24).string()),
        {(folder / ManyFolder / SmallName(1)).string(), SmallWidth, SmallHeight, MarkerA, 4, false, false},
    };
    for (int number = 1; number <= StepCount; number++)
        pictures.push_back({(folder / StepFolder / StepName(number)).string(), BigWidth, BigHeight,
                            StepMarker(number), 10u + number, true, false});
    std::vector<std::function<bool()>> jobs;
    for (const Picture& picture : pictures) jobs.push_back([&picture] { return WritePicture(picture); });
    if (!RunInParallel(jobs)) {
        fprintf(stderr, "bench_images: cannot write the pictures in %s\n", folder.c_str());
        return 1;
    }

    // The many small files are names of one file (hard links, else copies):
    // what is measured is the folder listing, and only the first file is
    // ever decoded.
    fs::path small = folder / ManyFolder / SmallName(1);
    auto linkOrCopy = [&](const fs::path& name) {
        fs::create_hard_link(small, name, error);
        if (error) fs::copy_file(small, name, error);
    };
    for (int number = 2; number <= ManyCount && !error; number++) linkOrCopy(folder / ManyFolder / SmallName(number));
    if (!error) linkOrCopy(folder / OneFolder / SmallName(1));
    if (error) {
        fprintf(stderr, "bench_images: cannot copy the small files: %s\n", error.message().c_str());
        return 1;
    }

    std::ofstream stamp(folder / StampName);
    stamp << SetVersion << "\n";
    return stamp.good() ? 0 : 1;
}
