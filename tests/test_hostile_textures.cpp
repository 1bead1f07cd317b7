// Hostile texture files: each is loaded, or refused with the usual failure, and
// the editor goes on to its menu, the whole run within a decode's bound of
// processor time and more; memory stays bounded over repeated LOADs of a
// large texture; and what a new load and a re-cut free, in-process.
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bounded_run.h"
#include "case_table.h"
#include "editor.h"
#include "image_file.h"
#include "in_process.h"
#include "leftovers.h"
#include "platform.h"
#include "renderer.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

enum {
    LARGEST_SIDE = 4096,
    SMALL_SIDE = 64,
    COLOUR_TOLERANCE = 8,
    MANY_SCANS = 1000,
    SCAN_LIMIT = 100,
    MEMORY_LOADS = 20,
    // a refusal before decoding never touches the pixels an image of its size would take
    REFUSED_PEAK_KB = 40 * 1024,
    ONE_LOAD_PEAK_KB = 150 * 1024,
    LOADS_GROWTH_KB = 150 * 1024,
    // the run's start-up, drawing and screenshots, besides its one load
    RUN_CPU_SECONDS = BOUNDED_CPU_SECONDS + 1,
};

static const uint32_t BLACK = 0x000000, TEXTURE_COLOUR = 0x4080C0, GREY_COLOUR = 0x808080;
static const char TextureColourName[] = "#4080C0";
static const unsigned char Grey = 0x80;

// ---- fixtures ---------------------------------------------------------------

static std::string Scratch(const std::string& name) {
    static const std::string dir = MakeTestDir("hostile-fixtures");
    return dir + "/" + name;
}

// An image written by ImageMagick, its bytes.
static std::string Converted(const std::string& arguments, const std::string& name) {
    std::string path = Scratch(name);
    std::string command = "convert " + arguments + " " + path;
    EXPECT_EQ(system(command.c_str()), 0);
    return ReadFile(path);
}

static std::string Flat(const std::string& format, int width, int height, const std::string& more = "") {
    return Converted("-size " + std::to_string(width) + "x" + std::to_string(height) + " xc:" + TextureColourName +
                         " " + more,
                     "flat." + format);
}

static void PutBigEndian(std::string& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((char)(value >> shift));
}

