// The folder search behind BeginFileSearch: the names of one folder that end
// in an extension, ASCII letter case ignored, hidden names included, in the
// order the directory gives them.
#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>

#include "platform/kit.h"

namespace {

struct FileSearch {
    DIR* folder;
    std::string extension;
};

std::map<int, FileSearch> gSearches;
int gNextSearch = 1;

bool EndsWithIgnoringCase(const char* name, const std::string& extension)
{
    size_t length = strlen(name);
    if (length < extension.size()) return false;
    const char* tail = name + length - extension.size();
    for (size_t i = 0; i < extension.size(); i++) {
        unsigned char a = static_cast<unsigned char>(tail[i]);
        unsigned char b = static_cast<unsigned char>(extension[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Fills the record with the next match; false when the folder has no more.
bool NextMatch(FileSearch& search, FileSearchRecord* record)
{
    while (struct dirent* entry = readdir(search.folder)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        if (!EndsWithIgnoringCase(name, search.extension)) continue;
        // A name too long for the record is skipped, never cut: a cut name
        // would list a file that does not exist.
        if (strlen(name) >= sizeof record->name) continue;
        snprintf(record->name, sizeof record->name, "%s", name);
        return true;
    }
    return false;
}

}  // namespace

int BeginFileSearch(const char* pattern, FileSearchRecord* record)
{
    // The pattern is "<folder>/*<extension>".
    const char* star = strstr(pattern, "/*");
    if (star == nullptr) return -1;
    const char* next;
    while ((next = strstr(star + 1, "/*")) != nullptr) star = next;
    std::string folder(pattern, static_cast<size_t>(star - pattern));
    if (folder.empty()) folder = "/";
    FileSearch search{opendir(folder.c_str()), std::string(star + 2)};
    if (search.folder == nullptr) return -1;
    if (!NextMatch(search, record)) {
        closedir(search.folder);
        return -1;
    }
    int handle = gNextSearch++;
    gSearches[handle] = search;
    return handle;
}

int NextFileSearch(int search, FileSearchRecord* record)
{
    auto found = gSearches.find(search);
    if (found == gSearches.end()) return -1;
    return NextMatch(found->second, record) ? 0 : -1;
}

int EndFileSearch(int search)
{
    auto found = gSearches.find(search);
    if (found == gSearches.end()) return -1;
    closedir(found->second.folder);
    gSearches.erase(found);
    return 0;
}
