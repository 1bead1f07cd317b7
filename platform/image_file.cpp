// Image files through SDL2_image, as plain ARGB pixel arrays.
#include "image_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <string.h>
#include <sys/stat.h>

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

bool ImageFileLoad(const char* path, ImagePixels& out) {
    struct stat info;
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MAX_IMAGE_FILE_BYTES)
        return false;
    SDL_Surface* loaded = IMG_Load(path);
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
