#pragma once
// SDL's software renderer scales a 32-bit picture with its own linear stretch: a 16.16 step
// through the source from the stretch's own first pixel, 7-bit weights, the edge texels repeated.
// Part of a stretch worked out here gives the very bytes SDL writes there, so a caller that reads
// only a few rectangles of a big stretch (a mask's soft edge) need not scale all of it.
#include <SDL2/SDL.h>

namespace engine::sdl {

// Whether stretchPart below gives SDL's bytes on this build (its x86-64 stretch, which SDL picks
// wherever SSE2 is there).
bool exactLinearStretch();

// The pixels of `part` (inside `dst`) of SDL's linear stretch of `from` (inside `src`, 4 bytes a
// pixel) over `dst`, into `out` (`outPitch` bytes a row, part.w x part.h pixels). False, writing
// nothing, for what it does not cover (from less than 2 texels a side, a size past SDL's limit).
bool stretchPart(const SDL_Surface& src, const SDL_Rect& from, const SDL_Rect& dst, const SDL_Rect& part, Uint32* out,
                 int outPitch);

}  // namespace engine::sdl
