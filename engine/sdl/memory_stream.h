#pragma once
// An SDL stream that writes into a string, so a picture can be encoded in memory and then written
// to disk as the game's files are (see engine/core/file_io.h).
#include <SDL2/SDL.h>

#include <string>

namespace engine::sdl {

// Writes (and seeks, as the BMP writer does) into `out`, which must outlive the stream. Close it
// with SDL_RWclose (or let the writer close it).
SDL_RWops* openStringWriter(std::string& out);

}  // namespace engine::sdl
