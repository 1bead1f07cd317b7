// The 10-pixel M+ bitmap fonts through FreeType, and Shift-JIS text laid out in them.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "font.h"
#include <stdint.h>
#include <stdio.h>
#include <stddef.h>
#include <unordered_map>
#include <vector>
#include <zlib.h>

// Splits Shift-JIS bytes into character codes, renders each code through one of three bitmap fonts
// and hands the ink to the caller's span function, one horizontal run at a time. FontStart must
// have succeeded before any text is drawn. FontDrawText picks the font and the pen position, and
// DrawGlyph places the runs that FindGlyph renders on first use and then keeps. The unpacked
// files, the faces and the glyph cache are shared by these functions, without locking, until
// FontStop releases them.
enum FontKind { FONT_LATIN, FONT_JAPANESE, FONT_KANA, FONT_COUNT };

static const char* const FontPaths[FONT_COUNT] = {
    "/usr/share/fonts/X11/misc/mplus_f10r.pcf.gz",
    "/usr/share/fonts/X11/misc/mplus_j10r.pcf.gz",
    "/usr/share/fonts/X11/misc/mplus_j10r-jisx0201.pcf.gz",
};

enum { TEXT_BASELINE = 9, SINGLE_BYTE_ADVANCE = 6, DOUBLE_BYTE_ADVANCE = 11 };

struct InkRun {
    int column, row, length;
};

struct Glyph {
    int left = 0, top = 0;
    std::vector<InkRun> runs; // rows top first
};

static FT_Library Library;
static FT_Face Faces[FONT_COUNT];
static std::unordered_map<uint32_t, Glyph> GlyphCache[FONT_COUNT];

// The whole file unpacked once: FreeType's gzip stream starts over from the
// beginning of the file whenever a glyph lies behind the last one read.
static std::vector<unsigned char> FontFiles[FONT_COUNT];

static bool UnpackFontFile(int kind) {
    enum { LARGEST_FONT_FILE = 16 << 20 };
    gzFile file = gzopen(FontPaths[kind], "rb");
    if (!file) return false;
    std::vector<unsigned char>& bytes = FontFiles[kind];
    bytes.clear();
    unsigned char block[1 << 16];
    int got;
    while ((got = gzread(file, block, sizeof block)) > 0 && bytes.size() <= LARGEST_FONT_FILE)
        bytes.insert(bytes.end(), block, block + got);
    // A negative count is a read error. The size is tested again because the last block may cross
    // the limit just before the file ends.
    bool whole = got == 0 && !bytes.empty() && bytes.size() <= LARGEST_FONT_FILE;
    gzclose(file);
    return whole;
}

// FreeType reads the face from FontFiles without copying it, so those bytes must stay unchanged
// until FT_Done_Face.
static bool OpenFace(int kind) {
    FT_Face face;
    if (!UnpackFontFile(kind) ||
        FT_New_Memory_Face(Library, FontFiles[kind].data(), (FT_Long)FontFiles[kind].size(), 0, &face) != 0)
        return false;
    if (face->num_charmaps < 1 || face->num_fixed_sizes < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0 ||
        FT_Select_Size(face, 0) != 0) {
        // Faces does not hold this face yet, so FontStop would not release it.
        FT_Done_Face(face);
        return false;
    }
    Faces[kind] = face;
    return true;
}

int FontStart(void) {
    if (Library) return 0;
    if (FT_Init_FreeType(&Library) != 0) {
        Library = nullptr;
        fprintf(stderr, "cannot start FreeType for the screen fonts\n");
        return -1;
    }
    for (int kind = 0; kind < FONT_COUNT; kind++) {
        if (!OpenFace(kind)) {
            fprintf(stderr, "cannot open the font %s: install the Debian package xfonts-mplus\n", FontPaths[kind]);
            // Also closes the fonts opened before this one, so a later FontStart begins afresh.
            FontStop();
            return -1;
        }
    }
    return 0;
}

