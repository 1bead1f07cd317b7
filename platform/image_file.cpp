// Image files through SDL2_image, as plain ARGB pixel arrays.
#include "image_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "platform.h"

enum { MAX_IMAGE_FILE_BYTES = 64 * 1024 * 1024, MAX_IMAGE_SIDE = 4096 };

// A JPEG's decoding time grows with its scans: with the blocks each scan covers
// and with the coded bytes it holds, a block costing about as much as two bytes.
// Real textures stay far below these bounds, which keep any file near a second.
enum {
    MAX_JPEG_SCANS = 100,
    JPEG_BLOCK_SIDE = 8,
    JPEG_BLOCK_WORK = 2,
    MAX_JPEG_SCAN_WORK = 40 * 1024 * 1024,
};

// The first bytes of a file: enough for every accepted format's size fields.
enum { HEAD_SIZE = 26 };

typedef SDL_Surface* (*Decoder)(SDL_RWops* source);

static uint32_t BigEndian(const unsigned char* at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; i++) value = value << 8 | at[i];
    return value;
}

static uint32_t LittleEndian(const unsigned char* at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--) value = value << 8 | at[i];
    return value;
}

// Short skips read through stdio's buffer, which a seek would throw away: a
// file of many tiny chunks or segments is walked at the speed of reading it.
static bool SkipBytes(FILE* file, off_t count) {
    enum { SEEK_FROM = 4096 };
    if (count >= SEEK_FROM) return fseeko(file, count, SEEK_CUR) == 0;
    for (; count > 0; count--)
        if (getc_unlocked(file) == EOF) return false;
    return true;
}

static bool FitsSide(int64_t side) { return side >= 1 && side <= MAX_IMAGE_SIDE; }

static bool FitsImage(int64_t width, int64_t height) { return FitsSide(width) && FitsSide(height); }

// ---- BMP -------------------------------------------------------------------

// The old OS/2 header holds the size in 16 bits, every later one in 32; a
// negative height means rows top first.
static bool BmpFits(const unsigned char* head) {
    enum { INFO_SIZE_AT = 14, WIDTH_AT = 18, CORE_HEIGHT_AT = 20, HEIGHT_AT = 22, CORE_INFO_SIZE = 12 };
    if (LittleEndian(head + INFO_SIZE_AT, 4) == CORE_INFO_SIZE)
        return FitsImage(LittleEndian(head + WIDTH_AT, 2), LittleEndian(head + CORE_HEIGHT_AT, 2));
    int64_t height = (int32_t)LittleEndian(head + HEIGHT_AT, 4);
    return FitsImage((int32_t)LittleEndian(head + WIDTH_AT, 4), height < 0 ? -height : height);
}

// ---- PNG -------------------------------------------------------------------

enum { PNG_SIGNATURE_SIZE = 8, CHUNK_HEADER_SIZE = 8, CHUNK_CRC_SIZE = 4, CHUNK_TYPE_SIZE = 4 };

// SDL2_image 2.6 gives libpng whatever a short read leaves in its buffer, so a
// chunk that claims more bytes than the file holds sets it reading past the end
// for ever. A PNG goes to it only when its chunks, up to IEND, fit in the file.
static bool PngChunksFit(FILE* file, off_t fileSize) {
    unsigned char header[CHUNK_HEADER_SIZE];
    off_t at = PNG_SIGNATURE_SIZE;
    if (fseeko(file, at, SEEK_SET) != 0) return false;
    while (fread(header, 1, CHUNK_HEADER_SIZE, file) == CHUNK_HEADER_SIZE) {
        off_t rest = (off_t)BigEndian(header, 4) + CHUNK_CRC_SIZE;
        at += CHUNK_HEADER_SIZE + rest;
        if (at > fileSize) return false;
        if (memcmp(header + CHUNK_HEADER_SIZE - CHUNK_TYPE_SIZE, "IEND", CHUNK_TYPE_SIZE) == 0) return true;
        if (!SkipBytes(file, rest)) return false;
    }
    return false;
}

