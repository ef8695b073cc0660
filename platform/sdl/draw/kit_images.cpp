// Pixel buffers and drawable images of the real kit, and the settings that
// shape them: premultiplied on load, and nearest or bilinear sampling.
//
// A pixel buffer holds the decoded samples with the colours the file stores:
// RGB (3 bytes a pixel) when the file has no alpha channel, RGBA otherwise.
// A drawable image is split into tiles no larger than the renderer's largest
// texture, so any image that fits in memory can be shown. Each tile's texture
// carries a one-pixel border of its neighbours' pixels, so bilinear sampling
// at a tile's edge blends the same texels as it would in one big texture.
//
// The image does not copy the samples: it keeps a reference to the pixel
// buffer's and fills its textures from them, premultiplied by alpha on the
// way when the image is premultiplied, as soon as its colours are final: at
// creation when it is premultiplied from the start or has no alpha, else at
// the conversion to premultiplied alpha or its first drawing. So the usual
// create-then-convert sequence uploads each texel once.
#include <SDL.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

#include "platform/kit.h"
#include "platform/decode/image_decode.h"
#include "platform/parallel/parallel_work.h"
#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/draw/kit_images.h"
#include "platform/sdl/kit_shutdown.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/startup/image_prefetch.h"

namespace {

const double kPi = 3.14159265358979323846;
const int kSmallestTileSide = 3;       // a texel each side of one drawn pixel
const int kFallbackTileSide = 2048;    // when the renderer does not say
const size_t kUploadBandBytes = (size_t)4 << 20;  // staging memory for one upload
const size_t kConvertPartBytes = (size_t)256 << 10;  // a core's least share of a band

// Decoded samples shared by a pixel buffer and the images made from it,
// freed when the last of them lets go.
struct PixelStore {
    DecodedImage image;
    int references;
};

struct ImageTile {
    SDL_Texture* texture;
    uint64_t textureId;  // changes whenever the texels change
    SDL_Rect area;       // the image pixels this tile draws
    SDL_Rect texels;     // the image pixels its texture holds: area and border
};

struct KitImage {
    int width, height;
    bool premultiplied;         // colours scaled by alpha
    bool uploaded;              // the textures hold the current colours
    PixelStore* pixels;         // source of the next upload, null once no
                                // upload can follow
    std::vector<ImageTile> tiles;
};

enum SlotKind { kSlotFree, kSlotPixelBuffer, kSlotImage };

struct HandleSlot {
    SlotKind kind;
    PixelStore* pixels;  // kSlotPixelBuffer
    KitImage* image;     // kSlotImage
};

struct ImageModuleState {
    std::vector<HandleSlot> slots;  // handle h is slots[h - 1]
    int forcedTileSide;             // test override, 0: none
    int samplingMode;               // a KitSampling mode for scaled images
    int premultiplyOnLoad;          // SetPremultiplyOnLoad's setting, 1 at start
};
ImageModuleState gImages = {{}, 0, KitSamplingNearest, 1};

void ReleasePixels(PixelStore* pixels)
{
    if (pixels == nullptr || --pixels->references > 0) return;
    FreeDecodedImage(&pixels->image);
    delete pixels;
}

void ReleaseAllImages(void);

KitHandle StoreInSlot(HandleSlot slot)
{
    AddKitShutdownStep(ReleaseAllImages);
    for (size_t i = 0; i < gImages.slots.size(); i++) {
        if (gImages.slots[i].kind == kSlotFree) {
            gImages.slots[i] = slot;
            return (KitHandle)(i + 1);
        }
    }
    gImages.slots.push_back(slot);
    return (KitHandle)gImages.slots.size();
}

HandleSlot* FindSlot(KitHandle handle, SlotKind kind)
{
    if (handle < 1 || (size_t)handle > gImages.slots.size()) return nullptr;
    HandleSlot* slot = &gImages.slots[handle - 1];
    return slot->kind == kind ? slot : nullptr;
}

PixelStore* FindPixelBuffer(KitHandle handle)
{
    HandleSlot* slot = FindSlot(handle, kSlotPixelBuffer);
    return slot ? slot->pixels : nullptr;
}

KitImage* FindImage(KitHandle handle)
{
    HandleSlot* slot = FindSlot(handle, kSlotImage);
    return slot ? slot->image : nullptr;
}

// ---- Tiles -------------------------------------------------------------------

int LargestTileSide(void)
{
    int side = gSdl.maxTextureSize > 0 ? gSdl.maxTextureSize : kFallbackTileSide;
    if (gImages.forcedTileSide > 0 && gImages.forcedTileSide < side)
        side = gImages.forcedTileSide;
    return side < kSmallestTileSide ? kSmallestTileSide : side;
}

struct AxisSpan {
    int start, end;          // drawn pixels
    int texStart, texEnd;    // pixels in the texture, with the border
};

// One axis cut into spans whose textures, border included, fit `side`.
std::vector<AxisSpan> SplitAxis(int length, int side)
{
    std::vector<AxisSpan> spans;
    if (length <= side) {
        spans.push_back({0, length, 0, length});
        return spans;
    }
    int step = side - 2;
    for (int start = 0; start < length; start += step) {
        int end = start + step < length ? start + step : length;
        spans.push_back({start, end, start > 0 ? start - 1 : 0,
                         end < length ? end + 1 : length});
    }
    return spans;
}

void DestroyTiles(KitImage* image)
{
    for (ImageTile& tile : image->tiles) ReleaseTexture(tile.texture);
    image->tiles.clear();
}

bool CreateTiles(KitImage* image)
{
    int side = LargestTileSide();
    std::vector<AxisSpan> columns = SplitAxis(image->width, side);
    std::vector<AxisSpan> rows = SplitAxis(image->height, side);
    for (const AxisSpan& row : rows) {
        for (const AxisSpan& column : columns) {
            ImageTile tile;
            tile.area = {column.start, row.start, column.end - column.start,
                         row.end - row.start};
            tile.texels = {column.texStart, row.texStart,
                           column.texEnd - column.texStart, row.texEnd - row.texStart};
            tile.texture = SDL_CreateTexture(gSdl.renderer, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, tile.texels.w,
                                             tile.texels.h);
            if (tile.texture == nullptr) {
                DestroyTiles(image);
                return false;
            }
            tile.textureId = 0;
            image->tiles.push_back(tile);
        }
    }
    return true;
}

// Converts `count` pixels to RGBA, scaling colours by alpha when asked.
void ConvertToRgba(const unsigned char* in, int channels, int count,
                   bool premultiply, unsigned char* out)
{
    for (int i = 0; i < count; i++, in += channels, out += 4) {
        if (channels == 3) {
            memcpy(out, in, 3);
            out[3] = 255;
        } else if (!premultiply) {
            memcpy(out, in, 4);
        } else {
            unsigned alpha = in[3];
            for (int c = 0; c < 3; c++)
                out[c] = (unsigned char)((in[c] * alpha + 127) / 255);
            out[3] = (unsigned char)alpha;
        }
    }
}

// Rows of a tile in one staging band: as many as fit, at least one.
int BandRows(const ImageTile& tile)
{
    size_t rows = kUploadBandBytes / ((size_t)tile.texels.w * 4);
    if (rows < 1) rows = 1;
    return rows < (size_t)tile.texels.h ? (int)rows : tile.texels.h;
}

// Converts `rows` rows of the tile from `top` on into the band, the rows
// shared out among the cores.
void ConvertBand(const DecodedImage& source, const ImageTile& tile, int top, int rows,
                 bool premultiply, unsigned char* band)
{
    const size_t rowBytes = (size_t)tile.texels.w * 4;
    const size_t rowsPerPart = kConvertPartBytes / rowBytes + 1;
    RunInParallel((size_t)rows, rowsPerPart, [&](size_t first, size_t end) {
        for (size_t r = first; r < end; r++) {
            const size_t y = (size_t)tile.texels.y + (size_t)top + r;
            const unsigned char* in =
                source.samples + (y * source.width + tile.texels.x) * source.channels;
            ConvertToRgba(in, source.channels, tile.texels.w, premultiply, band + r * rowBytes);
        }
    });
}

// Fills every tile's texture from the samples in bands of rows, premultiplied
// on the way where asked, so only one small staging band is needed whatever
// the image's size.
bool UploadTiles(KitImage* image)
{
    const DecodedImage& source = image->pixels->image;
    bool premultiply = image->premultiplied && source.channels == 4;
    size_t bandBytes = 0;
    for (const ImageTile& tile : image->tiles) {
        const size_t bytes = (size_t)BandRows(tile) * tile.texels.w * 4;
        if (bytes > bandBytes) bandBytes = bytes;
    }
    unsigned char* band = (unsigned char*)malloc(bandBytes);
    if (band == nullptr) return false;
    PrepareLargeBlock(band, bandBytes);
    bool ok = true;
    for (ImageTile& tile : image->tiles) {
        const int bandRows = BandRows(tile);
        for (int top = 0; ok && top < tile.texels.h; top += bandRows) {
            const int rows = tile.texels.h - top < bandRows ? tile.texels.h - top : bandRows;
            ConvertBand(source, tile, top, rows, premultiply, band);
            SDL_Rect rect = {0, top, tile.texels.w, rows};
            ok = SDL_UpdateTexture(tile.texture, &rect, band, tile.texels.w * 4) == 0;
        }
        if (!ok) break;
        tile.textureId = NextTextureId();
    }
    free(band);
    return ok;
}

// No later conversion can change the colours: they are premultiplied
// already, or every alpha is 255.
bool ColoursAreFinal(const KitImage* image)
{
    return image->premultiplied || image->pixels == nullptr ||
           image->pixels->image.channels == 3;
}

// Uploads when the textures do not yet hold the image's colours. The
// samples are let go once no later conversion can need them.
bool EnsureUploaded(KitImage* image)
{
    if (image->uploaded) return true;
    if (image->pixels == nullptr || !UploadTiles(image)) return false;
    image->uploaded = true;
    if (ColoursAreFinal(image)) {
        ReleasePixels(image->pixels);
        image->pixels = nullptr;
    }
    return true;
}

void ReleaseImage(KitImage* image)
{
    DestroyTiles(image);
    ReleasePixels(image->pixels);
    delete image;
}

// Lets go of what the slot holds and frees it for the next handle.
void EmptySlot(HandleSlot* slot)
{
    if (slot->kind == kSlotImage) ReleaseImage(slot->image);
    if (slot->kind == kSlotPixelBuffer) ReleasePixels(slot->pixels);
    *slot = {kSlotFree, nullptr, nullptr};
}

// DeletePixelBuffer and ReleaseHandle: 0, or -1 when the handle names no
// slot of `kind`.
int EmptyHandle(KitHandle handle, SlotKind kind)
{
    HandleSlot* slot = FindSlot(handle, kind);
    if (slot == nullptr) return -1;
    EmptySlot(slot);
    return 0;
}

// ShutDownKit's step: every image and pixel buffer goes, while the renderer
// still exists.
void ReleaseAllImages(void)
{
    for (HandleSlot& slot : gImages.slots) EmptySlot(&slot);
    gImages.slots.clear();
}

}  // namespace

