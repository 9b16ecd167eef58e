/*
 * Opens fonts, breaks text into lines and keeps a white picture of each line on shared texture
 * pages. A layout request is looked up by its parameters; on a miss a font is chosen, the text is
 * measured and split, and an entry is found or made for each non-empty line. A new picture goes on
 * a page with room, else a thinly used page is repacked, a page is added, or the line gets its own
 * texture. Layouts point at line entries, so both are stamped with the frame counter together, and
 * the periodic sweep in endFrame relies on those stamps.
 */
#include "engine/sdl/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace engine::sdl {

FontCache::~FontCache() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

// Remembers failures too: a null stored under the path and size keeps a bad file from being opened
// again at that size.
TTF_Font* FontCache::open(const std::string& path, int px) {
    auto key = std::make_pair(path, px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), px);
    // The set is keyed by path alone, so a file that fails at sizes 12 and 14 writes one error
    // line.
    if (!f && reported_.insert(path).second)
        Log::error("Cannot open the font " + (path.empty() ? std::string("(none)") : path) + ": " +
                   (path.empty() ? "no file given" : TTF_GetError()));
    fonts_.emplace(key, f);
    return f;
}

TTF_Font* FontCache::get(const std::string& path, int px) {
    // Clamped before the lookup, so sizes 0 and -5 both share the entry of size 1.
    px = std::clamp(px, 1, 1000);
    if (TTF_Font* f = open(path, px)) return f;
    // Skipped when the fallback is the path that has just failed; the caller then gets null.
    if (!fallback_.empty() && fallback_ != path) return open(fallback_, px);
    return nullptr;
}

// Builds each code point from the lead byte's low bits and six bits of each following byte. For
// the bytes C3 A9, the lead gives 3 and n = 2, then 3 << 6 | 0x29 = 233, the letter é. A byte that
// cannot start a sequence makes the whole text count as not covered.
bool FontCache::covers(TTF_Font* font, std::string_view s) {
    // Decode UTF-8 by hand: SDL_ttf asks for code points.
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int n;
        if (c < 0x80) {
            cp = c, n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1f, n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0f, n = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07, n = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text counts as not covered; the test also keeps the
        // reads below in range.
        if (i + size_t(n) > s.size()) return false;
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
        i += size_t(n);
        // Control characters such as a tab need no glyph, so they do not force the fallback font.
        if (cp < 0x20) continue;
        if (!TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
}

std::vector<TextLine> layoutText(std::string_view text, glm::vec2 box, TextAnchor align, bool wrap, float lineHeight,
                                 const std::function<float(std::string_view)>& measure) {
    std::vector<TextLine> lines;
    auto push = [&](std::string_view s) {
        TextLine l;
        l.text = std::string(s);
        l.size = {s.empty() ? 0.0f : measure(s), lineHeight};
        lines.push_back(std::move(l));
    };
    size_t start = 0;
    // The test is <= so that an empty text, or one ending in a newline, still gives a last empty
    // line: "a\n" becomes "a" and "", which counts in the total height.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        // Drops the carriage return of a CRLF line end, which would otherwise be measured and
        // drawn.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (!wrap || para.empty() || measure(para) <= box.x) {
            push(para);
        } else {
            // Greedy: as many words as fit.
            std::string_view rest = para;
            // With 10 pixels a character and a box of 50, "aaa bbb" (70) is cut after "aaa"
            // because adding the second word is too wide; "bbb" is then the next line.
            while (!rest.empty()) {
                size_t cut = 0;
                size_t pos = 0;
                while (true) {
                    size_t sp = rest.find(' ', pos);
                    size_t candidate = sp == std::string_view::npos ? rest.size() : sp;
                    // While cut is 0 nothing has been taken yet, so the first word is accepted
                    // whatever its width. Each pass therefore consumes something and the loop ends
                    // even when a word is wider than the box.
                    if (cut != 0 && measure(rest.substr(0, candidate)) > box.x) break;
                    cut = candidate;
                    if (sp == std::string_view::npos) break;
                    pos = sp + 1;
                }
                push(rest.substr(0, cut));
                // The spaces at the break go too, so a wrapped line does not start with a blank.
                rest.remove_prefix(cut);
                while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            }
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    const float total = lineHeight * float(lines.size());
    // The anchor's number is read as row * 3 + column: 5 gives column 2 (right) and row 1
    // (middle). Reordering the enum would break this.
    const int a = static_cast<int>(align);
    const int col = a % 3, row = a / 3;
    // Text taller than the box gives a negative top when centred or at the bottom: 30 pixels of
    // lines in a box of 20, centred, start at -5.
    const float top = row == 0 ? 0.0f : row == 1 ? (box.y - total) * 0.5f : box.y - total;
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLine& l = lines[i];
        const float left = col == 0 ? 0.0f : col == 1 ? (box.x - l.size.x) * 0.5f : box.x - l.size.x;
        l.offset = {left, top + lineHeight * float(i)};
    }
    return lines;
}

namespace {

// Gives the value's raw 32 bits, so that a NaN equals itself as a key, while 0.0 and -0.0 are
// different keys.
template <class T>
uint32_t bits(T v) {
    static_assert(sizeof(T) == sizeof(uint32_t));
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);  // std::bit_cast is missing from the web build's library
    return u;
}

}  // namespace

