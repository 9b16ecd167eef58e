#include "engine/sdl/mask_parts.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

// One screen row: the columns it covers fully and those where anything may show ([from, to)).
struct Row {
    int fullFrom = 0, fullTo = 0;
    int shownFrom = 0, shownTo = 0;
    bool full() const { return fullFrom < fullTo; }
    bool shown() const { return shownFrom < shownTo; }
};

void push(std::vector<SDL_Rect>& to, int x0, int x1, int y0, int y1) {
    if (x1 > x0 && y1 > y0) to.push_back({x0, y0, x1 - x0, y1 - y0});
}

}  // namespace

void splitMask(const AlphaRows& alpha, const SDL_FRect& quad, const SDL_FRect& uv, const SDL_Rect& area,
               MaskParts& out) {
    out.clear();
    if (area.w <= 0 || area.h <= 0) return;
    const int w = alpha.width, h = int(alpha.rows.size());
    const double kx = double(uv.w) * w / double(quad.w), ky = double(uv.h) * h / double(quad.h);  // texels a pixel
    if (w <= 0 || h <= 0 || !std::isfinite(kx) || !std::isfinite(ky) || kx == 0.0 || ky == 0.0) {
        out.partial.push_back(area);
        return;
    }
    // The texel coordinate at screen coordinate s is t0 + s * k. The margin takes in the filter's
    // neighbours and the renderer's rounding of the rectangle and of the part of it on the screen.
    const double tx0 = double(uv.x) * w - double(quad.x) * kx, ty0 = double(uv.y) * h - double(quad.y) * ky;
    const double mx = 3.0 + 3.0 * std::abs(kx), my = 3.0 + 3.0 * std::abs(ky);
    const int left = area.x, right = area.x + area.w;
    auto column = [&](double s) { return std::clamp(s, double(left), double(right)); };
    static thread_local std::vector<Row> rows;  // kept: no allocation a frame
    rows.assign(size_t(area.h), Row{});
    for (int y = area.y; y < area.y + area.h; ++y) {
        Row& row = rows[size_t(y - area.y)];
        const double a = ty0 + double(y) * ky, b = ty0 + double(y + 1) * ky;
        const double lo = std::min(a, b) - my, hi = std::max(a, b) + my;
        const double first = std::floor(lo), last = std::ceil(hi) - 1.0;
        if (last < 0.0 || first > double(h - 1)) continue;  // off the picture: nothing shows
        bool solid = first >= 0.0 && last <= double(h - 1);
        int solidFrom = 0, solidTo = w, shownFrom = w, shownTo = 0;
        for (int i = int(std::max(first, 0.0)); i <= int(std::min(last, double(h - 1))); ++i) {
            const AlphaRow& r = alpha.rows[size_t(i)];
            if (r.shownFrom < r.shownTo) {
                shownFrom = std::min(shownFrom, int(r.shownFrom));
                shownTo = std::max(shownTo, int(r.shownTo));
            }
            solidFrom = std::max(solidFrom, int(r.solidFrom));
            solidTo = std::min(solidTo, int(r.solidTo));
        }
        if (shownFrom >= shownTo) continue;
        // Pixels whose texels all lie within the solid run, and those whose texels reach the shown one.
        double s0 = (double(shownFrom) - mx - tx0) / kx, s1 = (double(shownTo) + mx - tx0) / kx;
        if (s0 > s1) std::swap(s0, s1);
        row.shownFrom = int(column(std::floor(s0)));
        row.shownTo = int(column(std::ceil(s1)));
        if (solid && solidFrom < solidTo) {
            double f0 = (double(solidFrom) + mx - tx0) / kx, f1 = (double(solidTo) - mx - tx0) / kx;
            if (f0 > f1) std::swap(f0, f1);
            row.fullFrom = std::max(row.shownFrom, int(column(std::ceil(f0))));
            row.fullTo = std::min(row.shownTo, int(column(std::floor(f1))));
        }
        if (!row.full()) row.fullFrom = row.fullTo = 0;
    }
    // Rows into bands while their edges stay within `slack` pixels: a band's full part is what all
    // its rows cover fully, its shown part what any of them may show.
    const int slack = std::clamp((area.w + area.h) / 100, 4, 32);
    for (size_t y0 = 0; y0 < rows.size();) {
        const Row& r0 = rows[y0];
        int lo[4] = {r0.fullFrom, r0.fullTo, r0.shownFrom, r0.shownTo};
        int hi[4] = {lo[0], lo[1], lo[2], lo[3]};
        size_t y1 = y0 + 1;
        for (; y1 < rows.size(); ++y1) {
            const Row& r = rows[y1];
            if (r.full() != r0.full() || r.shown() != r0.shown()) break;
            const int v[4] = {r.fullFrom, r.fullTo, r.shownFrom, r.shownTo};
            bool fits = true;
            for (int k = 0; k < 4 && fits; ++k) fits = std::max(hi[k], v[k]) - std::min(lo[k], v[k]) <= slack;
            if (!fits) break;
            for (int k = 0; k < 4; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
        }
        const int top = area.y + int(y0), bottom = area.y + int(y1);
        if (!r0.shown()) {
            push(out.none, left, right, top, bottom);
        } else {
            const int shownFrom = lo[2], shownTo = hi[3], fullFrom = hi[0], fullTo = lo[1];
            push(out.none, left, shownFrom, top, bottom);
            push(out.none, shownTo, right, top, bottom);
            if (r0.full() && fullFrom < fullTo) {
                push(out.partial, shownFrom, fullFrom, top, bottom);
                push(out.full, fullFrom, fullTo, top, bottom);
                push(out.partial, fullTo, shownTo, top, bottom);
            } else {
                push(out.partial, shownFrom, shownTo, top, bottom);
            }
        }
        y0 = y1;
    }
}

void splitQuad(const SDL_FRect& quad, const SDL_Rect& area, MaskParts& out) {
    out.clear();
    if (area.w <= 0 || area.h <= 0) return;
    const double x0 = std::ceil(double(quad.x)) + 1.0, y0 = std::ceil(double(quad.y)) + 1.0;
    const double x1 = std::floor(double(quad.x) + double(quad.w)) - 1.0;
    const double y1 = std::floor(double(quad.y) + double(quad.h)) - 1.0;
    const int left = area.x, top = area.y, right = area.x + area.w, bottom = area.y + area.h;
    const int fx0 = int(std::clamp(x0, double(left), double(right))),
              fx1 = int(std::clamp(x1, double(left), double(right)));
    const int fy0 = int(std::clamp(y0, double(top), double(bottom))),
              fy1 = int(std::clamp(y1, double(top), double(bottom)));
    if (fx1 <= fx0 || fy1 <= fy0) {
        out.partial.push_back(area);
        return;
    }
    push(out.full, fx0, fx1, fy0, fy1);
    push(out.partial, left, right, top, fy0);
    push(out.partial, left, right, fy1, bottom);
    push(out.partial, left, fx0, fy0, fy1);
    push(out.partial, fx1, right, fy0, fy1);
}

}  // namespace engine::sdl