// ---- Settings ------------------------------------------------------------------

int SetPremultiplyOnLoad(int premultiply)
{
    gImages.premultiplyOnLoad = premultiply != 0 ? 1 : 0;
    return 0;
}

int SetSamplingMode(int mode)
{
    gImages.samplingMode = mode != KitSamplingNearest ? KitSamplingBilinear : KitSamplingNearest;
    return 0;
}

// ---- Pixel buffers -------------------------------------------------------------

KitHandle LoadPixelBuffer(const char* path)
{
    PixelStore* pixels = new (std::nothrow) PixelStore();
    if (pixels == nullptr) return -1;
    if (!TakePrefetchedImage(path, &pixels->image) && DecodeImageFile(path, &pixels->image) != 0) {
        delete pixels;
        return -1;
    }
    pixels->references = 1;
    return StoreInSlot({kSlotPixelBuffer, pixels, nullptr});
}

int ClassifyPixelAlpha(KitHandle pixelBuffer)
{
    PixelStore* pixels = FindPixelBuffer(pixelBuffer);
    if (pixels == nullptr) return -1;
    const DecodedImage& image = pixels->image;
    if (image.channels != 4) return KitAlphaAbsent;
    bool clear = false;
    size_t count = (size_t)image.width * image.height;
    for (size_t i = 0; i < count; i++) {
        unsigned char alpha = image.samples[i * 4 + 3];
        if (alpha != 0 && alpha != 255) return KitAlphaPartial;
        if (alpha == 0) clear = true;
    }
    return clear ? KitAlphaCutOut : KitAlphaOpaque;
}