// Goes through the entry at each call, so a line moved by a repack reports its new place.
const TextCache::Line& TextCache::Layout::Placed::line() const { return entry->line; }

// Must cover no field that KeyEqual ignores, and must take floats by their bits as KeyEqual does,
// or equal keys could land in different buckets.
size_t TextCache::KeyHash::operator()(const Params& p) const {
    uint64_t h = std::hash<std::string_view>{}(p.text);
    auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::string_view>{}(p.font));
    mix(uint64_t(p.pixelSize));
    mix(uint64_t(bits(p.box.x)) << 32 | bits(p.box.y));
    mix(uint64_t(p.alignment) << 1 | uint64_t(p.wrap));
    mix(bits(p.lineSpacing));
    return size_t(h);
}

// Hashes through the same function as a lookup by Params, so a stored key is found from string
// views without building strings.
size_t TextCache::KeyHash::operator()(const LayoutKey& k) const { return (*this)(view(k)); }

bool TextCache::KeyEqual::operator()(const Params& a, const LayoutKey& b) const {
    // Sizes compared bit for bit: a box of NaN finds its own layout again.
    return a.pixelSize == b.pixelSize && bits(a.box.x) == bits(b.box.x) && bits(a.box.y) == bits(b.box.y) &&
           a.alignment == b.alignment && a.wrap == b.wrap && bits(a.lineSpacing) == bits(b.lineSpacing) &&
           a.text == b.text && a.font == b.font;
}

bool TextCache::KeyEqual::operator()(const LayoutKey& a, const LayoutKey& b) const { return (*this)(view(a), b); }

// The views point into the key's own strings, so the result must not outlive the key.
TextCache::Params TextCache::view(const LayoutKey& k) {
    return {k.text, k.font, k.pixelSize, k.box, k.alignment, k.wrap, k.lineSpacing};
}

// An entry on a page only borrows the page's texture. Entries with page below 0 own theirs; the
// pages' textures are destroyed once, afterwards.
TextCache::~TextCache() {
    for (auto& [key, e] : lines_)
        if (e.page < 0 && e.line.texture) SDL_DestroyTexture(e.line.texture);
    if (solid_.page < 0 && solid_.line.texture) SDL_DestroyTexture(solid_.line.texture);
    for (Page& p : pages_)
        if (p.texture) SDL_DestroyTexture(p.texture);
}

// Freed pages keep their place in the vector, because entries refer to pages by index, so only
// those with a texture are counted.
size_t TextCache::pages() const {
    return size_t(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.texture != nullptr; }));
}

std::string TextCache::choose(const std::string& path, int px, std::string_view text) {
    const std::string& fb = fonts_.fallback();
    if (fb.empty() || fb == path) return path;
    // When the file cannot be opened, get() already gives the fallback font, so answering `path`
    // below still draws with the fallback.
    TTF_Font* f = fonts_.get(path, px);
    if (f && FontCache::covers(f, text)) return path;
    return fonts_.get(fb, px) ? fb : path;
}

