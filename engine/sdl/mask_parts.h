#pragma once
// Where a mask's coverage is known without working it out. A mask picture drawn upright over a
// screen rectangle covers fully where the picture is solid and not at all where nothing of it
// shows, whatever the filtering and the renderer's rounding of the rectangle (a margin of a few
// texels and pixels is kept); only its soft edge between needs the coverage of each pixel. The
// area is cut into horizontal bands of rows whose edges move little, each band into up to five
// rectangles: a disc gives a few dozen.
#include <SDL2/SDL.h>

#include <vector>

#include "engine/sdl/raster_worker.h"

namespace engine::sdl {

struct MaskParts {
    std::vector<SDL_Rect> full, partial, none;  // disjoint, together the area split
    void clear() { full.clear(), partial.clear(), none.clear(); }
};

// Splits `area` for `alpha`'s picture drawn over `quad` (screen pixels), the picture's point
// (uv.x, uv.y) (0..1 over it) at the quad's top left and (uv.x + uv.w, uv.y + uv.h) at its bottom
// right (a negative extent mirrors it). Outside the quad nothing of the picture shows.
void splitMask(const AlphaRows& alpha, const SDL_FRect& quad, const SDL_FRect& uv, const SDL_Rect& area,
               MaskParts& out);
// The same for a plain upright quad (no picture): full from a pixel inside its edges (the renderers
// round those), between around it.
void splitQuad(const SDL_FRect& quad, const SDL_Rect& area, MaskParts& out);

}  // namespace engine::sdl
