// Image files through SDL2_image, as plain ARGB pixel arrays.
#include "image_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>

#include "bounded_run.h"
#include "platform.h"

enum { MAX_IMAGE_FILE_BYTES = 64 * 1024 * 1024, MAX_IMAGE_SIDE = 4096 };

// A JPEG's decoding time grows with its scans: with the blocks each scan covers
// and with the coded bytes it holds, a block costing about as much as two bytes,
// and a byte of arithmetic coding as much as sixteen of Huffman coding.
// Real textures stay far below these bounds, which keep any file near a second.
enum {
    MAX_JPEG_SCANS = 100,
    JPEG_BLOCK_SIDE = 8,
    JPEG_BLOCK_WORK = 2,
    JPEG_ARITHMETIC_BYTE_WORK = 16,
    MAX_JPEG_SCAN_WORK = 40 * 1024 * 1024,
};

// The decoding time of a GIF's first image grows with its codes, and a clear
// code, which resets the decoder's table, costs as much as two dozen others.
enum { GIF_CLEAR_WORK = 24, MAX_GIF_WORK = 40 * 1024 * 1024 };

// The first bytes of a file: enough for every accepted format's size fields.
enum { HEAD_SIZE = 34 };

typedef SDL_Surface* (*Decoder)(SDL_RWops* source);

