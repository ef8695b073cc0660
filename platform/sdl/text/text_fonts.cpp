// Fonts: CreateFontToHandle asks fontconfig for the requested face and
// weight, keeps the whole sorted list as a fallback chain, and splits texts
// into runs by the face that holds each character, so a Japanese or Cyrillic
// file name shows real glyphs even when the first face has only Latin ones.
#include <string.h>

#include "platform/kit.h"
#include "platform/sdl/kit_shutdown.h"
#include "platform/sdl/text/text_fonts.h"
#include "platform/sdl/text/text_render.h"

namespace {

// Used when a font is created without a size.
const int kFallbackFontSize = 16;
// Used when a font type asks for an edge without giving its width.
const int kDefaultEdgeWidth = 1;
// Thickness from this value up asks for a bold face (the scale runs 0..9).
const int kBoldThickness = 7;
// More fallbacks than this add nothing a file name needs.
const int kMaxChainFaces = 64;

std::vector<TextFont> gTextFonts;  // indexed by font handle
int gFontconfigStarted;            // 1 once FcInit succeeded here

void CloseTextFace(TextFace* face)
{
    if (face->outline != nullptr) TTF_CloseFont(face->outline);
    if (face->fill != nullptr) TTF_CloseFont(face->fill);
    if (face->charset != nullptr) FcCharSetDestroy(face->charset);
    face->outline = nullptr;
    face->fill = nullptr;
    face->charset = nullptr;
}

void CloseTextFont(TextFont* font)
{
    for (TextFace& face : font->faces) CloseTextFace(&face);
    font->faces.clear();
    font->inUse = 0;
}

FcPattern* BuildFontPattern(const char* name, const TextFont& font)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    if (name != nullptr && name[0] != '\0')
        FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)name);
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT,
                        font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, font.size);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// Appends the face fontconfig prepared for `candidate`, unless FreeType
// could not scale it (bitmap-only fonts) or it names no file.
void AddChainFace(TextFont* font, FcPattern* pattern, FcPattern* candidate)
{
    FcBool outline = FcTrue;
    FcPatternGetBool(candidate, FC_OUTLINE, 0, &outline);
    if (!outline) return;
    FcPattern* prepared = FcFontRenderPrepare(nullptr, pattern, candidate);
    if (prepared == nullptr) return;
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(prepared, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(prepared, FC_INDEX, 0, &index);
        FcPatternGetBool(prepared, FC_EMBOLDEN, 0, &embolden);
        FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset);
        TextFace face = {};
        face.path = (const char*)file;
        face.index = index;
        face.charset = charset != nullptr ? FcCharSetCopy(charset) : nullptr;
        face.embolden = embolden ? 1 : 0;
        font->faces.push_back(face);
    }
    FcPatternDestroy(prepared);
}