int ReadPixel(KitHandle pixelBuffer, int x, int y, int* red, int* green,
              int* blue, int* alpha)
{
    PixelStore* pixels = FindPixelBuffer(pixelBuffer);
    if (pixels == nullptr) return -1;
    const DecodedImage& image = pixels->image;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
    const unsigned char* p =
        image.samples + ((size_t)y * image.width + x) * image.channels;
    if (red) *red = p[0];
    if (green) *green = p[1];
    if (blue) *blue = p[2];
    if (alpha) *alpha = image.channels == 4 ? p[3] : 255;
    return 0;
}

int DeletePixelBuffer(KitHandle pixelBuffer)
{
    return EmptyHandle(pixelBuffer, kSlotPixelBuffer);
}

// ---- Drawable images -----------------------------------------------------------

KitHandle CreateImageFromPixelBuffer(KitHandle pixelBuffer)
{
    PixelStore* pixels = FindPixelBuffer(pixelBuffer);
    if (pixels == nullptr || gSdl.renderer == nullptr) return -1;
    KitImage* image = new (std::nothrow) KitImage();
    if (image == nullptr) return -1;
    image->width = pixels->image.width;
    image->height = pixels->image.height;
    image->premultiplied = gImages.premultiplyOnLoad != 0;
    if (!CreateTiles(image)) {
        delete image;
        return -1;
    }
    image->pixels = pixels;
    pixels->references++;
    if (ColoursAreFinal(image) && !EnsureUploaded(image)) {
        ReleaseImage(image);
        return -1;
    }
    return StoreInSlot({kSlotImage, nullptr, image});
}

