// Image files through SDL2_image, as plain ARGB pixel arrays.
#include "image_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "platform.h"

enum { MAX_IMAGE_FILE_BYTES = 64 * 1024 * 1024, MAX_IMAGE_SIDE = 4096 };

static bool CopySurfacePixels(SDL_Surface* surface, ImagePixels& out) {
    if (SDL_LockSurface(surface) != 0) return false;
    out.width = surface->w;
    out.height = surface->h;
    out.argb.resize((size_t)surface->w * surface->h);
    const unsigned char* row = (const unsigned char*)surface->pixels;
    for (int y = 0; y < surface->h; y++, row += surface->pitch)
        memcpy(&out.argb[(size_t)y * surface->w], row, (size_t)surface->w * 4);
    SDL_UnlockSurface(surface);
    return true;
}

// SDL2_image 2.6 gives libpng whatever a short read leaves in its buffer, so a
// chunk that claims more bytes than the file holds sets it reading past the end
// for ever. A PNG goes to it only when its chunks, up to IEND, fit in the file.
static bool PngChunksFit(FILE* file, off_t fileSize) {
    enum { SIGNATURE_SIZE = 8, CHUNK_HEADER_SIZE = 8, CHUNK_CRC_SIZE = 4, MAGIC_SIZE = 4 };
    unsigned char header[CHUNK_HEADER_SIZE];
    bool fits = true;
    if (fread(header, 1, MAGIC_SIZE, file) == MAGIC_SIZE && memcmp(header, "\x89PNG", MAGIC_SIZE) == 0) {
        fits = false;
        off_t at = SIGNATURE_SIZE;
        while (fseeko(file, at, SEEK_SET) == 0 && fread(header, 1, CHUNK_HEADER_SIZE, file) == CHUNK_HEADER_SIZE) {
            off_t length = (off_t)header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3];
            at += CHUNK_HEADER_SIZE + length + CHUNK_CRC_SIZE;
            if (at > fileSize) break;
            if (memcmp(header + MAGIC_SIZE, "IEND", MAGIC_SIZE) == 0) {
                fits = true;
                break;
            }
        }
    }
    return fits;
}

// A decoder allocates the image its header declares before it reads a pixel, so a
// few hostile bytes could claim gigabytes; while one runs, no single SDL
// allocation may exceed what the largest texture takes.
enum { LARGEST_DECODER_ALLOCATION = MAX_IMAGE_SIDE * MAX_IMAGE_SIDE * 4 + (1 << 20) };
static SDL_malloc_func systemMalloc;
static SDL_calloc_func systemCalloc;
static SDL_realloc_func systemRealloc;
static SDL_free_func systemFree;

static void* CappedMalloc(size_t size) { return size > LARGEST_DECODER_ALLOCATION ? nullptr : systemMalloc(size); }
static void* CappedCalloc(size_t count, size_t size) {
    return count != 0 && size > LARGEST_DECODER_ALLOCATION / count ? nullptr : systemCalloc(count, size);
}
static void* CappedRealloc(void* block, size_t size) {
    return size > LARGEST_DECODER_ALLOCATION ? nullptr : systemRealloc(block, size);
}

// The capped functions hand every block to the system ones, so blocks cross freely.
// The file is closed with the stream. Its name's extension tells SDL2_image a
// TGA, which has no signature of its own.
static SDL_Surface* DecodeCapped(FILE* file, const char* path) {
    const char* extension = strrchr(path, '.');
    SDL_GetMemoryFunctions(&systemMalloc, &systemCalloc, &systemRealloc, &systemFree);
    SDL_SetMemoryFunctions(CappedMalloc, CappedCalloc, CappedRealloc, systemFree);
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    SDL_Surface* loaded = stream ? IMG_LoadTyped_RW(stream, 1, extension ? extension + 1 : nullptr) : nullptr;
    if (!stream) fclose(file);
    SDL_SetMemoryFunctions(systemMalloc, systemCalloc, systemRealloc, systemFree);
    return loaded;
}

bool ImageFileLoad(const char* path, ImagePixels& out) {
    // opened once, so the file checked is the file decoded, and a FIFO is never waited on
    FILE* file = path ? SysOpenFileForReading(path) : nullptr;
    if (!file) return false;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || info.st_size > MAX_IMAGE_FILE_BYTES ||
        !PngChunksFit(file, info.st_size) || fseeko(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return false;
    }
    SDL_Surface* loaded = DecodeCapped(file, path);
    if (!loaded) return false;
    bool ok = false;
    if (loaded->w > 0 && loaded->h > 0 && loaded->w <= MAX_IMAGE_SIDE && loaded->h <= MAX_IMAGE_SIDE) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            ok = CopySurfacePixels(argb, out);
            SDL_FreeSurface(argb);
        }
    }
    SDL_FreeSurface(loaded);
    return ok;
}

bool ImageFileSavePng(const char* path, const uint32_t* xrgb, int width, int height) {
    if (!path || !xrgb || width <= 0 || height <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE)
        return false;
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