void FontStop(void) {
    for (int kind = 0; kind < FONT_COUNT; kind++) {
        // The face goes before the bytes it reads from, and the library after all its faces.
        if (Faces[kind]) FT_Done_Face(Faces[kind]);
        Faces[kind] = nullptr;
        FontFiles[kind].clear();
        GlyphCache[kind].clear();
    }
    if (Library) FT_Done_FreeType(Library);
    Library = nullptr;
}

// A glyph the font lacks stays empty: a blank cell.
static const Glyph& FindGlyph(int kind, uint32_t code) {
    auto found = GlyphCache[kind].find(code);
    if (found != GlyphCache[kind].end()) return found->second;
    // Stored before rendering, so a code that fails is remembered as empty and not tried again.
    Glyph& glyph = GlyphCache[kind][code];
    FT_Face face = Faces[kind];
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0)
        return glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    int width = (int)bitmap.width;
    for (int row = 0; row < (int)bitmap.rows; row++) {
        const unsigned char* bits = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
        // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
        auto inked = [bits](int column) { return (bits[column >> 3] >> (7 - (column & 7))) & 1; };
        // A row of bits 01101100 gives two runs of length 2, at columns 1 and 4.
        for (int column = 0; column < width;) {
            if (!inked(column)) {
                column++;
                continue;
            }
            int start = column;
            while (column < width && inked(column)) column++;
            glyph.runs.push_back({start, row, column - start});
        }
    }
    return glyph;
}

static void DrawGlyph(int64_t x, int64_t y, int kind, uint32_t code, InkSpan span) {
    const Glyph& glyph = FindGlyph(kind, code);
    // FreeType's top counts upwards from the baseline: with y 20 and top 8, the first row lands on
    // 21.
    for (const InkRun& run : glyph.runs)
        span(x + glyph.left + run.column, y + TEXT_BASELINE - glyph.top + run.row, run.length);
}

static bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// JIS X 0208 row and cell (0x2121-0x7E7E) of a Shift-JIS pair, or 0 when the trail byte is invalid.
static uint32_t ShiftJisToJis(unsigned char lead, unsigned char trail) {
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return 0;
    // Each lead byte covers two JIS rows. 0x9F gives 0x2F and 0xE0 gives 0x30, so the rows run on
    // across the gap between the lead ranges.
    uint32_t rowPair = (uint32_t)lead - (lead <= 0x9F ? 0x70 : 0xB0);
    // The pair 0x82 0xA0 gives row 0x24 and cell 0x22, so 0x2422.
    if (trail >= 0x9F) return ((rowPair * 2) << 8) | (uint32_t)(trail - 0x7E);
    // Trail bytes skip 0x7F, hence the larger offset from 0x80 on: 0x7E gives cell 0x5F and 0x80
    // gives 0x60.
    return ((rowPair * 2 - 1) << 8) | (uint32_t)(trail - (trail >= 0x80 ? 0x20 : 0x1F));
}

void FontDrawText(int64_t x, int64_t y, const unsigned char* text, size_t length, InkSpan span) {
    for (size_t i = 0; i < length;) {
        unsigned char byte = text[i];
        // A lead byte that ends the text falls through to the single-byte path, which draws
        // nothing for it and moves on by 6 pixels.
        if (IsLeadByte(byte) && i + 1 < length) {
            uint32_t jis = ShiftJisToJis(byte, text[i + 1]);
            if (jis) DrawGlyph(x, y, FONT_JAPANESE, jis, span);
            // An invalid pair still uses up both bytes and leaves a blank cell.
            x += DOUBLE_BYTE_ADVANCE;
            i += 2;
            continue;
        }
        if (byte >= 0x20 && byte <= 0x7E) DrawGlyph(x, y, FONT_LATIN, byte, span);
        if (byte >= 0xA1 && byte <= 0xDF) DrawGlyph(x, y, FONT_KANA, byte, span);
        // Bytes outside both ranges, control codes such as a newline among them, only advance.
        x += SINGLE_BYTE_ADVANCE;
        i++;
    }
}