static void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    png += body;
    PutBigEndian(png, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

// A PNG of one colour, grey (one byte a pixel) or grey as RGBA (four): megapixels in a few kilobytes.
static std::string FlatPng(uint32_t width, uint32_t height, int bytesPerPixel) {
    enum { GREY_TYPE = 0, RGBA_TYPE = 6, BIT_DEPTH = 8, BEST = 9 };
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += {(char)BIT_DEPTH, (char)(bytesPerPixel == 1 ? GREY_TYPE : RGBA_TYPE), 0, 0, 0};
    std::string pixel = bytesPerPixel == 1 ? std::string(1, (char)Grey) : std::string{(char)Grey, (char)Grey, (char)Grey, '\xFF'};
    std::string row(1, '\0'); // no filter
    for (uint32_t x = 0; x < width; x++) row += pixel;
    std::string rows;
    rows.reserve(row.size() * height);
    for (uint32_t y = 0; y < height; y++) rows += row;
    uLongf packedSize = compressBound(rows.size());
    std::string packed(packedSize, '\0');
    EXPECT_EQ(compress2((Bytef*)packed.data(), &packedSize, (const Bytef*)rows.data(), rows.size(), BEST), Z_OK);
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

// A progressive JPEG whose last scan is repeated until it has the given number of scans.
static std::string ProgressiveJpeg(int side, int scans) {
    std::string jpeg = Converted("-size " + std::to_string(side) + "x" + std::to_string(side) +
                                     " xc:gray50 -colorspace Gray -interlace JPEG",
                                 "progressive.jpg");
    static const std::string StartOfScan = "\xFF\xDA", EndOfImage = "\xFF\xD9";
    int had = 0;
    for (size_t at = jpeg.find(StartOfScan); at != std::string::npos; at = jpeg.find(StartOfScan, at + 1)) had++;
    size_t last = jpeg.rfind(StartOfScan), end = jpeg.rfind(EndOfImage);
    EXPECT_TRUE(had > 0 && had <= scans && last < end);
    std::string lastScan = jpeg.substr(last, end - last), repeated;
    for (int scan = had; scan < scans; scan++) repeated += lastScan;
    return jpeg.insert(end, repeated);
}

// A JPEG whose frame claims the size; its scan is the small image's.
static std::string JpegDeclaring(int width, int height) {
    std::string jpeg = Flat("jpg", SMALL_SIDE, SMALL_SIDE);
    size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    if (frame == std::string::npos) return jpeg;
    std::string size;
    PutBigEndian(size, (uint32_t)height << 16 | (uint32_t)width);
    return jpeg.replace(frame + 5, 4, size);
}

static std::string LittleEndian16(int value) { return {(char)(value & 255), (char)(value >> 8)}; }

// A GIF whose screen and image claim the size, with one code of image data.
static std::string GifDeclaring(int width, int height) {
    std::string size = LittleEndian16(width) + LittleEndian16(height);
    std::string gif = "GIF89a" + size + std::string("\x80\x00\x00", 3) + std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += "," + std::string(4, '\0') + size + std::string(1, '\0');
    gif += std::string("\x02\x02\x44\x01\x00;", 6);
    return gif;
}

// A 4096 square black GIF with two bytes of its codes changed, so that a code
// runs past the table built so far: SDL2_image's decoder overran its buffers
// on it and crashed.
static std::string GifOfBrokenCodes(void) {
    enum { BROKEN_AT = 2987 };
    std::string gif = Converted("-size 4096x4096 xc:black", "black.gif");
    EXPECT_GT(gif.size(), BROKEN_AT + 2);
    if (gif.size() > BROKEN_AT + 2) gif.replace(BROKEN_AT, 2, "\xFF\xD8");
    return gif;
}

// An uncompressed 24-bit TGA header claiming the size, and a few pixels.
static std::string TgaDeclaring(int width, int height) {
    std::string tga = std::string("\x00\x00\x02", 3) + std::string(9, '\0') + LittleEndian16(width) +
                      LittleEndian16(height) + std::string("\x18\x00", 2);
    return tga + std::string(SMALL_SIDE, '\x40');
}

static std::string BmpDeclaring(int width, int height) {
    std::string path = Scratch("small.bmp");
    WriteBmp24(path, 4, 4, std::vector<uint32_t>(16, TEXTURE_COLOUR));
    std::string bmp = ReadFile(path);
    std::string size = LittleEndian16(width) + std::string(2, '\0') + LittleEndian16(height) + std::string(2, '\0');
    return bmp.replace(18, 8, size);
}

static std::string Compressed(const std::string& bytes) {
    uLongf packedSize = compressBound(bytes.size());
    std::string packed(packedSize, '\0');
    EXPECT_EQ(compress2((Bytef*)packed.data(), &packedSize, (const Bytef*)bytes.data(), bytes.size(), 9), Z_OK);
    packed.resize(packedSize);
    return packed;
}

// A small PNG with a hundred compressed text chunks after its header, each
// inflating to just under 8,000,000 bytes (libpng's bound for one chunk).
static std::string PngWithTextChunks(const char* type) {
    enum { CHUNKS = 100, TEXT_BYTES = 8000000 - 1000, AFTER_HEADER = 8 + 12 + 13 };
    static const std::string Text = Compressed(std::string(TEXT_BYTES, 'a'));
    // keyword, then (for iTXt) its compression flag, then the method, then (for iTXt) no language or translation
    std::string data = strcmp(type, "zTXt") == 0 ? std::string("k\0\0", 3) : std::string("k\0\1\0\0\0", 6);
    std::string chunks;
    for (int chunk = 0; chunk < CHUNKS; chunk++) PutChunk(chunks, type, data + Text);
    return FlatPng(SMALL_SIDE, SMALL_SIDE, 4).insert(AFTER_HEADER, chunks);
}

// A small grey PNG whose one stream of image data runs on with 4 GiB of zeros
// after the rows, in blocks that each start afresh and so can be repeated.
static std::string PngWithImageDataPastTheImage(void) {
    enum { ZEROS_BLOCK = 16 * 1024 * 1024, BLOCKS = 256, GREY_TYPE = 0, BIT_DEPTH = 8 };
    std::string rows((1 + SMALL_SIDE) * SMALL_SIDE, (char)Grey);
    for (int y = 0; y < SMALL_SIDE; y++) rows[y * (1 + SMALL_SIDE)] = 0; // no filter
    std::string zeros(ZEROS_BLOCK, '\0');
    z_stream packer = {};
    EXPECT_EQ(deflateInit(&packer, 9), Z_OK);
    auto pack = [&](const std::string& bytes, int flush) {
        std::string out(compressBound(bytes.size()) + 64, '\0');
        packer.next_in = (Bytef*)bytes.data();
        packer.avail_in = (uInt)bytes.size();
        packer.next_out = (Bytef*)out.data();
        packer.avail_out = (uInt)out.size();
        deflate(&packer, flush);
        out.resize(out.size() - packer.avail_out);
        return out;
    };
    std::string data = pack(rows, Z_FULL_FLUSH), zeroBlock = pack(zeros, Z_FULL_FLUSH);
    for (int block = 0; block < BLOCKS; block++) data += zeroBlock;
    data += pack("", Z_FINISH);
    deflateEnd(&packer);
    std::string header;
    PutBigEndian(header, SMALL_SIDE);
    PutBigEndian(header, SMALL_SIDE);
    header += {(char)BIT_DEPTH, (char)GREY_TYPE, 0, 0, 0};
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", data);
    PutChunk(png, "IEND", "");
    return png;
}

// A 4096 square GIF coded as a clear code before every pixel's colour, every code valid.
static std::string GifOfClearCodes(void) {
    enum { CODE_SIZE = 8, CLEAR = 1 << CODE_SIZE, END = CLEAR + 1, CODE_BITS = CODE_SIZE + 1, BLOCK = 255 };
    std::string size = LittleEndian16(LARGEST_SIDE) + LittleEndian16(LARGEST_SIDE);
    std::string gif = "GIF89a" + size + std::string("\xF7\x00\x00", 3);
    for (int colour = 0; colour < 256; colour++) gif += std::string(3, (char)colour);
    gif += "," + std::string(4, '\0') + size + std::string(1, '\0') + std::string(1, (char)CODE_SIZE);
    std::string codes;
    uint32_t bits = 0;
    int bitCount = 0;
    auto put = [&](uint32_t code) {
        bits |= code << bitCount;
        for (bitCount += CODE_BITS; bitCount >= 8; bitCount -= 8, bits >>= 8) codes.push_back((char)bits);
    };
    for (int pixel = 0; pixel < LARGEST_SIDE * LARGEST_SIDE; pixel++) {
        put(CLEAR);
        put(pixel & 255);
    }
    put(END);
    if (bitCount > 0) codes.push_back((char)bits);
    for (size_t at = 0; at < codes.size(); at += BLOCK) {
        std::string block = codes.substr(at, BLOCK);
        gif += std::string(1, (char)block.size()) + block;
    }
    return gif + std::string("\0;", 2);
}

// A JPEG coded arithmetically by cjpeg, from a PPM of the given pixels.
static std::string ArithmeticJpeg(int side, uint32_t (*pixel)(int at)) {
    std::string ppm = "P6\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    for (int at = 0; at < side * side; at++) {
        uint32_t rgb = pixel(at);
        ppm += {(char)(rgb >> 16), (char)(rgb >> 8), (char)rgb};
    }
    WriteFile(Scratch("arithmetic.ppm"), ppm);
    std::string command = "cjpeg -quality 95 -sample 1x1 -arithmetic " + Scratch("arithmetic.ppm") + " > " +
                          Scratch("arithmetic.jpg");
    EXPECT_EQ(system(command.c_str()), 0);
    return ReadFile(Scratch("arithmetic.jpg"));
}

static uint32_t Noise(int at) {
    uint32_t x = (uint32_t)at * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    return x ^ x >> 13;
}

// A run-length coded 32-bit TGA header claiming the size, and one packet's count: 19 bytes.
static std::string RleTgaDeclaring(int width, int height) {
    return std::string("\x00\x00\x0A", 3) + std::string(9, '\0') + LittleEndian16(width) + LittleEndian16(height) +
           std::string("\x20\x08\x00", 3);
}

// One filled and stroked path of curves across a 4096 square.
static std::string Svg(int curves) {
    std::string path = "M0 0";
    for (int curve = 0; curve < curves; curve++) {
        int x = curve * 7 % LARGEST_SIDE, y = curve * 13 % LARGEST_SIDE;
        path += " C" + std::to_string(y) + " " + std::to_string(x) + " " + std::to_string(x) + " " +
                std::to_string(LARGEST_SIDE - y) + " " + std::to_string(LARGEST_SIDE - x) + " " + std::to_string(y);
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4096\" height=\"4096\" viewBox=\"0 0 4096 4096\">"
           "<path d=\"" + path + "Z\" fill=\"red\" stroke=\"blue\" stroke-width=\"9\"/></svg>\n";
}

// ---- scripts ----------------------------------------------------------------

// A key the editor gives no meaning answers a failure message.
static void AnyKey(Script& script) { TapKey(script, KEY_SPACE); }

static bool Near(uint32_t shown, uint32_t wanted) {
    for (int shift = 0; shift <= 16; shift += 8) {
        int difference = (int)(shown >> shift & 255) - (int)(wanted >> shift & 255);
        if (abs(difference) > COLOUR_TOLERANCE) return false;
    }
    return true;
}

static bool CleanRun(const ReplayResult& run) {
    return run.status == 0 && run.errorText.find("runtime error") == std::string::npos &&
           run.errorText.find("Sanitizer") == std::string::npos;
}

// ---- start-up with a hostile DEFAULT.bmp ----------------------------------------

struct HostileCase {
    const char* label;
    std::string (*bytes)(void); // made only in the case's own process
    bool loads;
    uint32_t colour; // of the sheet's top-left pixels, when it loads
};

using HostileTexture = testing::TestWithParam<HostileCase>;

// The texture at start-up: the failure shown and any key, or no failure; the menu;
// the sprites screen's sheet shows what was loaded.
TEST_P(HostileTexture, LoadsOrIsRefusedAndTheEditorReachesItsMenu) {
    const HostileCase& c = GetParam();
    std::string dir = DefinitionDir("hostile");
    WriteFile(dir + "/DEFAULT.bmp", c.bytes());
    Script script;
    script.At(0, "shot start.png");
    script.Wait(100);
    AnyKey(script);
    script.At(170, "shot menu.png");
    OpenMenuItem(script, MENU_SPRITES);
    script.At(100, "shot sheet.png");
    LeaveWithRightButton(script);
    Quit(script);
    ReplayResult run = RunReplay(dir, script.text);
    EXPECT_TRUE(CleanRun(run)) << run.errorText;
    EXPECT_LT(run.cpuSeconds, RUN_CPU_SECONDS);
    EXPECT_EQ(ShowsFailureBand(LoadedShot(dir, "start.png")), !c.loads);
    EXPECT_TRUE(ShowsMenuWithoutFailure(LoadedShot(dir, "menu.png")));
    if (c.loads) {
        EXPECT_TRUE(Near(LoadedShot(dir, "sheet.png").At(5, 5), c.colour));
    }
#ifndef __SANITIZE_ADDRESS__ // the sanitizer's own memory hides the figure
    if (!c.loads) {
        EXPECT_LT(run.peakKilobytes, REFUSED_PEAK_KB);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(EveryFile, HostileTexture, testing::Values(
    HostileCase{"an SVG of 6000 curves", [] { return Svg(6000); }, false, 0},
    HostileCase{"a 4096 square progressive JPEG of 1000 scans", [] { return ProgressiveJpeg(LARGEST_SIDE, MANY_SCANS); },
                false, 0},
    HostileCase{"a small progressive JPEG of 101 scans", [] { return ProgressiveJpeg(SMALL_SIDE, SCAN_LIMIT + 1); },
                false, 0},
    HostileCase{"a 4096 square progressive JPEG of 90 scans", [] { return ProgressiveJpeg(LARGEST_SIDE, 90); }, false,
                0},
    HostileCase{"a small progressive JPEG of 100 scans", [] { return ProgressiveJpeg(SMALL_SIDE, SCAN_LIMIT); }, true,
                GREY_COLOUR},
    HostileCase{"a 4096 square PNG", [] { return FlatPng(LARGEST_SIDE, LARGEST_SIDE, 4); }, true, GREY_COLOUR},
    HostileCase{"an 8192 square PNG", [] { return FlatPng(2 * LARGEST_SIDE, 2 * LARGEST_SIDE, 1); }, false, 0},
    HostileCase{"a PNG 4097 wide", [] { return FlatPng(LARGEST_SIDE + 1, 1, 1); }, false, 0},
    HostileCase{"a JPEG claiming 65535 square", [] { return JpegDeclaring(65535, 65535); }, false, 0},
    HostileCase{"a GIF claiming 65535 square", [] { return GifDeclaring(65535, 65535); }, false, 0},
    HostileCase{"a GIF whose codes run past its table", GifOfBrokenCodes, false, 0},
    HostileCase{"a 4096 square GIF", [] { return Converted("-size 4096x4096 xc:black", "black.gif"); }, true, BLACK},
    HostileCase{"a TGA claiming 65535 square", [] { return TgaDeclaring(65535, 65535); }, false, 0},
    HostileCase{"a BMP claiming 30000 square", [] { return BmpDeclaring(30000, 30000); }, false, 0},
    HostileCase{"a PPM", [] { return Flat("ppm", SMALL_SIDE, SMALL_SIDE); }, false, 0},
    HostileCase{"a BMP", [] { return Flat("bmp", SMALL_SIDE, SMALL_SIDE, "-type TrueColor"); }, true, TEXTURE_COLOUR},
    HostileCase{"a GIF", [] { return Flat("gif", SMALL_SIDE, SMALL_SIDE); }, true, TEXTURE_COLOUR},
    HostileCase{"a JPEG", [] { return Flat("jpg", SMALL_SIDE, SMALL_SIDE); }, true, TEXTURE_COLOUR},
    HostileCase{"a TGA, by its header alone", [] { return Flat("tga", SMALL_SIDE, SMALL_SIDE, "-compress RLE"); },
                true, TEXTURE_COLOUR},
    HostileCase{"a PNG of 100 zTXt chunks of 8 MB", [] { return PngWithTextChunks("zTXt"); }, true, GREY_COLOUR},
    HostileCase{"a PNG of 100 iTXt chunks of 8 MB", [] { return PngWithTextChunks("iTXt"); }, true, GREY_COLOUR},
    HostileCase{"a PNG whose image data runs on with 4 GiB of zeros", PngWithImageDataPastTheImage, false, 0},
    HostileCase{"a 4096 square GIF of clear codes", GifOfClearCodes, false, 0},
    HostileCase{"a 4096 square arithmetic-coded JPEG of noise", [] { return ArithmeticJpeg(LARGEST_SIDE, Noise); },
                false, 0},
    HostileCase{"a small arithmetic-coded JPEG", [] { return ArithmeticJpeg(SMALL_SIDE, [](int) { return TEXTURE_COLOUR; }); },
                true, TEXTURE_COLOUR},
    HostileCase{"a CMYK JPEG", [] { return Flat("jpg", SMALL_SIDE, SMALL_SIDE, "-colorspace CMYK"); }, true,
                TEXTURE_COLOUR},
    HostileCase{"a 19-byte RLE TGA claiming 4096 square", [] { return RleTgaDeclaring(LARGEST_SIDE, LARGEST_SIDE); },
                false, 0},
    HostileCase{"a TGA cut short", [] { return TgaDeclaring(LARGEST_SIDE, LARGEST_SIDE); }, false, 0},
    HostileCase{"a BMP cut short", [] { return BmpDeclaring(LARGEST_SIDE, LARGEST_SIDE); }, false, 0}));

// ---- what a load leaves behind ---------------------------------------------------

// A PNG whose image data is cut short: its decoder fails.
static std::string PngOfBrokenData(void) {
    std::string png = FlatPng(SMALL_SIDE, SMALL_SIDE, 4);
    size_t data = png.find("IDAT") + 4;
    png[data + 2] ^= 0x55; // inside the first deflate block's header
    return png;
}

struct LoadCase {
    const char* label;
    std::string (*bytes)(void);
    bool loads;
};

// Each way a load ends, in this process: loaded, refused by the checks, given
// up by the decoding child, failed in the decoder; no child, no shared memory
// and no open file stays.
TEST(HostileTextures, NoLoadLeavesAChildSharedMemoryOrAFile) {
    const LoadCase cases[] = {
        {"a PNG", [] { return FlatPng(SMALL_SIDE, SMALL_SIDE, 4); }, true},
        {"a TGA cut short", [] { return TgaDeclaring(LARGEST_SIDE, LARGEST_SIDE); }, false},
        {"a PNG whose image data runs on", PngWithImageDataPastTheImage, false},
        {"a PNG of broken data", PngOfBrokenData, false},
    };
    for (const LoadCase& c : cases) {
        std::string path = Scratch("leftovers.png");
        WriteFile(path, c.bytes());
        int mappings = SharedMappings(), files = OpenFiles();
        ImagePixels loaded;
        EXPECT_EQ(ImageFileLoad(path.c_str(), loaded), c.loads) << c.label;
        EXPECT_TRUE(NoChildLeft()) << c.label;
        EXPECT_EQ(SharedMappings(), mappings) << c.label;
        EXPECT_EQ(OpenFiles(), files) << c.label;
    }
}

// ---- CMYK JPEGs in their true colours ------------------------------------------

// The pixels loaded against those of the BMP that ImageMagick converts the
// file to: for a JPEG of its own, Adobe's YCCK, and for the same file without
// its Adobe marker, plain CMYK.
TEST(CmykJpeg, ShowsTheColoursImageMagickShows) {
    std::string ycck = Converted("-size 64x64 gradient:#4080C0-#F0E020 -colorspace CMYK -quality 100", "cmyk.jpg");
    size_t adobe = ycck.find("\xFF\xEE");
    ASSERT_NE(adobe, std::string::npos);
    std::string plain = ycck;
    plain.erase(adobe, 2 + ((unsigned char)plain[adobe + 2] << 8 | (unsigned char)plain[adobe + 3]));
    const std::pair<const char*, std::string> files[] = {{"ycck.jpg", ycck}, {"plain-cmyk.jpg", plain}};
    for (const auto& file : files) {
        std::string path = Scratch(file.first), asShown = path + ".bmp";
        WriteFile(path, file.second);
        std::string command = "convert " + path + " -colorspace sRGB -type TrueColor " + asShown;
        ASSERT_EQ(system(command.c_str()), 0);
        ImagePixels loaded, shown;
        ASSERT_TRUE(ImageFileLoad(path.c_str(), loaded)) << file.first;
        ASSERT_TRUE(ImageFileLoad(asShown.c_str(), shown)) << file.first;
        ASSERT_EQ(loaded.argb.size(), shown.argb.size()) << file.first;
        int differing = 0;
        for (size_t at = 0; at < shown.argb.size(); at++) differing += loaded.argb[at] != shown.argb[at];
        EXPECT_EQ(differing, 0) << file.first;
    }
}

// ---- memory over repeated LOADs ---------------------------------------------------

// LOADs with the name entry cancelled: DEFAULT.csv is read and its texture loaded again.
static std::string LoadsScript(int loads) {
    Script script;
    for (int load = 0; load < loads; load++) {
        OpenMenuItem(script, MENU_LOAD);
        script.At(100, "byte 27");
        script.Wait(300);
    }
    script.At(100, "shot menu.png");
    script.At(100, "keydown 1");
    return script.text;
}

TEST(HostileTextures, RepeatedLoadsOfA4096SquareTextureKeepMemoryFlat) {
    std::string dir = DefinitionDir("hostile-loads");
    WriteFile(dir + "/DEFAULT.bmp", FlatPng(LARGEST_SIDE, LARGEST_SIDE, 4));
    long peak[3] = {};
    int loads[3] = {0, 1, MEMORY_LOADS};
    for (int run = 0; run < 3; run++) {
        ReplayResult result = RunReplay(dir, LoadsScript(loads[run]));
        EXPECT_TRUE(CleanRun(result)) << result.errorText;
        EXPECT_TRUE(ShowsMenuWithoutFailure(LoadedShot(dir, "menu.png")));
        peak[run] = result.peakKilobytes;
    }
    printf("peak memory with a 4096x4096 RGBA PNG texture: %ld KB after start-up's load, %ld KB after 1 LOAD, "
           "%ld KB after %d LOADs\n",
           peak[0], peak[1], peak[2], MEMORY_LOADS);
#ifndef __SANITIZE_ADDRESS__ // the sanitizer keeps freed memory in quarantine
    EXPECT_LT(peak[0], ONE_LOAD_PEAK_KB);
    EXPECT_LT(peak[2], peak[1] + LOADS_GROWTH_KB);
#endif
}

// ---- what a load and a re-cut free, in-process -------------------------------------

static std::string ScratchTexture(const std::string& name, uint32_t shade) {
    std::string path = Scratch(name);
    WriteTexture(path, shade);
    return path;
}

// The pixel an image shows at its top-left corner, blitted alone; black when it draws nothing.
static uint32_t Corner(int image) {
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxClearTarget();
    GfxBlit(0, 0, image, 0);
    return RendererTargetPixels(GFX_BACK_SCREEN)[0];
}

static void LoadNamed(const std::string& path, int result) {
    CopyName(TextureName, path.c_str());
    EXPECT_EQ(LoadTextureAndSprites(), result);
}

// An empty definition but for sprites 0 at (2, 3) 8 x 9 and 1 at (30, 20) 6 x 7, and their texture loaded.
static void LoadWithTwoSprites(const std::string& texture, uint32_t shade) {
    memset(DefinitionTable, 0, sizeof DefinitionTable);
    SetSprite(0, 2, 3, 8, 9);
    SetSprite(1, 30, 20, 6, 7);
    LoadNamed(ScratchTexture(texture, shade), 0);
}

TEST(ImageFreeing, OneImageLeavesThePixelsOthersShare) {
    ASSERT_NO_FATAL_FAILURE(StartHeadless(Script()));
    int texture = GfxLoadImage(ScratchTexture("shared.bmp", 0x40).c_str(), 0);
    int cut = GfxCutImage(10, 5, 20, 20, texture), cutOfCut = GfxCutImage(2, 3, 4, 4, cut);
    int sibling = GfxCutImage(30, 20, 5, 5, texture);
    GfxFreeImage(texture);
    EXPECT_EQ(Corner(texture), BLACK);
    EXPECT_EQ(Corner(cut), TexturePixel(0x40, 10, 5));
    GfxFreeImage(cut);
    EXPECT_EQ(Corner(cut), BLACK);
    EXPECT_EQ(Corner(cutOfCut), TexturePixel(0x40, 12, 8));
    EXPECT_EQ(Corner(sibling), TexturePixel(0x40, 30, 20));
    GfxFreeImage(-1);
    GfxFreeImage(sibling + 1000);
    GfxFreeImage(cut);
    EXPECT_EQ(Corner(sibling), TexturePixel(0x40, 30, 20));
    GfxFreeAllImages(0);
}

TEST(ImageFreeing, ANewTextureFreesTheOldOneAndItsSprites) {
    ASSERT_NO_FATAL_FAILURE(StartHeadless(Script()));
    LoadWithTwoSprites("first.bmp", 0x40);
    int oldTexture = TextureImage, oldSprites[2] = {ImageTable[0], ImageTable[1]};
    LoadNamed(ScratchTexture("second.bmp", 0x80), 0);
    EXPECT_EQ(Corner(oldTexture), BLACK);
    EXPECT_EQ(Corner(oldSprites[0]), BLACK);
    EXPECT_EQ(Corner(oldSprites[1]), BLACK);
    EXPECT_EQ(Corner(TextureImage), TexturePixel(0x80, 0, 0));
    EXPECT_EQ(Corner(ImageTable[0]), TexturePixel(0x80, 2, 3));
    EXPECT_EQ(Corner(ImageTable[1]), TexturePixel(0x80, 30, 20));
}

// The old texture's handle goes, as nothing holds it; its sprites go on drawing
// its pixels until a texture loads again.
TEST(ImageFreeing, AFailedLoadFreesTheOldTextureAndItsSpritesDrawOn) {
    Script answer;
    answer.time = 0;
    answer.Wait(100);
    AnyKey(answer);
    ASSERT_NO_FATAL_FAILURE(StartHeadless(answer));
    LoadWithTwoSprites("kept.bmp", 0x40);
    int oldTexture = TextureImage, oldSprite = ImageTable[0];
    LoadNamed(Scratch("missing.bmp"), -1);
    EXPECT_EQ(TextureImage, -1);
    EXPECT_EQ(ImageTable[0], oldSprite);
    EXPECT_EQ(Corner(oldTexture), BLACK);
    EXPECT_EQ(Corner(oldSprite), TexturePixel(0x40, 2, 3));
    LoadNamed(ScratchTexture("next.bmp", 0x80), 0);
    EXPECT_EQ(Corner(oldSprite), BLACK);
    EXPECT_EQ(Corner(ImageTable[0]), TexturePixel(0x80, 2, 3));
}

// Slot 0 chosen, its rectangle dragged from (10, 10) to (20, 20), its centre clicked.
TEST(ImageFreeing, TheSpritesScreenFreesTheCutItReplaces) {
    ASSERT_NO_FATAL_FAILURE(StartHeadless(Script()));
    LoadWithTwoSprites("recut.bmp", 0x60);
    int oldCut = ImageTable[0];
    Script recut;
    recut.time = 0;
    ClickHeld(recut, 270, RowY(0), 50);
    MoveTo(recut, 10, 10);
    recut.At(100, "press left");
    recut.At(100, "move 20 20");
    recut.At(100, "release left");
    recut.Wait(100);
    ClickHeld(recut, 20, 20, 50);
    ASSERT_NO_FATAL_FAILURE(StartHeadless(recut));
    EXPECT_EQ(SpriteScreen(), 0);
    EXPECT_EQ(DefinitionTable[SECTION_SPRITES][0][RECT_X], 10);
    EXPECT_EQ(DefinitionTable[SECTION_SPRITES][0][RECT_WIDTH], 11);
    EXPECT_NE(ImageTable[0], oldCut);
    EXPECT_EQ(Corner(oldCut), BLACK);
    EXPECT_EQ(Corner(ImageTable[0]), TexturePixel(0x60, 10, 10));
    EXPECT_EQ(Corner(ImageTable[1]), TexturePixel(0x60, 30, 20));
    EXPECT_EQ(Corner(TextureImage), TexturePixel(0x60, 0, 0));
}
