#include "engine/sdl/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::sdl {

FontCache::~FontCache() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* FontCache::open(const std::string& path, int px) {
    auto key = std::make_pair(path, px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), px);
    if (!f && reported_.insert(path).second)
        Log::error("Cannot open the font " + (path.empty() ? std::string("(none)") : path) + ": " +
                   (path.empty() ? "no file given" : TTF_GetError()));
    fonts_.emplace(key, f);
    return f;
}

TTF_Font* FontCache::get(const std::string& path, int px) {
    px = std::clamp(px, 1, 1000);
    if (TTF_Font* f = open(path, px)) return f;
    if (!fallback_.empty() && fallback_ != path) return open(fallback_, px);
    return nullptr;
}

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
        if (i + size_t(n) > s.size()) return false;
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
        i += size_t(n);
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
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (!wrap || para.empty() || measure(para) <= box.x) {
            push(para);
        } else {
            // Greedy: as many words as fit.
            std::string_view rest = para;
            while (!rest.empty()) {
                size_t cut = 0;
                size_t pos = 0;
                while (true) {
                    size_t sp = rest.find(' ', pos);
                    size_t candidate = sp == std::string_view::npos ? rest.size() : sp;
                    if (cut != 0 && measure(rest.substr(0, candidate)) > box.x) break;
                    cut = candidate;
                    if (sp == std::string_view::npos) break;
                    pos = sp + 1;
                }
                push(rest.substr(0, cut));
                rest.remove_prefix(cut);
                while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            }
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    const float total = lineHeight * float(lines.size());
    const int a = static_cast<int>(align);
    const int col = a % 3, row = a / 3;
    const float top = row == 0 ? 0.0f : row == 1 ? (box.y - total) * 0.5f : box.y - total;
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLine& l = lines[i];
        const float left = col == 0 ? 0.0f : col == 1 ? (box.x - l.size.x) * 0.5f : box.x - l.size.x;
        l.offset = {left, top + lineHeight * float(i)};
    }
    return lines;
}

TextCache::~TextCache() {
    for (auto& [key, e] : lines_)
        if (e.line.texture) SDL_DestroyTexture(e.line.texture);
}

std::string TextCache::choose(const std::string& path, int px, std::string_view text) {
    const std::string& fb = fonts_.fallback();
    if (fb.empty() || fb == path) return path;
    TTF_Font* f = fonts_.get(path, px);
    if (f && FontCache::covers(f, text)) return path;
    return fonts_.get(fb, px) ? fb : path;
}

TextCache::Line TextCache::line(const std::string& path, int px, const std::string& text) {
    if (text.empty()) return {};
    auto key = std::make_tuple(path, px, text);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        Entry e;
        if (TTF_Font* f = fonts_.get(path, px)) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
                e.line.texture = SDL_CreateTextureFromSurface(renderer_, s);
                e.line.size = {s->w, s->h};
                SDL_FreeSurface(s);
                if (e.line.texture) {
                    SDL_SetTextureBlendMode(e.line.texture, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(e.line.texture, SDL_ScaleModeLinear);
                }
            }
        }
        it = lines_.emplace(key, e).first;
    }
    it->second.lastUsed = frame_;
    return it->second.line;
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            if (it->second.line.texture) SDL_DestroyTexture(it->second.line.texture);
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
