/*
 * Keeps sprites and fonts in registries looked up by name. scanFolder() fills the sprite one from
 * image files, taking each size from the file's first bytes. resolve() answers in one of three
 * ways: the loaded entry; while nothing at all is loaded, an entry made on the spot that holds
 * little but the name; else null, with one error line per name.
 */
#include "engine/render/assets.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/core/log.h"

namespace engine {

void SpriteLibrary::add(SpriteInfo info) {
    // Copied first, because info is moved into the map in the same call. A sprite of the same name
    // is replaced as a whole, pivot and border included, so these are set after a scan.
    std::string key = info.name;
    sprites_.insert_or_assign(std::move(key), std::move(info));
}

bool SpriteLibrary::contains(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }

const SpriteInfo* SpriteLibrary::find(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

const SpriteInfo* SpriteLibrary::resolve(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
    // Loading a single sprite ends this: names served here before then count as missing and get
    // the error.
    if (sprites_.empty()) {
        auto it = stand_ins_.find(name);
        if (it == stand_ins_.end()) {
            SpriteInfo s;
            s.name = std::string(name);
            it = stand_ins_.emplace(s.name, s).first;
        }
        return &it->second;
    }
    if (reported_.insert(std::string(name)).second)
        Log::error("Sprite \"" + std::string(name) + "\" is not among the loaded sprites; nothing is drawn for it.");
    return nullptr;
}

bool SpriteLibrary::setPivot(std::string_view name, glm::vec2 pivot) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return false;
    it->second.pivot = pivot;
    return true;
}

bool SpriteLibrary::setBorder(std::string_view name, glm::vec4 border) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return false;
    it->second.border = border;
    return true;
}

// Pointers handed out by find(), resolve() and all() are invalid after this, and names already
// reported can be logged again.
void SpriteLibrary::clear() {
    sprites_.clear();
    stand_ins_.clear();
    reported_.clear();
}

std::vector<const SpriteInfo*> SpriteLibrary::all() const {
    std::vector<const SpriteInfo*> out;
    out.reserve(sprites_.size());
    for (const auto& [name, info] : sprites_) out.push_back(&info);
    std::sort(out.begin(), out.end(), [](const SpriteInfo* a, const SpriteInfo* b) { return a->name < b->name; });
    return out;
}

namespace {

// Reads a number at the start of an attribute value ("120", "120.5px"); false when there is none.
bool leadingNumber(std::string_view v, float& out) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    const char* end = v.data() + v.size();
    auto r = std::from_chars(v.data(), end, out);
    if (r.ec != std::errc() || !(out > 0.0f) || out > 1.0e6f) return false;
    std::string_view rest(r.ptr, static_cast<size_t>(end - r.ptr));
    // Units other than px fail here: "100%" or "10em" gives no pixel count, and readImageSize()
    // then tries the viewBox.
    return rest.empty() || rest == "px";
}

// The value of attribute `name` inside the first <svg ...> tag.
std::optional<std::string_view> svgAttribute(std::string_view tag, std::string_view name) {
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        // Searching for "width" also hits "stroke-width"; only a name after white space counts,
        // and the search goes on behind a false hit.
        const bool startOk =
            pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\n' || tag[pos - 1] == '\t' || tag[pos - 1] == '\r');
        size_t p = pos + name.size();
        while (p < tag.size() && tag[p] == ' ') ++p;
        if (startOk && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && tag[p] == ' ') ++p;
            if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return std::nullopt;
            const char q = tag[p];
            const size_t close = tag.find(q, p + 1);
            if (close == std::string_view::npos) return std::nullopt;
            return tag.substr(p + 1, close - p - 1);
        }
        pos += name.size();
    }
    return std::nullopt;
}

}  // namespace

