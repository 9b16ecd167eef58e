/* Renders SVG files to PNG with SDL2_image's own rasteriser, so a preview looks exactly as the game
 * draws it.
 *
 *   gcc tools/svg_preview.c -o svg_preview $(pkg-config --cflags --libs sdl2 SDL2_image)
 *   svg_preview [-s SCALE] in.svg out.png [in2.svg out2.png ...]
 *
 * SCALE multiplies the size given by the SVG's width and height (default 1). Exit code 1 when any file
 * failed to load or save. */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int render(const char* in, const char* out, double scale) {
    SDL_Surface* img = NULL;
    if (scale == 1.0) {
        img = IMG_Load(in);
    } else {
        /* Load once at natural size to learn it, then again at the scaled size. */
        SDL_Surface* probe = IMG_Load(in);
        if (probe) {
            int w = (int)(probe->w * scale + 0.5);
            int h = (int)(probe->h * scale + 0.5);
            SDL_FreeSurface(probe);
            SDL_RWops* rw = SDL_RWFromFile(in, "rb");
            if (rw) {
                img = IMG_LoadSizedSVG_RW(rw, w, h);
                SDL_RWclose(rw);
            }
        }
    }
    if (!img) {
        fprintf(stderr, "svg_preview: cannot load %s: %s\n", in, IMG_GetError());
        return 1;
    }
    int rc = 0;
    if (IMG_SavePNG(img, out) != 0) {
        fprintf(stderr, "svg_preview: cannot write %s: %s\n", out, IMG_GetError());
        rc = 1;
    } else {
        printf("%s %dx%d\n", out, img->w, img->h);
    }
    SDL_FreeSurface(img);
    return rc;
}

int main(int argc, char** argv) {
    double scale = 1.0;
    int i = 1;
    if (i + 1 < argc && strcmp(argv[i], "-s") == 0) {
        scale = atof(argv[i + 1]);
        if (scale <= 0.0) {
            fprintf(stderr, "svg_preview: scale must be positive\n");
            return 2;
        }
        i += 2;
    }
    if (argc - i < 2 || (argc - i) % 2 != 0) {
        fprintf(stderr, "usage: svg_preview [-s SCALE] in.svg out.png [in.svg out.png ...]\n");
        return 2;
    }
    if (SDL_Init(0) != 0) {
        fprintf(stderr, "svg_preview: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    int rc = 0;
    for (; i + 1 < argc; i += 2) rc |= render(argv[i], argv[i + 1], scale);
    IMG_Quit();
    SDL_Quit();
    return rc;
}