// Fills the font's chain from fontconfig's sorted list for the request.
void ResolveChain(TextFont* font, const char* name)
{
    if (!gFontconfigStarted && !FcInit()) return;
    gFontconfigStarted = 1;
    FcPattern* pattern = BuildFontPattern(name, *font);
    if (pattern == nullptr) return;
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    if (sorted != nullptr) {
        for (int i = 0; i < sorted->nfont; i++) {
            if ((int)font->faces.size() >= kMaxChainFaces) break;
            AddChainFace(font, pattern, sorted->fonts[i]);
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
}

TTF_Font* OpenSizedFace(const TextFont& font, const TextFace& face, int edge)
{
    TTF_Font* opened =
        TTF_OpenFontIndex(face.path.c_str(), font.size, face.index);
    if (opened == nullptr) return nullptr;
    int style = TTF_STYLE_NORMAL;
    if (face.embolden) style |= TTF_STYLE_BOLD;
    TTF_SetFontStyle(opened, style);
    if (!font.antialias) TTF_SetFontHinting(opened, TTF_HINTING_MONO);
    if (edge > 0) TTF_SetFontOutline(opened, edge);
    return opened;
}

// Drops the faces before the first one that opens, so face 0 of every font
// in use can draw: 0, or -1 when none opens.
int OpenFirstFace(TextFont* font)
{
    while (!font->faces.empty()) {
        if (OpenTextFace(font, 0) != nullptr) return 0;
        CloseTextFace(&font->faces[0]);
        font->faces.erase(font->faces.begin());
    }
    return -1;
}

// A free handle, or a new one at the end of the table.
KitHandle FreeFontHandle(void)
{
    for (size_t i = 0; i < gTextFonts.size(); i++)
        if (!gTextFonts[i].inUse) return (KitHandle)i;
    gTextFonts.push_back(TextFont());
    return (KitHandle)(gTextFonts.size() - 1);
}

// The next character of `text` and its length in bytes (1 for a malformed
// byte, which stands for U+FFFD).
int DecodeCharacter(const unsigned char* text, int bytes, uint32_t* character)
{
    unsigned char lead = text[0];
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
               : (lead >> 3) == 0x1E ? 4 : 0;
    static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    *character = 0xFFFD;
    if (length == 0 || length > bytes) return 1;
    uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        if ((text[i] & 0xC0) != 0x80) return 1;
        value = (value << 6) | (text[i] & 0x3F);
    }
    if (value < kSmallest[length] || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 1;
    *character = value;
    return length;
}

// The first face of the chain that holds `character`, else face 0.
int FaceForCharacter(TextFont* font, uint32_t character)
{
    for (size_t i = 0; i < font->faces.size(); i++) {
        const TextFace& face = font->faces[i];
        if (face.charset == nullptr || !FcCharSetHasChar(face.charset, character))
            continue;
        TextFace* opened = OpenTextFace(font, (int)i);
        if (opened != nullptr && TTF_GlyphIsProvided32(opened->fill, character))
            return (int)i;
    }
    return 0;
}

}  // namespace

TextFont* FindTextFont(KitHandle font)
{
    if (font < 0 || font >= (KitHandle)gTextFonts.size()) return nullptr;
    TextFont* found = &gTextFonts[font];
    return found->inUse ? found : nullptr;
}

TextFace* OpenTextFace(TextFont* font, int index)
{
    if (index < 0 || index >= (int)font->faces.size()) return nullptr;
    TextFace* face = &font->faces[index];
    if (!face->tried) {
        face->tried = 1;
        face->fill = OpenSizedFace(*font, *face, 0);
        if (face->fill != nullptr && font->edge > 0) {
            face->outline = OpenSizedFace(*font, *face, font->edge);
            if (face->outline == nullptr) {
                TTF_CloseFont(face->fill);
                face->fill = nullptr;
            }
        }
    }
    return face->fill != nullptr ? face : nullptr;
}

int SplitTextRuns(TextFont* font, const char* text, int bytes, TextRun* runs,
                  int maxRuns)
{
    int count = 0;
    int offset = 0;
    while (offset < bytes) {
        uint32_t character = 0;
        int length = DecodeCharacter((const unsigned char*)text + offset,
                                     bytes - offset, &character);
        int face = FaceForCharacter(font, character);
        if (count > 0 && runs[count - 1].face == face) {
            runs[count - 1].bytes += length;
        } else if (count < maxRuns) {
            runs[count].face = face;
            runs[count].start = offset;
            runs[count].bytes = length;
            count++;
        } else {
            break;  // out of room: the rest of the text is left out
        }
        offset += length;
    }
    return count;
}

KitHandle CreateFontToHandle(const char* face, int size, int thickness,
                             int type, int charSet, int edgeSize, int italic,
                             KitHandle reuse)
{
    (void)charSet;  // every text is UTF-8; the face's own coverage decides
    if (!TTF_WasInit() && TTF_Init() != 0) return -1;
    AddKitShutdownStep(ShutDownText);
    if (type < 0) type = KitFontAntialiased;  // no edge
    TextFont font = {};
    font.inUse = 1;
    font.size = size > 0 ? size : kFallbackFontSize;
    font.bold = thickness >= kBoldThickness ? 1 : 0;
    font.italic = italic != 0 ? 1 : 0;
    font.edge = (type & KitFontEdged) ? (edgeSize > 0 ? edgeSize : kDefaultEdgeWidth) : 0;
    font.antialias = (type & KitFontAntialiased) ? 1 : 0;
    ResolveChain(&font, face);
    if (OpenFirstFace(&font) != 0) {
        CloseTextFont(&font);
        return -1;
    }
    KitHandle handle = FindTextFont(reuse) != nullptr ? reuse : FreeFontHandle();
    if (gTextFonts[handle].inUse) {
        ReleaseTextCache(handle);
        CloseTextFont(&gTextFonts[handle]);
    }
    gTextFonts[handle] = std::move(font);
    return handle;
}

void ShutDownText(void)
{
    ReleaseTextCache(-1);
    for (TextFont& font : gTextFonts) CloseTextFont(&font);
    gTextFonts.clear();
    if (TTF_WasInit()) TTF_Quit();
    // Fontconfig's configuration would otherwise outlive the kit and show as
    // a leak; the next font made starts it again.
    if (gFontconfigStarted) FcFini();
    gFontconfigStarted = 0;
}
