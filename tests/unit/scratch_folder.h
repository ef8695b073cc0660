// A real folder under the temporary directory for tests that list folders,
// removed with everything in it when the test ends.
#ifndef PIXAVEL_TESTS_UNIT_SCRATCH_FOLDER_H
#define PIXAVEL_TESTS_UNIT_SCRATCH_FOLDER_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

struct ScratchFolder {
    std::string path;  // without a trailing '/'

    ScratchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pixavel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Creates an empty file (the name may include sub-folders that exist);
    // returns its full path.
    std::string AddFile(const std::string& name) const
    {
        std::string full = path + "/" + name;
        std::ofstream(full).put('x');
        return full;
    }
    std::string AddFolder(const std::string& name) const
    {
        std::string full = path + "/" + name;
        std::filesystem::create_directory(full);
        return full;
    }
};

#endif
