// Measuring and drawing text. A formatted text is laid out once into runs,
// rendered once into a premultiplied texture (white fill over a black edge,
// so the colour modulation tints the fill and leaves the edge black) and
// kept in a small cache keyed by font and text: the labels the viewer draws
// every frame render nothing and allocate nothing after their first frame.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/text/text_fonts.h"
#include "platform/sdl/text/text_render.h"

TextStats gTextStats;

namespace {

// Cache bounds: entries, and texels of all cached textures together.
const int kCacheEntries = 256;
const long kCacheTexels = 8L * 1024 * 1024;
// Entries used this recently are never dropped to meet the texel bound, so
// a text drawn earlier in the frame keeps its texture until it is shown.
const uint64_t kRecentUses = 64;
// The widest texture a text gets when the renderer reports no limit.
const int kDefaultTextureLimit = 8192;

struct TextCacheEntry {
    KitHandle font = -1;            // -1 for a free entry
    uint32_t hash = 0;              // of font and text, to skip comparisons
    std::string text;               // the formatted text
    int width = 0;                  // what MeasureTextFormatted gives
    uint64_t lastUse = 0;           // the use clock at the last use
    SDL_Texture* texture = nullptr; // the rendered text, null until drawn
    uint64_t textureId = 0;         // the texture's number for the draw list
    int textureWidth = 0;           // the texture's size in pixels
    int textureHeight = 0;
};

struct TextCache {
    TextCacheEntry entries[kCacheEntries];
    uint64_t useClock = 0;             // counts lookups; orders by last use
    long texels = 0;                   // texels held by all cached textures
    SDL_Renderer* renderer = nullptr;  // the renderer the textures belong to
};

TextCache gCache;
// The runs of the one text being laid out or rendered.
TextRun gRuns[kTextLimit];

// Formats into `text` (kTextLimit bytes), cut before a character that would
// not fit whole. Returns the length in bytes, or -1 when formatting failed.
int FormatText(char* text, const char* format, va_list args)
{
    int length = vsnprintf(text, kTextLimit, format, args);
    if (length < 0) {
        text[0] = '\0';
        return -1;
    }
    if (length < kTextLimit) return length;
    length = kTextLimit - 1;
    // Back up over continuation bytes to the lead byte and drop it too if
    // its character does not end within the buffer.
    int lead = length;
    while (lead > 0 && ((unsigned char)text[lead - 1] & 0xC0) == 0x80) lead--;
    if (lead > 0) {
        unsigned char byte = (unsigned char)text[lead - 1];
        int need = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3
                 : byte >= 0xC0 ? 2 : 1;
        if (length - (lead - 1) < need) length = lead - 1;
    }
    text[length] = '\0';
    return length;
}

uint32_t HashText(KitHandle font, const char* text, int bytes)
{
    uint32_t hash = 2166136261u ^ (uint32_t)font;
    for (int i = 0; i < bytes; i++) {
        hash ^= (unsigned char)text[i];
        hash *= 16777619u;
    }
    return hash;
}

void DropTexture(TextCacheEntry* entry)
{
    if (entry->texture == nullptr) return;
    ReleaseTexture(entry->texture);
    entry->texture = nullptr;
    gCache.texels -= (long)entry->textureWidth * entry->textureHeight;
    gTextStats.texturesHeld--;
}

void DropEntry(TextCacheEntry* entry)
{
    DropTexture(entry);
    entry->font = -1;
}

// A renderer that went away took its textures with it: forget them unused.
void FollowRenderer(void)
{
    if (gCache.renderer == gSdl.renderer) return;
    for (TextCacheEntry& entry : gCache.entries) {
        if (entry.texture != nullptr) ForgetTexture(entry.texture);
        entry.texture = nullptr;
    }
    gCache.texels = 0;
    gTextStats.texturesHeld = 0;
    gCache.renderer = gSdl.renderer;
}

// Copies one run into `scratch` with a terminator, for SDL_ttf.
const char* RunText(const char* text, const TextRun& run, char* scratch)
{
    memcpy(scratch, text + run.start, (size_t)run.bytes);
    scratch[run.bytes] = '\0';
    return scratch;
}

// The width of the laid-out text: its runs' advances side by side, and the
// edge on both sides.
int MeasureRuns(TextFont* font, const char* text, const TextRun* runs,
                int runCount)
{
    char scratch[kTextLimit];
    int width = 0;
    for (int i = 0; i < runCount; i++) {
        int runWidth = 0;
        TextFace* face = OpenTextFace(font, runs[i].face);
        if (TTF_SizeUTF8(face->fill, RunText(text, runs[i], scratch),
                         &runWidth, nullptr) == 0)
            width += runWidth;
    }
    return width > 0 ? width + 2 * font->edge : 0;
}

TextCacheEntry* FindEntry(KitHandle font, uint32_t hash, const char* text,
                          int bytes)
{
    for (TextCacheEntry& entry : gCache.entries) {
        if (entry.font == font && entry.hash == hash &&
            (int)entry.text.size() == bytes &&
            memcmp(entry.text.data(), text, (size_t)bytes) == 0)
            return &entry;
    }
    return nullptr;
}

// A free entry, or the one used longest ago, emptied.
TextCacheEntry* ClaimEntry(void)
{
    TextCacheEntry* oldest = &gCache.entries[0];
    for (TextCacheEntry& entry : gCache.entries) {
        if (entry.font < 0) return &entry;
        if (entry.lastUse < oldest->lastUse) oldest = &entry;
    }
    DropEntry(oldest);
    return oldest;
}

// The cache entry of the text in `font`, laid out and measured on first use.
TextCacheEntry* LookUpText(KitHandle handle, TextFont* font, const char* text,
                           int bytes)
{
    uint32_t hash = HashText(handle, text, bytes);
    TextCacheEntry* entry = FindEntry(handle, hash, text, bytes);
    if (entry == nullptr) {
        int runCount = SplitTextRuns(font, text, bytes, gRuns, kTextLimit);
        entry = ClaimEntry();
        entry->font = handle;
        entry->hash = hash;
        entry->text.assign(text, (size_t)bytes);
        entry->width = MeasureRuns(font, text, gRuns, runCount);
        gTextStats.textsLaidOut++;
    }
    entry->lastUse = ++gCache.useClock;
    return entry;
}

// Blends a coverage surface from SDL_ttf over `pixels` (premultiplied
// 0xAARRGGBB, `width` x `height`) at (left, top), in grey level `level`.
void BlendCoverage(SDL_Surface* coverage, int left, int top, uint32_t level,
                   int antialias, uint32_t* pixels, int width, int height)
{
    for (int row = 0; row < coverage->h; row++) {
        int y = top + row;
        if (y < 0 || y >= height) continue;
        const uint32_t* source =
            (const uint32_t*)((const uint8_t*)coverage->pixels +
                              (size_t)row * coverage->pitch);
        for (int column = 0; column < coverage->w; column++) {
            int x = left + column;
            if (x < 0 || x >= width) continue;
            uint32_t alpha = source[column] >> 24;
            if (!antialias) alpha = alpha >= 128 ? 255 : 0;
            if (alpha == 0) continue;
            uint32_t& target = pixels[(size_t)y * width + x];
            uint32_t keep = 255 - alpha;
            uint32_t grey = level * alpha / 255;
            uint32_t a = alpha + ((target >> 24) * keep + 127) / 255;
            uint32_t r = grey + (((target >> 16) & 0xFF) * keep + 127) / 255;
            uint32_t g = grey + (((target >> 8) & 0xFF) * keep + 127) / 255;
            uint32_t b = grey + ((target & 0xFF) * keep + 127) / 255;
            target = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// Renders every run in one pass: the edges (black) or the fills (white).
// Each run's baseline sits on the first face's baseline.
void RenderPass(TextFont* font, const char* text, const TextRun* runs,
                int runCount, int edgePass, uint32_t* pixels, int width,
                int height)
{
    static const SDL_Color kWhite = {255, 255, 255, 255};
    char scratch[kTextLimit];
    int baseline = font->edge + TTF_FontAscent(OpenTextFace(font, 0)->fill);
    int penX = font->edge;
    for (int i = 0; i < runCount && penX < width; i++) {
        TextFace* face = OpenTextFace(font, runs[i].face);
        const char* run = RunText(text, runs[i], scratch);
        int advance = 0;
        if (TTF_SizeUTF8(face->fill, run, &advance, nullptr) != 0) continue;
        int top = baseline - TTF_FontAscent(face->fill);
        TTF_Font* drawn = edgePass ? face->outline : face->fill;
        int shift = edgePass ? font->edge : 0;
        SDL_Surface* coverage = TTF_RenderUTF8_Blended(drawn, run, kWhite);
        if (coverage != nullptr) {
            SDL_Surface* argb = coverage;
            if (coverage->format->format != SDL_PIXELFORMAT_ARGB8888)
                argb = SDL_ConvertSurfaceFormat(coverage,
                                                SDL_PIXELFORMAT_ARGB8888, 0);
            if (argb != nullptr)
                BlendCoverage(argb, penX - shift, top - shift,
                              edgePass ? 0 : 255, font->antialias, pixels,
                              width, height);
            if (argb != coverage) SDL_FreeSurface(argb);
            SDL_FreeSurface(coverage);
        }
        penX += advance;
    }
}

// Renders the entry's text into a new texture: 0, or -1.
int RenderEntry(TextFont* font, TextCacheEntry* entry)
{
    const char* text = entry->text.c_str();
    int runCount = SplitTextRuns(font, text, (int)entry->text.size(), gRuns,
                                 kTextLimit);
    int limit = gSdl.maxTextureSize > 0 ? gSdl.maxTextureSize
                                        : kDefaultTextureLimit;
    int width = SDL_min(entry->width, limit);
    int height = SDL_min(
        TTF_FontHeight(OpenTextFace(font, 0)->fill) + 2 * font->edge, limit);
    if (width <= 0 || height <= 0) return -1;
    std::vector<uint32_t> pixels((size_t)width * height, 0);
    if (font->edge > 0)
        RenderPass(font, text, gRuns, runCount, 1, pixels.data(), width, height);
    RenderPass(font, text, gRuns, runCount, 0, pixels.data(), width, height);
    gTextStats.textsRendered++;

    SDL_Texture* texture = SDL_CreateTexture(gSdl.renderer,
                                             SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, width,
                                             height);
    if (texture == nullptr) return -1;
    if (SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return -1;
    }
    gTextStats.texturesCreated++;
    gTextStats.texturesHeld++;
    entry->texture = texture;
    entry->textureId = NextTextureId();
    entry->textureWidth = width;
    entry->textureHeight = height;
    gCache.texels += (long)width * height;
    return 0;
}

// The cache entry of the text formatted from `format` and `args` in `font`,
// laid out and measured on first use. Null when the text is empty or cannot
// be formatted, with `result` then what the kit's text operations return:
// 0 or -1. A renderer replaced since the cache was filled is followed first,
// since the lookup may drop one of its textures.
TextCacheEntry* LookUpFormatted(KitHandle handle, TextFont* font, const char* format,
                                va_list args, int* result)
{
    FollowRenderer();
    char text[kTextLimit];
    const int bytes = FormatText(text, format, args);
    *result = bytes < 0 ? -1 : 0;
    if (bytes <= 0) return nullptr;
    return LookUpText(handle, font, text, bytes);
}

// Drops the textures used longest ago until the cache fits its texel
// bound again, sparing the recently used ones.
void TrimTextures(void)
{
    while (gCache.texels > kCacheTexels) {
        TextCacheEntry* oldest = nullptr;
        for (TextCacheEntry& entry : gCache.entries) {
            if (entry.texture == nullptr ||
                entry.lastUse + kRecentUses > gCache.useClock)
                continue;
            if (oldest == nullptr || entry.lastUse < oldest->lastUse)
                oldest = &entry;
        }
        if (oldest == nullptr) return;
        DropTexture(oldest);
    }
}

}  // namespace

void ReleaseTextCache(KitHandle font)
{
    FollowRenderer();
    for (TextCacheEntry& entry : gCache.entries)
        if (entry.font >= 0 && (font < 0 || entry.font == font))
            DropEntry(&entry);
}

int MeasureTextFormatted(KitHandle font, const char* format, ...)
{
    TextFont* found = FindTextFont(font);
    if (found == nullptr || format == nullptr) return -1;
    int result;
    va_list args;
    va_start(args, format);
    const TextCacheEntry* entry = LookUpFormatted(font, found, format, args, &result);
    va_end(args);
    return entry != nullptr ? entry->width : result;
}

int DrawTextFormatted(int x, int y, ColorValue color, KitHandle font,
                      const char* format, ...)
{
    TextFont* found = FindTextFont(font);
    if (found == nullptr || format == nullptr || gSdl.renderer == nullptr)
        return -1;
    int result;
    va_list args;
    va_start(args, format);
    TextCacheEntry* entry = LookUpFormatted(font, found, format, args, &result);
    va_end(args);
    if (entry == nullptr) return result;
    if (entry->width <= 0) return 0;
    if (entry->texture == nullptr) {
        if (RenderEntry(found, entry) != 0) return -1;
        TrimTextures();
    }
    SDL_Rect source = {0, 0, entry->textureWidth, entry->textureHeight};
    SDL_FRect target = {(float)x, (float)y, (float)entry->textureWidth,
                        (float)entry->textureHeight};
    AppendTextureCommand(entry->texture, entry->textureId, source, target, 0.0,
                         SDL_FPoint{0.0f, 0.0f}, SDL_FLIP_NONE,
                         PremultipliedColor(color, gSdl.blendParam),
                         SDL_ScaleModeNearest, 0);
    return 0;
}