bool readImageSize(std::string_view bytes, bool isSvg, glm::vec2& size) {
    if (!isSvg) {
        static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // 24 bytes reach just past the height: signature 8, chunk length 4, "IHDR" 4, width 4,
        // height 4.
        if (bytes.size() < 24 || !std::equal(sig, sig + 8, reinterpret_cast<const unsigned char*>(bytes.data())) ||
            bytes.substr(12, 4) != "IHDR")
            return false;
        auto be32 = [&](size_t at) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
            // Most significant byte first: 0, 0, 1, 0 gives 256. The casts keep a high first byte
            // from overflowing int.
            return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        };
        const uint32_t w = be32(16), h = be32(20);
        if (w == 0 || h == 0 || w > 65536 || h > 65536) return false;
        size = {float(w), float(h)};
        return true;
    }
    const size_t open = bytes.find("<svg");
    if (open == std::string_view::npos) return false;
    // The whole opening tag must lie within bytes, and scanFolder() passes only the first 4096 of
    // a file.
    const size_t close = bytes.find('>', open);
    if (close == std::string_view::npos) return false;
    const std::string_view tag = bytes.substr(open, close - open);
    float w = 0, h = 0;
    auto wa = svgAttribute(tag, "width"), ha = svgAttribute(tag, "height");
    if (wa && ha && leadingNumber(*wa, w) && leadingNumber(*ha, h)) {
        size = {w, h};
        return true;
    }
    // The last two of the four numbers count: "0 0 64 32" and "0,0,64,32" both give 64 x 32. This
    // also serves when only one of width and height is usable.
    if (auto vb = svgAttribute(tag, "viewBox")) {
        std::string s(*vb);
        std::replace(s.begin(), s.end(), ',', ' ');
        std::istringstream in(s);
        float x, y;
        if (in >> x >> y >> w >> h && w > 0 && h > 0 && w <= 1.0e6f && h <= 1.0e6f) {
            size = {w, h};
            return true;
        }
    }
    return false;
}

size_t SpriteLibrary::scanFolder(const std::string& root, float pixelsPerUnit) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        Log::error("Sprite folder \"" + root + "\" cannot be read; no sprites were added from it.");
        return 0;
    }
    std::vector<fs::path> files;
    // An error while walking ends the loop; the files found until then are still added.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Case counts: a file ending in ".PNG" is passed over.
        const std::string ext = it->path().extension().string();
        if (ext == ".svg" || ext == ".png") files.push_back(it->path());
    }
    // Directory order is unspecified. Once sorted, "a.svg" comes after "a.png", so of two files
    // with the same sprite name the SVG wins every time, though added counts both.
    std::sort(files.begin(), files.end());
    size_t added = 0;
    for (const auto& f : files) {
        SpriteInfo s;
        fs::path rel = fs::relative(f, root, ec);
        if (ec) continue;
        // With root "sprites", "sprites/run/walk_0.png" becomes "run/walk_0", with forward slashes
        // on every platform.
        rel.replace_extension();
        s.name = rel.generic_string();
        s.path = f.string();
        s.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
        std::ifstream in(f, std::ios::binary);
        std::string head(4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // A short file leaves gcount() below 4096 and one that cannot be opened leaves 0, which
        // ends in the 100 x 100 fallback below.
        head.resize(static_cast<size_t>(in.gcount()));
        if (!readImageSize(head, f.extension() == ".svg", s.pixelSize)) {
            s.pixelSize = {100.0f, 100.0f};
            Log::error("Sprite file \"" + f.string() + "\" has no readable size; it is used as 100 x 100 pixels.");
        }
        add(std::move(s));
        ++added;
    }
    return added;
}

void FontLibrary::add(std::string name, std::string path) {
    // name is copied here because it is still needed as the default and as the key. The first font
    // added serves texts that name none.
    FontInfo f{name, std::move(path)};
    if (default_.empty()) default_ = name;
    fonts_.insert_or_assign(std::move(name), std::move(f));
}

bool FontLibrary::contains(std::string_view name) const { return fonts_.find(name) != fonts_.end(); }

const FontInfo* FontLibrary::resolve(std::string_view name) {
    if (name.empty()) name = default_;
    if (auto it = fonts_.find(name); it != fonts_.end()) return &it->second;
    if (fonts_.empty()) {
        auto it = stand_ins_.find(name);
        // While no font is loaded, any name gets an entry with an empty path, so callers still
        // receive a non-null result.
        if (it == stand_ins_.end()) it = stand_ins_.emplace(std::string(name), FontInfo{std::string(name), {}}).first;
        return &it->second;
    }
    if (reported_.insert(std::string(name)).second) {
        if (name.empty())
            Log::error("No default font is set; texts without a font draw nothing.");
        else
            Log::error("Font \"" + std::string(name) + "\" is not among the loaded fonts; texts in it draw nothing.");
    }
    return nullptr;
}

}  // namespace engine
