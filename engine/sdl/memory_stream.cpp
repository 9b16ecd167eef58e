/*
 * Backs an SDL stream with a caller's string: the opener hangs a Writer on the stream, and the
 * callbacks share its string pointer and position until close frees Writer and stream.
 */
#include "engine/sdl/memory_stream.h"

#include <cstring>

namespace engine::sdl {
namespace {

struct Writer {
    std::string* out;
    size_t at = 0;
};

Writer& writer(SDL_RWops* rw) { return *static_cast<Writer*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL size(SDL_RWops* rw) { return Sint64(writer(rw).out->size()); }

Sint64 SDLCALL seek(SDL_RWops* rw, Sint64 offset, int whence) {
    Writer& w = writer(rw);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(w.at) : Sint64(w.out->size());
    const Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start");
    // May lie past the end; the string itself grows only at the next write.
    w.at = size_t(to);
    return to;
}

size_t SDLCALL read(SDL_RWops*, void*, size_t, size_t) {
    SDL_SetError("a write-only stream");
    return 0;
}

size_t SDLCALL write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    Writer& w = writer(rw);
    const size_t n = size * count;
    // Never shrinks, so bytes after an overwrite survive: 4 bytes written at 2 into 54 leave 54. A
    // gap left by seeking past the end becomes zeros.
    if (w.out->size() < w.at + n) w.out->resize(w.at + n);
    std::memcpy(w.out->data() + w.at, data, n);
    w.at += n;
    return count;
}

int SDLCALL close(SDL_RWops* rw) {
    // Only the Writer goes; the string stays with the caller.
    delete &writer(rw);
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

SDL_RWops* openStringWriter(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = size;
    rw->seek = seek;
    rw->read = read;
    rw->write = write;
    rw->close = close;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = new Writer{&out};
    return rw;
}

}  // namespace engine::sdl