int ApplyImageFilter(KitHandle image, int filter)
{
    KitImage* found = FindImage(image);
    if (found == nullptr || filter != KitFilterPremultiply) return -1;
    if (found->premultiplied) return 0;
    found->premultiplied = true;
    // Textures already filled hold straight colours: fill them again from
    // the samples, which are kept for exactly this case.
    if (found->uploaded && found->pixels != nullptr) found->uploaded = false;
    return EnsureUploaded(found) ? 0 : -1;
}

int QueryImageSize(KitHandle image, int* width, int* height)
{
    KitImage* found = FindImage(image);
    if (found == nullptr) return -1;
    if (width) *width = found->width;
    if (height) *height = found->height;
    return 0;
}

int ReleaseHandle(KitHandle image)
{
    return EmptyHandle(image, kSlotImage);
}

int DrawImageRotated(int x, int y, int pivotX, int pivotY, double scale,
                     double angle, KitHandle image, int transparent, int flipH,
                     int flipV)
{
    KitImage* found = FindImage(image);
    if (found == nullptr || !EnsureUploaded(found)) return -1;
    if (!(scale > 0)) return 0;  // covers nothing
    // The unturned image's top-left corner, from the pivot's screen point.
    double left = x - pivotX * scale;
    double top = y - pivotY * scale;
    double degrees = angle * (180.0 / kPi);
    int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
    // White at the current opacity: every channel of the premultiplied
    // texels scaled by the opacity.
    SDL_Color modulate = PremultipliedColor(0xFFFFFF, gSdl.blendParam);
    SDL_ScaleMode scaleMode =
        gImages.samplingMode == KitSamplingBilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    for (const ImageTile& tile : found->tiles) {
        // A mirrored image keeps its place: the tile moves to the mirrored
        // spot and its texels are mirrored within it.
        int column = flipH ? found->width - tile.area.x - tile.area.w : tile.area.x;
        int row = flipV ? found->height - tile.area.y - tile.area.h : tile.area.y;
        double tileLeft = left + column * scale;
        double tileTop = top + row * scale;
        SDL_FRect target = {(float)tileLeft, (float)tileTop, (float)(tile.area.w * scale),
                            (float)(tile.area.h * scale)};
        // Every tile turns about the same screen point.
        SDL_FPoint centre = {(float)(x - tileLeft), (float)(y - tileTop)};
        SDL_Rect source = {tile.area.x - tile.texels.x, tile.area.y - tile.texels.y,
                           tile.area.w, tile.area.h};
        AppendTextureCommand(tile.texture, tile.textureId, source, target, degrees, centre,
                             (SDL_RendererFlip)flip, modulate, scaleMode, transparent ? 0 : 1);
    }
    return 0;
}

// ---- Kit-internal ------------------------------------------------------------------

void SetImageTileSideForTest(int side)
{
    gImages.forcedTileSide = side;
}

int CountImageTilesForTest(KitHandle image)
{
    KitImage* found = FindImage(image);
    return found ? (int)found->tiles.size() : -1;
}