const TextCache::Layout& TextCache::layout(const Params& p) {
    auto it = layouts_.find(p);
    if (it == layouts_.end()) {
        Layout l;
        const std::string text(p.text);
        const std::string path = choose(std::string(p.font), p.pixelSize, text);
        // Without a font the empty layout is stored all the same, so the text is not tried again
        // while that layout is kept.
        if (TTF_Font* font = fonts_.get(path, p.pixelSize)) {
            const float lineHeight = float(TTF_FontLineSkip(font)) * p.lineSpacing;
            auto measure = [&](std::string_view t) {
                int w = 0, h = 0;
                TTF_SizeUTF8(font, std::string(t).c_str(), &w, &h);
                return float(w);
            };
            for (const TextLine& tl : layoutText(text, p.box, p.alignment, p.wrap, lineHeight, measure)) {
                // An empty line has already pushed the later ones down through their offsets; it
                // needs no picture.
                if (tl.text.empty()) continue;
                Layout::Placed placed;
                placed.offset = tl.offset;
                placed.entry = &entry(path, p.pixelSize, tl.text);
                l.lines.push_back(placed);
            }
        }
        it = layouts_
                 .emplace(LayoutKey{text, std::string(p.font), p.pixelSize, p.box, p.alignment, p.wrap, p.lineSpacing},
                          std::move(l))
                 .first;
    }
    it->second.lastUsed = frame_;
    for (Layout::Placed& placed : it->second.lines) placed.entry->lastUsed = frame_;
    return it->second;
}

// `f` must not ask for layouts, since adding one could rehash the map being walked. The views it
// gets last only as long as the layout is kept.
void TextCache::usedSince(uint64_t frame, const std::function<void(const Params&)>& f) const {
    for (const auto& [key, l] : layouts_)
        if (l.lastUsed >= frame) f(view(key));
}

// Returns a copy, so unlike Placed::line() it keeps the old rectangle if the page is repacked
// later.
TextCache::Line TextCache::line(const std::string& path, int px, const std::string& text) {
    if (text.empty()) return {};
    Entry& e = entry(path, px, text);
    e.lastUsed = frame_;
    return e.line;
}

TextCache::Line TextCache::solid() {
    constexpr int kSide = 4;
    // Made on the first call. When place() fails it clears both fields, so the next call tries
    // again.
    if (!solid_.line.texture && !solid_.pixels) {
        solid_.pixels.reset(
            SDL_CreateRGBSurfaceWithFormat(0, kSide + 2 * kPad, kSide + 2 * kPad, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!solid_.pixels) return {};
        // The padding is filled as well (the surface is 4 + 2 * 2 = 8 pixels a side), so filtering
        // at the square's edge still reads white.
        SDL_FillRect(solid_.pixels.get(), nullptr, 0xFFFFFFFFu);
        solid_.line.size = {kSide, kSide};
        place(solid_);
    }
    return solid_.line;
}

TextCache::Entry& TextCache::entry(const std::string& path, int px, const std::string& text) {
    auto key = std::make_tuple(path, px, text);
    auto it = lines_.find(key);
    if (it != lines_.end()) return it->second;
    // Inserted before drawing, so a line that cannot be rasterised is remembered with no texture
    // rather than tried on each use.
    Entry& e = lines_[std::move(key)];
    e.lastUsed = frame_;
    if (TTF_Font* f = fonts_.get(path, px)) {
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
            e.line.size = {s->w, s->h};
            e.pixels = padded(s, kPad);
            SDL_FreeSurface(s);
            if (e.pixels) place(e);
        }
    }
    return e;
}

// Changes the entry only on success, so a caller can go on to another page after false.
bool TextCache::placeOn(Entry& e, size_t i) {
    Page& p = pages_[i];
    if (!p.texture) {
        p.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSide, kPageSide);
        if (!p.texture) return false;
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        p.packer = AtlasPacker(kPageSide);
    }
    SDL_Surface* s = e.pixels.get();
    const auto slot = p.packer.allocate(s->w, s->h);
    if (!slot) return false;
    const SDL_Rect r{slot->x, slot->y, slot->w, slot->h};
    if (SDL_UpdateTexture(p.texture, &r, s->pixels, s->pitch) != 0) {
        p.packer.release(*slot);
        return false;
    }
    const float side = float(kPageSide);
    e.page = int(i);
    e.slot = *slot;
    e.line.texture = p.texture;
    e.line.uv = {float(slot->x + kPad) / side, float(slot->y + kPad) / side, float(e.line.size.x) / side,
                 float(e.line.size.y) / side};
    return true;
}