// The size is in the IHDR chunk, which comes first.
static bool PngFits(const unsigned char* head, FILE* file, off_t fileSize) {
    enum { IHDR_TYPE_AT = 12, WIDTH_AT = 16, HEIGHT_AT = 20 };
    return memcmp(head + IHDR_TYPE_AT, "IHDR", CHUNK_TYPE_SIZE) == 0 &&
           FitsImage(BigEndian(head + WIDTH_AT, 4), BigEndian(head + HEIGHT_AT, 4)) && PngChunksFit(file, fileSize);
}

// ---- JPEG ------------------------------------------------------------------

enum {
    JPEG_END_OF_IMAGE = 0xD9,
    JPEG_START_OF_SCAN = 0xDA,
    JPEG_DEFINE_HUFFMAN = 0xC4,
    JPEG_EXTENSION = 0xC8,
    JPEG_DEFINE_ARITHMETIC = 0xCC,
    JPEG_FIRST_FRAME = 0xC0,
    JPEG_LAST_FRAME = 0xCF,
    JPEG_FIRST_RESTART = 0xD0,
    JPEG_LAST_RESTART = 0xD7,
    JPEG_TEMPORARY = 0x01,
};

// The next marker's code, past any bytes before it (entropy-coded data among
// them, in which 0xFF 0x00 stands for 0xFF), as libjpeg finds it; EOF at the end.
static int NextJpegMarker(FILE* file) {
    for (;;) {
        int byte;
        while ((byte = getc_unlocked(file)) != 0xFF)
            if (byte == EOF) return EOF;
        while ((byte = getc_unlocked(file)) == 0xFF) {}
        if (byte != 0) return byte;
    }
}

static bool IsFrameMarker(int marker) {
    return marker >= JPEG_FIRST_FRAME && marker <= JPEG_LAST_FRAME && marker != JPEG_DEFINE_HUFFMAN &&
           marker != JPEG_EXTENSION && marker != JPEG_DEFINE_ARITHMETIC;
}

// Walks the segments up to the end of the image: the frame's size must fit,
// and the scans after it stay within their bounds.
static bool JpegFits(FILE* file) {
    enum { LENGTH_SIZE = 2, MARKER_SIZE = 2, FRAME_HEAD_SIZE = 5, FRAME_HEIGHT_AT = 1, FRAME_WIDTH_AT = 3 };
    if (fseeko(file, 2, SEEK_SET) != 0) return false;
    int64_t width = 0, height = 0, scans = 0, work = 0;
    off_t codedFrom = -1; // where the last scan's coded bytes began
    for (;;) {
        int marker = NextJpegMarker(file);
        if (codedFrom >= 0) {
            work += ftello(file) - codedFrom - (marker == EOF ? 0 : MARKER_SIZE);
            if (work > MAX_JPEG_SCAN_WORK) return false;
            codedFrom = -1;
        }
        if (marker == EOF || marker == JPEG_END_OF_IMAGE) return width != 0;
        if ((marker >= JPEG_FIRST_RESTART && marker <= JPEG_LAST_RESTART) || marker == JPEG_TEMPORARY) {
            if (scans > 0) codedFrom = ftello(file);
            continue;
        }
        unsigned char field[FRAME_HEAD_SIZE];
        if (fread(field, 1, LENGTH_SIZE, file) != LENGTH_SIZE) return false;
        int64_t rest = (int64_t)BigEndian(field, LENGTH_SIZE) - LENGTH_SIZE;
        if (rest < 0) return false;
        if (IsFrameMarker(marker) && width == 0) {
            if (rest < FRAME_HEAD_SIZE || fread(field, 1, FRAME_HEAD_SIZE, file) != FRAME_HEAD_SIZE) return false;
            rest -= FRAME_HEAD_SIZE;
            height = BigEndian(field + FRAME_HEIGHT_AT, 2);
            width = BigEndian(field + FRAME_WIDTH_AT, 2);
            if (!FitsImage(width, height)) return false;
        } else if (marker == JPEG_START_OF_SCAN) {
            int components = getc_unlocked(file);
            if (width == 0 || components == EOF) return false;
            rest--;
            int64_t blocks = (width + JPEG_BLOCK_SIDE - 1) / JPEG_BLOCK_SIDE * ((height + JPEG_BLOCK_SIDE - 1) / JPEG_BLOCK_SIDE);
            work += JPEG_BLOCK_WORK * components * blocks;
            if (++scans > MAX_JPEG_SCANS || work > MAX_JPEG_SCAN_WORK) return false;
        }
        if (!SkipBytes(file, rest)) return false;
        if (marker == JPEG_START_OF_SCAN) codedFrom = ftello(file);
    }
}