// What the checks found out about a file that may be decoded.
struct CheckedImage {
    Decoder decoder = nullptr;
    int width = 0, height = 0; // of the image the decoder returns
    uint64_t pngImageData = 0; // the bytes a PNG's image data inflates to (none for a colour type libpng refuses)
    bool cmyk = false;         // a JPEG of four components
};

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
// negative height means rows top first. Uncompressed rows, each padded to four
// bytes, must all be in the file, the last one's padding aside (compressed rows
// end where their codes say).
static bool BmpFits(const unsigned char* head, off_t fileSize, CheckedImage& image) {
    enum {
        PIXELS_AT = 10, INFO_SIZE_AT = 14, WIDTH_AT = 18, CORE_HEIGHT_AT = 20, HEIGHT_AT = 22, CORE_DEPTH_AT = 24,
        DEPTH_AT = 28, COMPRESSION_AT = 30, CORE_INFO_SIZE = 12,
        UNCOMPRESSED = 0, BIT_FIELDS = 3, ALPHA_BIT_FIELDS = 6,
    };
    bool core = LittleEndian(head + INFO_SIZE_AT, 4) == CORE_INFO_SIZE;
    int64_t width, height, depth;
    uint32_t compression = UNCOMPRESSED;
    if (core) {
        width = LittleEndian(head + WIDTH_AT, 2);
        height = LittleEndian(head + CORE_HEIGHT_AT, 2);
        depth = LittleEndian(head + CORE_DEPTH_AT, 2);
    } else {
        width = (int32_t)LittleEndian(head + WIDTH_AT, 4);
        height = (int32_t)LittleEndian(head + HEIGHT_AT, 4);
        if (height < 0) height = -height;
        depth = LittleEndian(head + DEPTH_AT, 2);
        compression = LittleEndian(head + COMPRESSION_AT, 4);
    }
    if (!FitsImage(width, height)) return false;
    if (compression == UNCOMPRESSED || compression == BIT_FIELDS || compression == ALPHA_BIT_FIELDS) {
        int64_t rowBits = width * depth, paddedRowBytes = (rowBits + 31) / 32 * 4;
        int64_t pixelBytes = paddedRowBytes * (height - 1) + (rowBits + 7) / 8;
        if ((int64_t)LittleEndian(head + PIXELS_AT, 4) + pixelBytes > fileSize) return false;
    }
    image.width = (int)width;
    image.height = (int)height;
    return true;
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

// The bytes the rows of a pass inflate to: each row its filter byte and its pixels.
static uint64_t PngPassBytes(uint64_t width, uint64_t height, uint64_t bitsPerPixel) {
    return width == 0 || height == 0 ? 0 : height * (1 + (width * bitsPerPixel + 7) / 8);
}

// What the image data inflates to: the rows, or the rows of the seven passes
// of an interlaced image. Nothing for a colour type libpng refuses anyway.
static uint64_t PngImageData(uint64_t width, uint64_t height, int bitDepth, int colourType, bool interlaced) {
    static const int ChannelsOfType[] = {1, 0, 3, 1, 2, 0, 4};
    if (colourType < 0 || colourType > 6) return 0;
    uint64_t bitsPerPixel = (uint64_t)ChannelsOfType[colourType] * bitDepth;
    if (!interlaced) return PngPassBytes(width, height, bitsPerPixel);
    struct Pass { int left, top, across, down; };
    static const Pass Passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t bytes = 0;
    for (const Pass& pass : Passes)
        bytes += PngPassBytes(width > (uint64_t)pass.left ? (width - pass.left + pass.across - 1) / pass.across : 0,
                              height > (uint64_t)pass.top ? (height - pass.top + pass.down - 1) / pass.down : 0,
                              bitsPerPixel);
    return bytes;
}

// The size is in the IHDR chunk, which comes first.
static bool PngFits(const unsigned char* head, FILE* file, off_t fileSize, CheckedImage& image) {
    enum { IHDR_TYPE_AT = 12, WIDTH_AT = 16, HEIGHT_AT = 20, BIT_DEPTH_AT = 24, COLOUR_TYPE_AT = 25, INTERLACE_AT = 28 };
    uint32_t width = BigEndian(head + WIDTH_AT, 4), height = BigEndian(head + HEIGHT_AT, 4);
    if (memcmp(head + IHDR_TYPE_AT, "IHDR", CHUNK_TYPE_SIZE) != 0 || !FitsImage(width, height) ||
        !PngChunksFit(file, fileSize))
        return false;
    image.width = (int)width;
    image.height = (int)height;
    image.pngImageData = PngImageData(width, height, head[BIT_DEPTH_AT], head[COLOUR_TYPE_AT], head[INTERLACE_AT] != 0);
    return true;
}

// libpng inflates every compressed text chunk, up to megabytes each, and keeps
// a thousand of them; and when the rows are done it inflates whatever image
// data is left, to its end. So the decoder reads a PNG through this stream,
// which leaves out the text chunks (a texture has no use for them) and ends
// the decode once the image data inflates to more than the rows take, with a
// margin for a writer's slack. SDL2_image 2.6 lets libpng go on after a short
// read, on whatever its buffer held, so in a bounded child the stream ends the
// child there and then; in the caller's process it only stops handing on
// bytes and the load fails.
enum { PNG_IMAGE_DATA_SLACK = 1024 * 1024, PNG_INFLATE_CHUNK = 32 * 1024, ZLIB_HEADER_SIZE = 2, RAW_DEFLATE = -15 };

struct PngStream {
    FILE* file;
    uint64_t imageDataLimit;
    Sint64 handedOn = 0;
    unsigned char header[CHUNK_HEADER_SIZE];
    int headerLeft = 0;     // of the chunk header not yet handed on
    uint32_t dataLeft = 0;  // of the chunk's data
    int crcLeft = 0;
    bool imageData = false; // the chunk is IDAT
    bool overrun = false;
    bool inChild;
    bool inflaterReady = false;
    int zlibHeaderLeft = ZLIB_HEADER_SIZE; // the inflater counts raw deflate data, without checksums
    z_stream inflater = {};
    uint64_t inflated = 0;
    unsigned char scratch[PNG_INFLATE_CHUNK];
};

static bool IsTextChunk(const unsigned char* type) {
    return memcmp(type, "tEXt", CHUNK_TYPE_SIZE) == 0 || memcmp(type, "zTXt", CHUNK_TYPE_SIZE) == 0 ||
           memcmp(type, "iTXt", CHUNK_TYPE_SIZE) == 0;
}

// Inflates image data only to count it; false once it has run past the limit.
static bool CountImageData(PngStream& stream, unsigned char* bytes, size_t count) {
    size_t header = std::min<size_t>(count, stream.zlibHeaderLeft);
    stream.zlibHeaderLeft -= (int)header;
    bytes += header;
    count -= header;
    stream.inflater.next_in = bytes;
    stream.inflater.avail_in = (uInt)count;
    do {
        stream.inflater.next_out = stream.scratch;
        stream.inflater.avail_out = sizeof stream.scratch;
        int result = inflate(&stream.inflater, Z_NO_FLUSH);
        stream.inflated += sizeof stream.scratch - stream.inflater.avail_out;
        if (stream.inflated > stream.imageDataLimit) return false;
        if (result != Z_OK) break; // the end, or data libpng will refuse itself
    } while (stream.inflater.avail_in > 0 || stream.inflater.avail_out == 0);
    return true;
}

// The next chunk's header, past any text chunks; false at the end of the file.
static bool NextKeptChunk(PngStream& stream) {
    for (;;) {
        if (fread(stream.header, 1, CHUNK_HEADER_SIZE, stream.file) != CHUNK_HEADER_SIZE) return false;
        uint32_t length = BigEndian(stream.header, 4);
        const unsigned char* type = stream.header + CHUNK_HEADER_SIZE - CHUNK_TYPE_SIZE;
        if (!IsTextChunk(type)) {
            stream.headerLeft = CHUNK_HEADER_SIZE;
            stream.dataLeft = length;
            stream.crcLeft = CHUNK_CRC_SIZE;
            stream.imageData = memcmp(type, "IDAT", CHUNK_TYPE_SIZE) == 0;
            return true;
        }
        if (!SkipBytes(stream.file, (off_t)length + CHUNK_CRC_SIZE)) return false;
    }
}

static size_t PngStreamRead(SDL_RWops* source, void* into, size_t size, size_t count) {
    PngStream& stream = *(PngStream*)source->hidden.unknown.data1;
    unsigned char* to = (unsigned char*)into;
    size_t wanted = size * count, got = 0;
    while (got < wanted && !stream.overrun) {
        size_t part;
        if (stream.handedOn < PNG_SIGNATURE_SIZE) {
            part = fread(to + got, 1, std::min<size_t>(wanted - got, PNG_SIGNATURE_SIZE - stream.handedOn), stream.file);
        } else if (stream.headerLeft > 0) {
            part = std::min<size_t>(wanted - got, stream.headerLeft);
            memcpy(to + got, stream.header + CHUNK_HEADER_SIZE - stream.headerLeft, part);
            stream.headerLeft -= (int)part;
        } else if (stream.dataLeft > 0) {
            part = fread(to + got, 1, std::min<size_t>(wanted - got, stream.dataLeft), stream.file);
            stream.dataLeft -= (uint32_t)part;
            if (stream.imageData && !CountImageData(stream, to + got, part)) {
                if (stream.inChild) BoundedRunGiveUp();
                stream.overrun = true;
            }
        } else if (stream.crcLeft > 0) {
            part = fread(to + got, 1, std::min<size_t>(wanted - got, stream.crcLeft), stream.file);
            stream.crcLeft -= (int)part;
        } else {
            if (!NextKeptChunk(stream)) break;
            continue;
        }
        if (part == 0) break;
        got += part;
        stream.handedOn += part;
    }
    return stream.overrun ? 0 : got / size;
}

// libpng asks only where it is.
static Sint64 PngStreamSeek(SDL_RWops* source, Sint64 offset, int whence) {
    const PngStream& stream = *(const PngStream*)source->hidden.unknown.data1;
    return offset == 0 && whence == RW_SEEK_CUR ? stream.handedOn : -1;
}

static Sint64 PngStreamSize(SDL_RWops*) { return -1; }

static size_t PngStreamWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

static int PngStreamClose(SDL_RWops* source) {
    PngStream* stream = (PngStream*)source->hidden.unknown.data1;
    if (stream->inflaterReady) inflateEnd(&stream->inflater);
    delete stream;
    SDL_FreeRW(source);
    return 0;
}

static bool PngStreamOverran(SDL_RWops* source) { return ((const PngStream*)source->hidden.unknown.data1)->overrun; }

// The file from its start, as the stream above.
static SDL_RWops* PngStreamOpen(FILE* file, uint64_t imageData, bool inChild) {
    SDL_RWops* source = SDL_AllocRW();
    if (!source) return nullptr;
    PngStream* stream = new PngStream;
    stream->file = file;
    stream->inChild = inChild;
    stream->imageDataLimit = imageData + PNG_IMAGE_DATA_SLACK;
    stream->inflaterReady = inflateInit2(&stream->inflater, RAW_DEFLATE) == Z_OK;
    source->hidden.unknown.data1 = stream;
    source->read = PngStreamRead;
    source->seek = PngStreamSeek;
    source->size = PngStreamSize;
    source->write = PngStreamWrite;
    source->close = PngStreamClose;
    if (!stream->inflaterReady) {
        PngStreamClose(source);
        return nullptr;
    }
    return source;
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
static bool JpegFits(FILE* file, CheckedImage& image) {
    enum {
        LENGTH_SIZE = 2, MARKER_SIZE = 2,
        FRAME_HEAD_SIZE = 6, FRAME_HEIGHT_AT = 1, FRAME_WIDTH_AT = 3, FRAME_COMPONENTS_AT = 5,
        ARITHMETIC_FRAME_BIT = 0x08, CMYK_COMPONENTS = 4,
    };
    if (fseeko(file, 2, SEEK_SET) != 0) return false;
    int64_t width = 0, height = 0, scans = 0, work = 0, codedByteWork = 1;
    off_t codedFrom = -1; // where the last scan's coded bytes began
    for (;;) {
        int marker = NextJpegMarker(file);
        if (codedFrom >= 0) {
            work += codedByteWork * (ftello(file) - codedFrom - (marker == EOF ? 0 : MARKER_SIZE));
            if (work > MAX_JPEG_SCAN_WORK) return false;
            codedFrom = -1;
        }
        if (marker == EOF || marker == JPEG_END_OF_IMAGE) {
            image.width = (int)width;
            image.height = (int)height;
            return width != 0;
        }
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
            image.cmyk = field[FRAME_COMPONENTS_AT] == CMYK_COMPONENTS;
            if (marker & ARITHMETIC_FRAME_BIT) codedByteWork = JPEG_ARITHMETIC_BYTE_WORK;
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
// only a colour, then never a code past the next free one. And the codes,
// clear codes weighing more, stay within the work bound.
static bool GifCodesValid(FILE* file) {
    enum { MIN_START_BITS = 2, MAX_START_BITS = 8, MAX_CODE_BITS = 12, TABLE_SIZE = 1 << MAX_CODE_BITS };
    int startBits = getc_unlocked(file);
    if (startBits < MIN_START_BITS || startBits > MAX_START_BITS) return false;
    const int clear = 1 << startBits, end = clear + 1;
    int next = clear + 2, codeBits = startBits + 1;
    bool afterClear = true;
    uint32_t bits = 0;
    int bitCount = 0;
    int64_t work = 0;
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
                work += code == clear ? GIF_CLEAR_WORK : 1;
                if (work > MAX_GIF_WORK) return false;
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
static bool GifFits(const unsigned char* head, FILE* file, CheckedImage& image) {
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
            if (fread(descriptor, 1, IMAGE_DESCRIPTOR_SIZE, file) != IMAGE_DESCRIPTOR_SIZE) return false;
            image.width = (int)LittleEndian(descriptor + IMAGE_WIDTH_AT, 2);
            image.height = (int)LittleEndian(descriptor + IMAGE_HEIGHT_AT, 2);
            return FitsImage(image.width, image.height) &&
                   SkipBytes(file, GifColourTableSize(descriptor[IMAGE_FLAGS_AT])) && GifCodesValid(file);
        }
        if (introducer != EXTENSION || getc_unlocked(file) == EOF) return false;
        for (int length; (length = getc_unlocked(file)) != 0;)
            if (length == EOF || !SkipBytes(file, length)) return false;
    }
}

// ---- TGA -------------------------------------------------------------------

// A TGA has no magic bytes; it is known by a header whose every field makes
// sense. Its pixels, plain or run-length coded, must all be in the file.
static bool TgaFits(const unsigned char* head, FILE* file, off_t fileSize, CheckedImage& image) {
    enum {
        ID_LENGTH_AT = 0, COLOUR_MAP_TYPE_AT = 1, IMAGE_TYPE_AT = 2, MAP_LENGTH_AT = 5, MAP_ENTRY_BITS_AT = 7,
        WIDTH_AT = 12, HEIGHT_AT = 14, DEPTH_AT = 16, HEADER_SIZE = 18,
        RLE_TYPE_BIT = 8, MAPPED = 1, TRUE_COLOUR = 2, GREY = 3, RUN_BIT = 0x80, COUNT_BITS = 0x7F,
    };
    int type = head[IMAGE_TYPE_AT] & ~RLE_TYPE_BIT, mapType = head[COLOUR_MAP_TYPE_AT], depth = head[DEPTH_AT];
    if (type != MAPPED && type != TRUE_COLOUR && type != GREY) return false;
    if (mapType > 1 || (type == MAPPED && mapType != 1)) return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    int64_t width = LittleEndian(head + WIDTH_AT, 2), height = LittleEndian(head + HEIGHT_AT, 2);
    if (!FitsImage(width, height)) return false;
    image.width = (int)width;
    image.height = (int)height;
    int64_t mapBytes = mapType ? LittleEndian(head + MAP_LENGTH_AT, 2) * ((head[MAP_ENTRY_BITS_AT] + 7) / 8) : 0;
    int64_t pixelsAt = HEADER_SIZE + head[ID_LENGTH_AT] + mapBytes, pixelBytes = (depth + 7) / 8;
    int64_t pixels = width * height;
    if (!(head[IMAGE_TYPE_AT] & RLE_TYPE_BIT)) return pixelsAt + pixels * pixelBytes <= fileSize;
    // each packet: a count, then one pixel repeated or that many pixels
    if (fseeko(file, pixelsAt, SEEK_SET) != 0) return false;
    for (int64_t covered = 0; covered < pixels;) {
        int packet = getc_unlocked(file);
        if (packet == EOF) return false;
        int count = (packet & COUNT_BITS) + 1;
        if (!SkipBytes(file, (packet & RUN_BIT ? 1 : count) * pixelBytes)) return false;
        covered += count;
    }
    return true;
}

// ---- loading ---------------------------------------------------------------

// The file's format and its image, when the image fits; no decoder for any other file.
static CheckedImage CheckImage(FILE* file, off_t fileSize) {
    CheckedImage image;
    unsigned char head[HEAD_SIZE] = {};
    if (fread(head, 1, HEAD_SIZE, file) == 0) return image;
    bool fits;
    Decoder decoder;
    if (memcmp(head, "\x89PNG\r\n\x1a\n", PNG_SIGNATURE_SIZE) == 0) {
        fits = PngFits(head, file, fileSize, image);
        decoder = IMG_LoadPNG_RW;
    } else if (memcmp(head, "\xFF\xD8", 2) == 0) {
        fits = JpegFits(file, image);
        decoder = IMG_LoadJPG_RW;
    } else if (memcmp(head, "GIF87a", 6) == 0 || memcmp(head, "GIF89a", 6) == 0) {
        fits = GifFits(head, file, image);
        decoder = IMG_LoadGIF_RW;
    } else if (memcmp(head, "BM", 2) == 0) {
        fits = BmpFits(head, fileSize, image);
        decoder = IMG_LoadBMP_RW;
    } else {
        fits = TgaFits(head, file, fileSize, image);
        decoder = IMG_LoadTGA_RW;
    }
    if (fits) image.decoder = decoder;
    return image;
}

// libjpeg hands a four-component JPEG on as its inks, inverted as Adobe's
// programs write them (and as ImageMagick reads every such file): each ink
// byte is what is left of the paper's light, so the light a colour keeps is
// that of its ink times that of the black.
static void CmykAsArgb(const SDL_Surface* loaded, uint32_t* argb) {
    enum { CYAN, MAGENTA, YELLOW, BLACK, FULL = 255 };
    for (int y = 0; y < loaded->h; y++) {
        const unsigned char* ink = (const unsigned char*)loaded->pixels + (size_t)y * loaded->pitch;
        for (int x = 0; x < loaded->w; x++, ink += 4) {
            uint32_t black = ink[BLACK];
            uint32_t red = (ink[CYAN] * black + FULL / 2) / FULL, green = (ink[MAGENTA] * black + FULL / 2) / FULL,
                     blue = (ink[YELLOW] * black + FULL / 2) / FULL;
            *argb++ = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
}

// The decoded surface as ARGB pixels, rows top first, into room for capacity pixels.
static bool CopyAsArgb(SDL_Surface* loaded, bool cmyk, uint32_t* argb, size_t capacity) {
    if (!FitsImage(loaded->w, loaded->h) || (size_t)loaded->w * loaded->h > capacity) return false;
    if (cmyk) {
        if (loaded->format->BytesPerPixel != 4) return false;
        CmykAsArgb(loaded, argb);
        return true;
    }
    SDL_Surface* into = SDL_CreateRGBSurfaceWithFormatFrom(argb, loaded->w, loaded->h, 32, loaded->w * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
    SDL_SetColorKey(loaded, SDL_FALSE, 0);
    bool ok = into && SDL_BlitSurface(loaded, nullptr, into, nullptr) == 0;
    SDL_FreeSurface(into);
    return ok;
}

// A decode's result: the image's size, then room for its pixels.
enum { RESULT_WIDTH, RESULT_HEIGHT, RESULT_PIXELS };

struct Decode {
    FILE* file;
    CheckedImage image;
    bool inChild;
    size_t Capacity() const { return (size_t)image.width * image.height; }
};

// Decodes the checked file into result, from the file's start.
static bool DecodeInto(void* result, void* context) {
    const Decode& decode = *(const Decode*)context;
    uint32_t* words = (uint32_t*)result;
    if (fseeko(decode.file, 0, SEEK_SET) != 0) return false;
    bool png = decode.image.decoder == IMG_LoadPNG_RW;
    SDL_RWops* source = png ? PngStreamOpen(decode.file, decode.image.pngImageData, decode.inChild)
                            : SDL_RWFromFP(decode.file, SDL_FALSE);
    if (!source) return false;
    SDL_Surface* loaded = decode.image.decoder(source);
    bool overran = png && PngStreamOverran(source);
    SDL_RWclose(source);
    if (!loaded) return false;
    bool ok = !overran && CopyAsArgb(loaded, decode.image.cmyk, words + RESULT_PIXELS, decode.Capacity());
    words[RESULT_WIDTH] = loaded->w;
    words[RESULT_HEIGHT] = loaded->h;
    SDL_FreeSurface(loaded);
    return ok;
}

// The pixels of a decode's result, when its size is one the checks allowed.
static bool TakeResult(const uint32_t* words, const Decode& decode, ImagePixels& out) {
    size_t width = words[RESULT_WIDTH], height = words[RESULT_HEIGHT];
    if (!FitsImage(width, height) || width * height > decode.Capacity()) return false;
    out.width = (int)width;
    out.height = (int)height;
    out.argb.assign(words + RESULT_PIXELS, words + RESULT_PIXELS + width * height);
    return true;
}

static bool DecodeInProcess = false;

void ImageFileDecodeInProcess(bool inProcess) { DecodeInProcess = inProcess; }

bool ImageFileLoad(const char* path, ImagePixels& out) {
    // opened once, so the file checked is the file decoded, and a FIFO is never waited on
    FILE* file = path ? SysOpenFileForReading(path) : nullptr;
    if (!file) return false;
    struct stat info;
    Decode decode = {file, {}, !DecodeInProcess};
    if (fstat(fileno(file), &info) == 0 && info.st_size <= MAX_IMAGE_FILE_BYTES)
        decode.image = CheckImage(file, info.st_size);
    bool ok = false;
    if (decode.image.decoder) {
        size_t words = RESULT_PIXELS + decode.Capacity();
        if (DecodeInProcess) {
            std::vector<uint32_t> result(words);
            ok = DecodeInto(result.data(), &decode) && TakeResult(result.data(), decode, out);
        } else if (void* result = BoundedRun(words * sizeof(uint32_t), DecodeInto, &decode)) {
            ok = TakeResult((const uint32_t*)result, decode, out);
            BoundedRunFree(result, words * sizeof(uint32_t));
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