bool TextCache::placeAlone(Entry& e) {
    // Without its padding: clamping at the texture's edge does what the padding does on a page.
    SDL_Surface* s = e.pixels.get();
    SurfacePtr inner(SDL_CreateRGBSurfaceWithFormat(0, e.line.size.x, e.line.size.y, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!inner) return false;
    SDL_Rect r{kPad, kPad, e.line.size.x, e.line.size.y};
    // Copies colour and alpha as they are; blending would mix them with the empty target.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, &r, inner.get(), nullptr);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, inner.get());
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    e.page = -1;
    e.line.texture = t;
    e.line.uv = {0.0f, 0.0f, 1.0f, 1.0f};
    e.pixels.reset();  // never moves
    return true;
}

void TextCache::place(Entry& e) {
    SDL_Surface* s = e.pixels.get();
    if (s->w <= kPageSide && s->h <= kPageSide) {
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].texture && placeOn(e, i)) return;
        // Every page is full: the emptiest one is repacked when freed places make up much of it
        // (lines that changed leave gaps of their own widths), else a page is added.
        const int64_t whole = int64_t(kPageSide) * kPageSide;
        size_t emptiest = pages_.size();
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].texture &&
                (emptiest == pages_.size() || pages_[i].packer.usedArea() < pages_[emptiest].packer.usedArea()))
                emptiest = i;
        // With 1024 x 1024 pages this means less than 524288 pixels in use.
        if (emptiest < pages_.size() && pages_[emptiest].packer.usedArea() * 2 < whole) {
            repack(emptiest);
            if (placeOn(e, emptiest)) return;
        }
        // The place of a freed page is taken first, so the vector grows only when each page in it
        // has a texture.
        size_t fresh = 0;
        while (fresh < pages_.size() && pages_[fresh].texture) ++fresh;
        if (fresh == pages_.size()) pages_.emplace_back();
        if (placeOn(e, fresh)) return;
    }
    if (!placeAlone(e)) {
        e.line = {};
        e.pixels.reset();
    }
}

// The entry being placed is not among those moved, as its page is still -1. Entries on a page
// still have their pixels, which the sort and the new upload need.
void TextCache::repack(size_t i) {
    std::vector<Entry*> moved;
    for (auto& [key, e] : lines_)
        if (e.page == int(i)) moved.push_back(&e);
    if (solid_.page == int(i)) moved.push_back(&solid_);
    // Tallest first: shelves fill best that way.
    std::sort(moved.begin(), moved.end(), [](const Entry* a, const Entry* b) {
        return a->pixels->h != b->pixels->h ? a->pixels->h > b->pixels->h : a->pixels->w > b->pixels->w;
    });
    // Forgets every slot at once, so each entry collected above must be given a new place or lose
    // its picture.
    pages_[i].packer = AtlasPacker(kPageSide);
    for (Entry* e : moved) {
        e->page = -1;
        if (placeOn(*e, i)) continue;
        // Did not fit again (shelves packed in another order): onto another page or its own texture.
        bool placed = false;
        for (size_t k = 0; k < pages_.size() && !placed; ++k)
            if (k != i && pages_[k].texture) placed = placeOn(*e, k);
        if (!placed) {
            pages_.emplace_back();
            placed = placeOn(*e, pages_.size() - 1);
        }
        if (!placed && !placeAlone(*e)) e->line = {};
    }
    // Counts every line that was on the page, even one that lands where it was; a change tells
    // callers to read their rectangles again.
    moves_ += moved.size();
}

void TextCache::release(Entry& e) {
    if (e.page >= 0) {
        pages_[size_t(e.page)].packer.release(e.slot);
    } else if (e.line.texture) {
        SDL_DestroyTexture(e.line.texture);
    }
    e.line = {};
    e.page = -1;
}

void TextCache::endFrame() {
    ++frame_;
    // The sweep runs every 60 frames, so a line goes somewhat later than kKeepFrames: last used in
    // frame 10, it stays at 120 (age 110) and goes at 180.
    if (frame_ % 60 != 0) return;
    // Layouts first: a line was used whenever a layout holding it was, so no layout kept here
    // holds a line freed below.
    std::erase_if(layouts_, [&](const auto& kv) { return frame_ - kv.second.lastUsed > kKeepFrames; });
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            release(it->second);
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
    // Pages left empty are freed, all but the first.
    for (size_t i = 1; i < pages_.size(); ++i)
        if (pages_[i].texture && pages_[i].packer.empty()) {
            // The page's place in the vector stays, so the indices other entries hold remain
            // right.
            SDL_DestroyTexture(pages_[i].texture);
            pages_[i].texture = nullptr;
        }
}

}  // namespace engine::sdl