// ---- GIF -------------------------------------------------------------------

// SDL2_image 2.6's GIF decoder trusts the codes it reads: a code beyond the
// table built so far overruns its buffers. The first image's codes are walked
// first as a decoder reads them, without making a pixel: after a clear code
// only a colour, then never a code past the next free one.
static bool GifCodesValid(FILE* file) {
    enum { MIN_START_BITS = 2, MAX_START_BITS = 8, MAX_CODE_BITS = 12, TABLE_SIZE = 1 << MAX_CODE_BITS };
    int startBits = getc_unlocked(file);
    if (startBits < MIN_START_BITS || startBits > MAX_START_BITS) return false;
    const int clear = 1 << startBits, end = clear + 1;
    int next = clear + 2, codeBits = startBits + 1;
    bool afterClear = true;
    uint32_t bits = 0;
    int bitCount = 0;
    for (int length; (length = getc_unlocked(file)) != 0;) {
        if (length == EOF) return false;
        for (; length > 0; length--) {
            int byte = getc_unlocked(file);
            if (byte == EOF) return false;
            bits |= (uint32_t)byte << bitCount;
            for (bitCount += 8; bitCount >= codeBits;) {
                int code = bits & ((1u << codeBits) - 1);
                bits >>= codeBits;
                bitCount -= codeBits;
                if (code == clear) {
                    next = clear + 2;
                    codeBits = startBits + 1;
                    afterClear = true;
                    continue;
                }
                if (code == end) return true;
                if (code > next || (afterClear && code >= clear)) return false;
                if (!afterClear && next < TABLE_SIZE && ++next == 1 << codeBits && codeBits < MAX_CODE_BITS) codeBits++;
                afterClear = false;
            }
        }
    }
    return true;
}

// The bytes of the colour table that a screen's or an image's flags announce.
static off_t GifColourTableSize(int flags) {
    enum { HAS_COLOUR_TABLE = 0x80, SIZE_BITS = 7 };
    return flags & HAS_COLOUR_TABLE ? 3 << ((flags & SIZE_BITS) + 1) : 0;
}

// The logical screen and the first image, the one decoded, must both fit; the
// blocks before that image are walked as the decoder walks them.
static bool GifFits(const unsigned char* head, FILE* file) {
    enum {
        SCREEN_WIDTH_AT = 6, SCREEN_HEIGHT_AT = 8, SCREEN_FLAGS_AT = 10, SCREEN_DESCRIPTOR_END = 13,
        EXTENSION = 0x21, IMAGE = 0x2C,
        IMAGE_DESCRIPTOR_SIZE = 9, IMAGE_WIDTH_AT = 4, IMAGE_HEIGHT_AT = 6, IMAGE_FLAGS_AT = 8,
    };
    if (!FitsImage(LittleEndian(head + SCREEN_WIDTH_AT, 2), LittleEndian(head + SCREEN_HEIGHT_AT, 2))) return false;
    if (fseeko(file, SCREEN_DESCRIPTOR_END + GifColourTableSize(head[SCREEN_FLAGS_AT]), SEEK_SET) != 0) return false;
    for (;;) {
        int introducer = getc_unlocked(file);
        if (introducer == IMAGE) {
            unsigned char descriptor[IMAGE_DESCRIPTOR_SIZE];
            return fread(descriptor, 1, IMAGE_DESCRIPTOR_SIZE, file) == IMAGE_DESCRIPTOR_SIZE &&
                   FitsImage(LittleEndian(descriptor + IMAGE_WIDTH_AT, 2), LittleEndian(descriptor + IMAGE_HEIGHT_AT, 2)) &&
                   SkipBytes(file, GifColourTableSize(descriptor[IMAGE_FLAGS_AT])) && GifCodesValid(file);
        }
        if (introducer != EXTENSION || getc_unlocked(file) == EOF) return false;
        for (int length; (length = getc_unlocked(file)) != 0;)
            if (length == EOF || !SkipBytes(file, length)) return false;
    }
}

