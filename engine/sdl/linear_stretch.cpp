#include "engine/sdl/linear_stretch.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::sdl {

namespace {

constexpr int kPrecision = 7;  // weights 0..128
constexpr int kOne = 1 << kPrecision;

// Where destination pixel i samples: source texel index (and index + 1) with weight w of the
// second, 0..kOne. SDL starts at the first pixel's centre and counts the pixels before texel 0
// and past the last pair as padding, drawn from the edge texel.
struct Axis {
    int start = 0, step = 0, before = 0, after = 0, count = 0, texels = 0;

    Axis(int src, int dst) : count(dst), texels(src) {
        step = int((Uint32(src) << 16) / Uint32(dst));
        start = int((Sint64(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
        int fp = start;
        for (int i = 0; i < dst; ++i, fp += step) {
            if (fp < 0) {
                ++before;
            } else if (int(Uint32(fp) >> 16) > src - 2) {
                ++after;
            }
        }
    }
    // The texel pair and weight of pixel i; `pad` true where SDL takes one texel (rows only).
    void at(int i, int& index, int& weight, bool& pad) const {
        pad = i < before || i > count - 1 - after;
        const int fp = start + i * step;
        if (!pad) {
            index = int(Uint32(fp) >> 16);
            weight = int((Uint32(fp) >> (16 - kPrecision)) & (kOne - 1));
        } else if (i < before) {
            index = 0, weight = 0;
        } else {
            index = texels - 2, weight = kOne;
        }
    }
};

}  // namespace

bool exactLinearStretch() {
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

bool stretchPart(const SDL_Surface& src, const SDL_Rect& from, const SDL_Rect& dst, const SDL_Rect& part, Uint32* out,
                 int outPitch) {
    if (from.w < 2 || from.h < 2 || dst.w <= 0 || dst.h <= 0 || from.w > 0xFFFF || from.h > 0xFFFF || dst.w > 0xFFFF ||
        dst.h > 0xFFFF)
        return false;
    if (from.x < 0 || from.y < 0 || from.x + from.w > src.w || from.y + from.h > src.h) return false;
    if (part.x < dst.x || part.y < dst.y || part.x + part.w > dst.x + dst.w || part.y + part.h > dst.y + dst.h)
        return false;
    const Axis cols(from.w, dst.w), rows(from.h, dst.h);
    std::vector<int> index(size_t(part.w)), weight(size_t(part.w));
    for (int x = 0; x < part.w; ++x) {
        bool pad = false;  // a padded column is all one texel of its pair by its weight
        cols.at(part.x - dst.x + x, index[size_t(x)], weight[size_t(x)], pad);
    }
    const Uint8* base = static_cast<const Uint8*>(src.pixels) + from.y * src.pitch + from.x * 4;
    for (int y = 0; y < part.h; ++y) {
        const int i = part.y - dst.y + y;
        int row = 0, h0 = 0;
        bool pad = false;
        rows.at(i, row, h0, pad);
        // A padded row is the edge row alone: both rows of the pair that one.
        if (pad) row = i < rows.before ? 0 : from.h - 1, h0 = 0;
        const int h1 = kOne - h0;
        const Uint8* r0 = base + row * src.pitch;
        const Uint8* r1 = pad ? r0 : r0 + src.pitch;
        Uint8* o = reinterpret_cast<Uint8*>(out) + y * outPitch;
        // Down first, kept to 15 bits, then across, as SDL's SSE2 stretch adds them.
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), down0 = _mm_set1_epi16(short(h1)), down1 = _mm_set1_epi16(short(h0));
        for (int x = 0; x < part.w; ++x) {
            const int at = index[size_t(x)] * 4, w1 = weight[size_t(x)];
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + at));  // texels at, at + 1
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + at));
            const __m128i k = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), down0),
                                            _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), down1));
            const __m128i across = _mm_madd_epi16(_mm_unpacklo_epi16(k, _mm_srli_si128(k, 8)),
                                                  _mm_set1_epi32(int(Uint32(w1) << 16 | Uint32(kOne - w1))));
            const __m128i v = _mm_srli_epi32(across, 2 * kPrecision);
            const int pixel = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), zero));
            std::memcpy(o + x * 4, &pixel, 4);
        }
#else
        for (int x = 0; x < part.w; ++x) {
            const Uint8* a = r0 + index[size_t(x)] * 4;
            const Uint8* b = r1 + index[size_t(x)] * 4;
            const int w1 = weight[size_t(x)], w0 = kOne - w1;
            for (int c = 0; c < 4; ++c) {
                const int left = h1 * a[c] + h0 * b[c], right = h1 * a[4 + c] + h0 * b[4 + c];
                o[x * 4 + c] = Uint8((w0 * left + w1 * right) >> (2 * kPrecision));
            }
        }
#endif
    }
    return true;
}

}  // namespace engine::sdl
