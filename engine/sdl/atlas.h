#pragma once
// Places small pictures on one square atlas page, in shelves (rows of pictures of about one
// height). A freed place is taken again by a later picture that fits it; a freed shelf at the top
// gives its height back. Places are whole rectangles of the page, never overlapping; the caller
// adds its own padding to the sizes it asks for.
#include <cstdint>
#include <optional>
#include <vector>

namespace engine::sdl {

struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class AtlasPacker {
public:
    explicit AtlasPacker(int side) : side_(side) {}

    // A free place of w x h, or none when the page has no room for it.
    std::optional<AtlasRect> allocate(int w, int h);
    // Gives a place back; it must have come from allocate and not been released since.
    void release(const AtlasRect& r);
    bool empty() const { return shelves_.empty(); }
    // Pixels of the places given out and not released.
    int64_t usedArea() const { return used_; }
    int side() const { return side_; }

private:
    struct Span {
        int x, w;
    };
    struct Shelf {
        int y, h;
        std::vector<Span> used;  // by x
    };
    int side_;
    std::vector<Shelf> shelves_;  // by y
    int64_t used_ = 0;
};

}  // namespace engine::sdl