// ---- TGA -------------------------------------------------------------------

// A TGA has no magic bytes; it is known by a header whose every field makes sense.
static bool TgaFits(const unsigned char* head) {
    enum {
        COLOUR_MAP_TYPE_AT = 1, IMAGE_TYPE_AT = 2, WIDTH_AT = 12, HEIGHT_AT = 14, DEPTH_AT = 16,
        RLE_TYPE_BIT = 8, MAPPED = 1, TRUE_COLOUR = 2, GREY = 3,
    };
    int type = head[IMAGE_TYPE_AT] & ~RLE_TYPE_BIT, mapType = head[COLOUR_MAP_TYPE_AT], depth = head[DEPTH_AT];
    if (type != MAPPED && type != TRUE_COLOUR && type != GREY) return false;
    if (mapType > 1 || (type == MAPPED && mapType != 1)) return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    return FitsImage(LittleEndian(head + WIDTH_AT, 2), LittleEndian(head + HEIGHT_AT, 2));
}

// ---- loading ---------------------------------------------------------------

// The decoder for the file's format when its image fits; null for any other file.
static Decoder CheckedDecoder(FILE* file, off_t fileSize) {
    unsigned char head[HEAD_SIZE] = {};
    if (fread(head, 1, HEAD_SIZE, file) == 0) return nullptr;
    if (memcmp(head, "\x89PNG\r\n\x1a\n", PNG_SIGNATURE_SIZE) == 0)
        return PngFits(head, file, fileSize) ? IMG_LoadPNG_RW : nullptr;
    if (memcmp(head, "\xFF\xD8", 2) == 0) return JpegFits(file) ? IMG_LoadJPG_RW : nullptr;
    if (memcmp(head, "GIF87a", 6) == 0 || memcmp(head, "GIF89a", 6) == 0)
        return GifFits(head, file) ? IMG_LoadGIF_RW : nullptr;
    if (memcmp(head, "BM", 2) == 0) return BmpFits(head) ? IMG_LoadBMP_RW : nullptr;
    return TgaFits(head) ? IMG_LoadTGA_RW : nullptr;
}

// Straight into the caller's array: the decoded surface is the only other copy.
static bool CopyAsArgb(SDL_Surface* loaded, ImagePixels& out) {
    if (!FitsImage(loaded->w, loaded->h)) return false;
    out.argb.assign((size_t)loaded->w * loaded->h, 0);
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(out.argb.data(), loaded->w, loaded->h, 32, loaded->w * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
    SDL_SetColorKey(loaded, SDL_FALSE, 0);
    bool ok = argb && SDL_BlitSurface(loaded, nullptr, argb, nullptr) == 0;
    SDL_FreeSurface(argb);
    if (!ok) {
        out.argb = {};
        return false;
    }
    out.width = loaded->w;
    out.height = loaded->h;
    return true;
}

bool ImageFileLoad(const char* path, ImagePixels& out) {
    // opened once, so the file checked is the file decoded, and a FIFO is never waited on
    FILE* file = path ? SysOpenFileForReading(path) : nullptr;
    if (!file) return false;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || info.st_size > MAX_IMAGE_FILE_BYTES) {
        fclose(file);
        return false;
    }
    bool ok = false;
    Decoder decoder = CheckedDecoder(file, info.st_size);
    SDL_RWops* source = decoder && fseeko(file, 0, SEEK_SET) == 0 ? SDL_RWFromFP(file, SDL_FALSE) : nullptr;
    if (source) {
        SDL_Surface* loaded = decoder(source);
        SDL_RWclose(source);
        if (loaded) {
            ok = CopyAsArgb(loaded, out);
            SDL_FreeSurface(loaded);
        }
    }
    fclose(file);
    return ok;
}

bool ImageFileSavePng(const char* path, const uint32_t* xrgb, int width, int height) {
    if (!path || !xrgb || !FitsImage(width, height)) return false;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom((void*)xrgb, width, height, 32, width * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!source) return false;
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(source);
    if (!opaque) return false;
    bool ok = IMG_SavePNG(opaque, path) == 0;
    SDL_FreeSurface(opaque);
    return ok;
}
