// The command-line image decoded ahead on one worker thread. The worker
// writes only the prefetch's own fields, and the main thread reads them only
// after joining it, so no lock is needed; the worker is always joined, never
// detached, so nothing it holds outlives the prefetch.
#include "platform/sdl/startup/image_prefetch.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <system_error>
#include <thread>

#include "platform/decode/image_decode.h"
#include "platform/parallel/parallel_work.h"
#include "platform/sdl/kit_shutdown.h"

namespace {

// The status change time also moves on a rewrite that keeps the size and
// sets the modification time back.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    struct timespec changed;
};

struct ImagePrefetch {
    bool held;           // a worker was started and the prefetch not ended
    std::thread worker;  // decodes `path` into `image`, joinable until joined
    std::string path;    // as the entry gave it
    // Written by the worker, read after joining it:
    bool decoded;           // image holds the file's samples
    FileIdentity identity;  // the file as it was opened
    DecodedImage image;
};

ImagePrefetch gPrefetch;

FileIdentity IdentityOf(const struct stat& status)
{
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

// The image's textures come next, made by the OpenGL driver on the main
// thread, which zeroes their storage page by page, and finding fresh huge
// pages may first mean gathering free memory. Memory just given back is
// handed out again at once; so the worker, done early, brings in a block of
// the textures' size on every core and gives it back.
void WarmTextureMemory(const DecodedImage& image)
{
    const size_t bytes = (size_t)image.width * (size_t)image.height * 4;
    void* block = malloc(bytes);
    PrepareLargeBlock(block, bytes);
    free(block);
}

// The worker: a file changed while it was read is not kept.
void DecodeAhead(ImagePrefetch* prefetch)
{
    // Only a regular file opens, never waiting on a pipe swapped in since.
    FILE* file = OpenImageFile(prefetch->path.c_str());
    if (file == nullptr) return;
    struct stat before, after;
    if (fstat(fileno(file), &before) == 0 &&
        DecodeImageStream(file, &prefetch->image) == 0) {
        if (fstat(fileno(file), &after) == 0 &&
            SameIdentity(IdentityOf(before), IdentityOf(after))) {
            prefetch->identity = IdentityOf(before);
            prefetch->decoded = true;
            WarmTextureMemory(prefetch->image);
        } else {
            FreeDecodedImage(&prefetch->image);
        }
    }
    fclose(file);
}

// Ends the prefetch once its worker is done, handing its samples to `image`
// when `keep`, else freeing them.
void FinishPrefetch(bool keep, DecodedImage* image)
{
    WaitForImagePrefetch();
    if (keep) {
        *image = gPrefetch.image;
    } else {
        FreeDecodedImage(&gPrefetch.image);
    }
    memset(&gPrefetch.image, 0, sizeof gPrefetch.image);
    gPrefetch.decoded = false;
    gPrefetch.path.clear();
    gPrefetch.held = false;
}

}  // namespace

bool StartImagePrefetch(const char* path)
{
    struct stat status;
    if (gPrefetch.held || path == nullptr || stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    AddKitShutdownStep(EndImagePrefetch);
    gPrefetch.path = path;
    gPrefetch.decoded = false;
    memset(&gPrefetch.image, 0, sizeof gPrefetch.image);
    try {
        gPrefetch.worker = std::thread(DecodeAhead, &gPrefetch);
    } catch (const std::system_error&) {
        gPrefetch.path.clear();
        return false;  // the image is decoded when it is asked for, as always
    }
    gPrefetch.held = true;
    return true;
}

void WaitForImagePrefetch(void)
{
    if (gPrefetch.worker.joinable()) gPrefetch.worker.join();
}

bool TakePrefetchedImage(const char* path, DecodedImage* image)
{
    if (!gPrefetch.held) return false;
    WaitForImagePrefetch();
    struct stat status;
    const bool usable = gPrefetch.decoded && path != nullptr && image != nullptr &&
                        gPrefetch.path == path && stat(path, &status) == 0 &&
                        SameIdentity(gPrefetch.identity, IdentityOf(status));
    FinishPrefetch(usable, image);
    return usable;
}

void EndImagePrefetch(void)
{
    if (gPrefetch.held) FinishPrefetch(false, nullptr);
}
