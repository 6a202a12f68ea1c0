#include "import/SheetFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace picture_import {
namespace {

using Pt = std::array<double, 2>;

constexpr int kWorkSide = 640;         // the small picture's longer side, about
constexpr double kStep = 0.10;         // neighbours joined when their brightness differs by less
constexpr double kEdge = 0.18;         // an edge: this much darker within three pixels
constexpr double kDarkerTable = 0.88;  // the table around is at most this bright against the sheet

// The picture shrunk by a whole factor (box average), so the sheet is looked at small.
GrayPicture shrink(const GrayPicture& p, int f) {
    GrayPicture s{std::max(1, p.width / f), std::max(1, p.height / f), {}};
    s.v.resize(size_t(s.width) * s.height);
    std::vector<uint32_t> acc(size_t(s.width));
    for (int y = 0; y < s.height; ++y) {
        std::fill(acc.begin(), acc.end(), 0u);
        for (int dy = 0; dy < f; ++dy) {
            const uint8_t* r = &p.v[size_t(y * f + dy) * p.width];
            for (int x = 0; x < s.width; ++x)
                for (int dx = 0; dx < f; ++dx) acc[size_t(x)] += r[x * f + dx];
        }
        for (int x = 0; x < s.width; ++x) s.v[size_t(y) * s.width + x] = uint8_t(acc[size_t(x)] / uint32_t(f * f));
    }
    return s;
}

double cross(const Pt& o, const Pt& a, const Pt& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

std::vector<Pt> convexHull(std::vector<Pt> p) {
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    std::vector<Pt> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;  // counter-clockwise in x-right, y-up terms (clockwise on the screen)
}

double quadArea(const std::array<Pt, 4>& q) {
    double a = 0;
    for (int i = 0; i < 4; ++i) a += q[i][0] * q[(i + 1) % 4][1] - q[(i + 1) % 4][0] * q[i][1];
    return std::abs(a) / 2;
}

// The quadrilateral of largest area with its corners on the hull.
std::array<Pt, 4> largestQuad(const std::vector<Pt>& hull) {
    std::vector<Pt> h = hull;
    // A hull of many points is thinned evenly first; the sides are fitted again afterwards.
    if (h.size() > 120) {
        std::vector<Pt> t;
        for (size_t i = 0; i < 120; ++i) t.push_back(h[i * h.size() / 120]);
        h = t;
    }
    const size_t n = h.size();
    std::array<Pt, 4> best{};
    double bestArea = -1;
    auto tri = [&](size_t a, size_t b, size_t c) { return std::abs(cross(h[a], h[b], h[c])) / 2; };
    for (size_t i = 0; i < n; ++i)
        for (size_t k = i + 2; k < n; ++k) {
            size_t bj = i + 1, bl = k + 1;
            double aj = -1, al = -1;
            for (size_t j = i + 1; j < k; ++j)
                if (tri(i, j, k) > aj) aj = tri(i, j, k), bj = j;
            for (size_t l = k + 1; l < n + i; ++l)
                if (tri(k, l % n, i) > al) al = tri(k, l % n, i), bl = l % n;
            if (aj < 0 || al < 0) continue;
            if (aj + al > bestArea) {
                bestArea = aj + al;
                best = {h[i], h[bj], h[k], h[bl]};
            }
        }
    return best;
}

// A line a x + b y = c with a^2 + b^2 = 1 fitted through points (total least squares).
struct Line {
    double a = 0, b = 0, c = 0;
};
bool fitLine(const std::vector<Pt>& pts, Line& out) {
    if (pts.size() < 8) return false;
    double mx = 0, my = 0;
    for (const Pt& p : pts) mx += p[0], my += p[1];
    mx /= double(pts.size());
    my /= double(pts.size());
    double sxx = 0, sxy = 0, syy = 0;
    for (const Pt& p : pts) {
        const double dx = p[0] - mx, dy = p[1] - my;
        sxx += dx * dx, sxy += dx * dy, syy += dy * dy;
    }
    // The normal is the eigenvector of the smaller eigenvalue.
    const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);  // the line's direction
    out.a = -std::sin(theta);
    out.b = std::cos(theta);
    out.c = out.a * mx + out.b * my;
    return true;
}
bool meet(const Line& l, const Line& m, Pt& p) {
    const double d = l.a * m.b - l.b * m.a;
    if (std::abs(d) < 1e-9) return false;
    p = {(l.c * m.b - l.b * m.c) / d, (l.a * m.c - l.c * m.a) / d};
    return true;
}

double length(const Pt& a, const Pt& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// The page's width over its height from its corners (top-left, top-right, bottom-right,
// bottom-left) in a photo whose principal point is (u0, v0): the focal length from the
// perspective, then the ratio of the sheet's sides in space.
double pageAspect(const std::array<Pt, 4>& q, double u0, double v0) {
    auto h = [&](const Pt& p) { return std::array<double, 3>{p[0] - u0, p[1] - v0, 1.0}; };
    const auto m1 = h(q[0]), m2 = h(q[1]), m3 = h(q[3]), m4 = h(q[2]);
    auto cr = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    const auto c14 = cr(m1, m4);
    const double k2 = dot(c14, m3) / dot(cr(m2, m4), m3), k3 = dot(c14, m2) / dot(cr(m3, m4), m2);
    std::array<double, 3> n2{}, n3{};
    for (int i = 0; i < 3; ++i) n2[i] = k2 * m2[i] - m1[i], n3[i] = k3 * m3[i] - m1[i];
    const double sides =
        (length(q[0], q[1]) + length(q[3], q[2])) / std::max(1e-9, length(q[0], q[3]) + length(q[1], q[2]));
    const double scale = std::max(std::abs(u0), std::abs(v0)) * 2;
    if (std::abs(n2[2]) < 1e-6 || std::abs(n3[2]) < 1e-6 || !std::isfinite(k2) || !std::isfinite(k3)) {
        const double r = std::sqrt((n2[0] * n2[0] + n2[1] * n2[1]) / std::max(1e-12, n3[0] * n3[0] + n3[1] * n3[1]));
        return std::isfinite(r) && r > 0 ? r : sides;
    }
    const double f2 = -(n2[0] * n3[0] + n2[1] * n3[1]) / (n2[2] * n3[2]);
    // A focal length the perspective cannot give (too weak to measure, or none a camera has):
    // the sides' lengths say it well enough then.
    if (!(f2 > 0) || std::sqrt(f2) < 0.2 * scale || std::sqrt(f2) > 20 * scale) return sides;
    const double r = std::sqrt((n2[0] * n2[0] + n2[1] * n2[1] + f2 * n2[2] * n2[2]) /
                               (n3[0] * n3[0] + n3[1] * n3[1] + f2 * n3[2] * n3[2]));
    return std::isfinite(r) && r > 0 ? r : sides;
}

// The 3 x 3 map from the rectangle (0,0)-(w,h) onto the quadrilateral q (top-left first).
std::array<double, 9> rectToQuad(double w, double h, const std::array<Pt, 4>& q) {
    // Unit square to quadrilateral (the classic closed form), then scaled by 1/w, 1/h.
    const double x0 = q[0][0], y0 = q[0][1], x1 = q[1][0], y1 = q[1][1], x2 = q[2][0], y2 = q[2][1], x3 = q[3][0],
                 y3 = q[3][1];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double a, b, c, d, e, f, g, hh;
    if (std::abs(sx) < 1e-12 && std::abs(sy) < 1e-12) {
        a = x1 - x0, b = x2 - x1, c = x0, d = y1 - y0, e = y2 - y1, f = y0, g = 0, hh = 0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / den;
        hh = (dx1 * sy - sx * dy1) / den;
        a = x1 - x0 + g * x1, b = x3 - x0 + hh * x3, c = x0;
        d = y1 - y0 + g * y1, e = y3 - y0 + hh * y3, f = y0;
    }
    // (u, v) in the unit square: x = (a u + b v + c) / (g u + hh v + 1), ...
    return {a / w, b / h, c, d / w, e / h, f, g / w, hh / h, 1};
}

}  // namespace

namespace {

// The small picture the sheet is looked for in, with the drawing's lines closed away.
struct Work {
    int w = 0, h = 0;
    std::vector<uint8_t> closed;
    // Where the brightness changes by more than kEdge within a pixel's 3 x 3 neighbours: an edge
    // (the sheet's against the table), which the growing does not cross. Along a slanted edge
    // the pixels the edge cuts blend sheet and table by steps small enough to walk down.
    std::vector<uint8_t> edge;
    std::vector<uint8_t> wall;  // the edges widened by `clear`
    int clear = 0;
    int floor = 0;  // nothing darker than this joins the sheet
};

std::array<int, 4> neighbours(const Work& k, int p) {
    const int x = p % k.w, y = p / k.w;
    return {x > 0 ? p - 1 : -1, x + 1 < k.w ? p + 1 : -1, y > 0 ? p - k.w : -1, y + 1 < k.h ? p + k.w : -1};
}

// Grows `in` from the seeds through neighbours whose brightness differs by less than kStep.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
void grow(const Work& k, std::vector<uint8_t>& in, std::vector<int> stack) {
    for (int p : stack) in[size_t(p)] = 1;
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int vp = k.closed[size_t(p)];
        for (int q : neighbours(k, p)) {
            if (q < 0 || in[size_t(q)]) continue;
            const int vq = k.closed[size_t(q)];
            if (vq < k.floor || k.wall[size_t(q)] || std::abs(vq - vp) > kStep * std::max(vp, vq)) continue;
            in[size_t(q)] = 1;
            stack.push_back(q);
        }
    }
    // Back out to the edges it kept clear of, never across one: `clear` steps at most.
    std::vector<int> ring;
    for (size_t p = 0; p < in.size(); ++p)
        if (in[p]) ring.push_back(int(p));
    for (int step = 0; step <= k.clear && !ring.empty(); ++step) {
        std::vector<int> next;
        for (int p : ring) {
            const int x = p % k.w, y = p / k.w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx < 0 || y + dy < 0 || x + dx >= k.w || y + dy >= k.h) continue;
                    const int q = p + dy * k.w + dx;
                    if (in[size_t(q)] || k.edge[size_t(q)] || k.closed[size_t(q)] < k.floor) continue;
                    in[size_t(q)] = 1;
                    next.push_back(q);
                }
        }
        ring = std::move(next);
    }
    // The edge's own pixels that are more sheet than table (brighter than halfway between the
    // sheet beside them and the darkest of their neighbours) are the sheet's, so its outline is
    // where the edge is.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<int> add;
        for (size_t p = 0; p < in.size(); ++p) {
            if (in[p] || !k.edge[p]) continue;
            int sheet = -1, darkest = 255;
            for (int q : neighbours(k, int(p))) {
                if (q < 0) continue;
                if (in[size_t(q)]) sheet = std::max(sheet, int(k.closed[size_t(q)]));
                darkest = std::min(darkest, int(k.closed[size_t(q)]));
            }
            if (sheet >= 0 && 2 * int(k.closed[p]) >= sheet + darkest) add.push_back(int(p));
        }
        for (int p : add) in[size_t(p)] = 1;
    }
}

// Holes (dark shapes wider than the closing) are the sheet's too: whatever the outside cannot
// reach from the picture's edge.
void fillHoles(const Work& k, std::vector<uint8_t>& in) {
    const int w = k.w, h = k.h;
    std::vector<uint8_t> outside(in.size(), 0);
    std::vector<int> stack;
    auto from = [&](int p) {
        if (!in[size_t(p)] && !outside[size_t(p)]) outside[size_t(p)] = 1, stack.push_back(p);
    };
    for (int x = 0; x < w; ++x) from(x), from((h - 1) * w + x);
    for (int y = 0; y < h; ++y) from(y * w), from(y * w + w - 1);
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        for (int q : neighbours(k, p))
            if (q >= 0) from(q);
    }
    for (size_t i = 0; i < in.size(); ++i) in[i] = !outside[i];
}

enum class Verdict { Sheet, NotASheet, PaperAround };

// Whether the grown region is a sheet on a table; its corners in `q` (in the small picture).
// PaperAround: a quadrilateral, but with paper as bright as it just outside (a printed border
// inside the sheet's own margin): `more` gets where that paper is.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
Verdict judge(const Work& k, const std::vector<uint8_t>& in, std::array<Pt, 4>& q, std::vector<int>& more) {
    const int w = k.w, h = k.h;
    const size_t n = in.size();
    // A region that runs along the picture's edge is no sheet on a table (a scan, a page cropped
    // to, a drawing file, a photo of a wall).
    int onEdge = 0, area = 0;
    for (int x = 0; x < w; ++x) onEdge += in[size_t(x)] + in[size_t(h - 1) * w + x];
    for (int y = 1; y + 1 < h; ++y) onEdge += in[size_t(y) * w] + in[size_t(y) * w + w - 1];
    for (size_t i = 0; i < n; ++i) area += in[i];
    if (onEdge > (w + h) / 25 || area < int(n / 10)) return Verdict::NotASheet;

    // The region's edge points, its hull, the largest quadrilateral, each side fitted again.
    std::vector<Pt> edge;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in[size_t(y) * w + x]) continue;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || !in[size_t(y) * w + x - 1] ||
                !in[size_t(y) * w + x + 1] || !in[size_t(y - 1) * w + x] || !in[size_t(y + 1) * w + x])
                edge.push_back({x + 0.5, y + 0.5});
        }
    const std::vector<Pt> hull = convexHull(edge);
    if (hull.size() < 4) return Verdict::NotASheet;
    q = largestQuad(hull);
    // Each side fitted to the edge points near it, twice: the hull's corners may be cut off
    // (a corner bent, or the growing kept from it), so the first fits take wider bands.
    for (const double band : {10.0, 4.0, 1.5}) {
        std::array<Line, 4> sides{};
        for (int i = 0; i < 4; ++i) {
            const Pt a = q[size_t(i)], b = q[size_t((i + 1) % 4)];
            const double len = length(a, b);
            if (len < 8) return Verdict::NotASheet;
            const double ux = (b[0] - a[0]) / len, uy = (b[1] - a[1]) / len;
            std::vector<Pt> near;
            for (const Pt& p : edge) {
                const double t = (p[0] - a[0]) * ux + (p[1] - a[1]) * uy;
                const double d = std::abs(-(p[0] - a[0]) * uy + (p[1] - a[1]) * ux);
                if (t > 0.15 * len && t < 0.85 * len && d < band) near.push_back(p);
            }
            if (!fitLine(near, sides[size_t(i)])) sides[size_t(i)] = {-uy, ux, -uy * a[0] + ux * a[1]};
        }
        for (int i = 0; i < 4; ++i) {
            Pt p;
            if (!meet(sides[size_t((i + 3) % 4)], sides[size_t(i)], p)) return Verdict::NotASheet;
            q[size_t(i)] = p;
        }
    }
    Pt centre{0, 0};
    for (const Pt& p : q) centre[0] += p[0] / 4, centre[1] += p[1] / 4;
    // The edge points sit half a pixel inside the region's outline: the corners move out to it.
    for (Pt& p : q) {
        const double d = length(p, centre);
        if (d > 1) p = {centre[0] + (p[0] - centre[0]) * (d + 0.5) / d, centre[1] + (p[1] - centre[1]) * (d + 0.5) / d};
    }

    // Plausible as a sheet: convex, corners 40-140 degrees, filling its quadrilateral.
    const double qa = quadArea(q);
    if (qa < double(n) / 10 || double(area) < 0.85 * qa || double(area) > 1.1 * qa) return Verdict::NotASheet;
    const bool turn = cross(q[3], q[0], q[1]) > 0;
    for (int i = 0; i < 4; ++i) {
        const Pt& p = q[size_t((i + 3) % 4)];
        const Pt& c = q[size_t(i)];
        const Pt& nx = q[size_t((i + 1) % 4)];
        const double cosine = ((p[0] - c[0]) * (nx[0] - c[0]) + (p[1] - c[1]) * (nx[1] - c[1])) /
                              std::max(1e-9, length(p, c) * length(nx, c));
        const double ang = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / M_PI;
        if (ang < 40 || ang > 140 || (cross(p, c, nx) > 0) != turn) return Verdict::NotASheet;
    }
    const double sideA = length(q[0], q[1]), sideC = length(q[2], q[3]), sideB = length(q[1], q[2]),
                 sideD = length(q[3], q[0]);
    if (std::max(sideA, sideC) > 3 * std::min(sideA, sideC) || std::max(sideB, sideD) > 3 * std::min(sideB, sideD))
        return Verdict::NotASheet;

    // The table is darker than the sheet along every side, a little way out and further.
    const double diag = std::hypot(double(w), double(h));
    auto at = [&](double x, double y) -> int {
        if (x < 0 || y < 0 || x >= w || y >= h) return -1;
        return int(y) * w + int(x);
    };
    auto median = [](std::vector<int>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // The sheet's brightness: samples of the region (inside points on a printed frame or a line,
    // much darker, say nothing about the table beside them).
    int level = 0;
    {
        std::vector<int> v;
        for (size_t p = 0; p < n; p += 7)
            if (in[p]) v.push_back(k.closed[p]);
        if (v.empty()) return Verdict::NotASheet;
        level = median(v);
    }
    more.clear();
    bool paperAround = false;
    for (int i = 0; i < 4; ++i) {
        const Pt a = q[size_t(i)], b = q[size_t((i + 1) % 4)];
        const double len = length(a, b), nx = (b[1] - a[1]) / len, ny = -(b[0] - a[0]) / len;
        const double sgn = ((a[0] - centre[0]) * nx + (a[1] - centre[1]) * ny) > 0 ? 1 : -1;  // outwards
        // Each point outside against the sheet just inside it at the same place along the side,
        // so light falling off or a shadow across both changes nothing.
        std::array<std::vector<int>, 3> ratio, where;  // per mille
        const double offs[3] = {0.012, 0.025, 0.05};
        int inside = 0;
        for (int s = 1; s < 40; ++s) {
            const double t = 0.1 + 0.8 * s / 40.0;
            const double px = a[0] + (b[0] - a[0]) * t, py = a[1] + (b[1] - a[1]) * t;
            const int pi = at(px - sgn * nx * 0.03 * diag, py - sgn * ny * 0.03 * diag);
            if (pi < 0 || k.closed[size_t(pi)] < level / 2) continue;
            ++inside;
            for (int o = 0; o < 3; ++o) {
                const int po = at(px + sgn * nx * offs[o] * diag, py + sgn * ny * offs[o] * diag);
                if (po < 0) continue;
                ratio[size_t(o)].push_back(1000 * k.closed[size_t(po)] / k.closed[size_t(pi)]);
                where[size_t(o)].push_back(po);
            }
        }
        // A side too near the picture's edge to see the table beyond it: a page with a printed
        // border close to the edge would be cut inside its border.
        if (inside < 10 || ratio[0].size() < 10 || ratio[1].size() < 10) return Verdict::NotASheet;
        for (int o = 0; o < 3; ++o) {
            if (ratio[size_t(o)].size() < 10) continue;
            std::vector<int> v = ratio[size_t(o)];
            if (median(v) <= 1000 * kDarkerTable) continue;
            paperAround = true;
            for (size_t j = 0; j < where[size_t(o)].size(); ++j)
                if (ratio[size_t(o)][j] > 950 && !in[size_t(where[size_t(o)][j])] &&
                    k.closed[size_t(where[size_t(o)][j])] > level * 3 / 5)
                    more.push_back(where[size_t(o)][j]);
        }
    }
    return paperAround ? Verdict::PaperAround : Verdict::Sheet;
}

}  // namespace

SheetCorners findSheet(const GrayPicture& photo) {
    if (photo.width < 64 || photo.height < 64) return {};
    const int f = std::max(1, (std::max(photo.width, photo.height) + kWorkSide / 2) / kWorkSide);
    const GrayPicture small = shrink(photo, f);
    Work k;
    k.w = small.width;
    k.h = small.height;
    const int w = k.w, h = k.h;
    // The drawing's lines (a few pixels wide here) are closed away; wider dark things stay.
    const int rc = std::max(1, int(std::lround(0.004 * std::max(w, h))));
    k.closed = squareExtreme(squareExtreme(small.v, w, h, rc, true), w, h, rc, false);
    {
        const std::vector<uint8_t> hi = squareExtreme(k.closed, w, h, 1, true),
                                   lo = squareExtreme(k.closed, w, h, 1, false);
        k.edge.resize(k.closed.size());
        for (size_t i = 0; i < k.edge.size(); ++i) k.edge[i] = hi[i] - lo[i] > kEdge * hi[i];
        // The growing keeps a few pixels clear of every edge, so a short stretch where the
        // sheet's edge does not show (a shadow's edge running along it) lets nothing through.
        k.clear = std::max(2, int(std::lround(0.01 * std::max(w, h))));
        k.wall = squareExtreme(k.edge, w, h, k.clear, true);
    }

    // The seed: the brightest place in the middle fifth of each side.
    int seed = -1;
    for (int y = h * 2 / 5; y < h * 3 / 5; ++y)
        for (int x = w * 2 / 5; x < w * 3 / 5; ++x)
            if (seed < 0 || k.closed[size_t(y) * w + x] > k.closed[size_t(seed)]) seed = y * w + x;
    if (seed < 0 || k.closed[size_t(seed)] < 40) return {};
    k.floor = k.closed[size_t(seed)] * 2 / 5;

    std::vector<uint8_t> in(size_t(w) * h, 0);
    grow(k, in, {seed});
    fillHoles(k, in);
    std::array<Pt, 4> q{};
    std::vector<int> more;
    Verdict v = judge(k, in, q, more);
    // A printed border thicker than the closing stops the growing inside it: the sheet's own
    // margin beyond it is grown too, and the whole judged again (twice at most: a frame in a frame).
    for (int round = 0; round < 3 && v == Verdict::PaperAround && !more.empty(); ++round) {
        grow(k, in, more);
        fillHoles(k, in);
        v = judge(k, in, q, more);
    }
    if (v != Verdict::Sheet) return {};

    // Top-left first, turned as little as possible: the corner whose following side runs most
    // nearly to the right (the nearer the picture's top-left, the likelier, between two alike).
    if (cross(q[0], q[1], q[2]) < 0) std::swap(q[1], q[3]);  // clockwise on the screen
    int first = 0;
    double bestScore = -1e18;
    for (int i = 0; i < 4; ++i) {
        const Pt a = q[size_t(i)], b = q[size_t((i + 1) % 4)];
        const double dir = (b[0] - a[0]) / std::max(1e-9, length(a, b));
        const double score = dir * 10 - (a[0] + a[1]) / (w + h);
        if (score > bestScore) bestScore = score, first = i;
    }
    SheetCorners out;
    out.found = true;
    for (int i = 0; i < 4; ++i) {
        const Pt& p = q[size_t((first + i) % 4)];
        out.corner[size_t(i)] = {p[0] * f, p[1] * f};
    }
    out.aspect = pageAspect(out.corner, photo.width / 2.0, photo.height / 2.0);
    if (!(out.aspect > 1.0 / 3) || !(out.aspect < 3)) return {};
    return out;
}

GrayPicture warpSheet(const GrayPicture& photo, const SheetCorners& sheet, int width, int height) {
    // The straightened sheet at about the resolution the photo gives it (at most twice the
    // fitted size), then area-fitted into the paper, so a thin line is never skipped.
    const double fitScale = std::min(width / sheet.aspect, double(height));
    const int fw = std::max(1, int(std::lround(fitScale * sheet.aspect))), fh = std::max(1, int(std::lround(fitScale)));
    const auto& c = sheet.corner;
    const double shown = std::max((length(c[0], c[1]) + length(c[3], c[2])) / 2 / fw,
                                  (length(c[0], c[3]) + length(c[1], c[2])) / 2 / fh);
    const double up = std::clamp(shown, 1.0, 2.0);
    const int tw = std::max(1, int(std::lround(fw * up))), th = std::max(1, int(std::lround(fh * up)));
    const std::array<double, 9> m = rectToQuad(tw, th, c);
    // A sliver of the sheet's edge is left out (0.4 % a side): the table just beyond the corners'
    // last pixel would be a dark line along the paper's edge.
    const double inset = 0.004;
    GrayPicture straight{tw, th, std::vector<uint8_t>(size_t(tw) * th, 255)};
    for (int y = 0; y < th; ++y) {
        uint8_t* o = &straight.v[size_t(y) * tw];
        const double v = th * inset + (y + 0.5) * (1 - 2 * inset);
        for (int x = 0; x < tw; ++x) {
            const double u = tw * inset + (x + 0.5) * (1 - 2 * inset);
            const double den = m[6] * u + m[7] * v + m[8];
            const double sx = (m[0] * u + m[1] * v + m[2]) / den - 0.5, sy = (m[3] * u + m[4] * v + m[5]) / den - 0.5;
            if (!(sx >= 0 && sy >= 0 && sx <= photo.width - 1 && sy <= photo.height - 1)) continue;
            const int x0 = int(sx), y0 = int(sy), x1 = std::min(x0 + 1, photo.width - 1),
                      y1 = std::min(y0 + 1, photo.height - 1);
            const double fx = sx - x0, fy = sy - y0;
            const uint8_t* r0 = &photo.v[size_t(y0) * photo.width];
            const uint8_t* r1 = &photo.v[size_t(y1) * photo.width];
            const double top = r0[x0] + (r0[x1] - r0[x0]) * fx, bot = r1[x0] + (r1[x1] - r1[x0]) * fx;
            o[x] = uint8_t(std::clamp(int(top + (bot - top) * fy + 0.5), 0, 255));
        }
    }
    return fitInto(straight, width, height);
}

GrayPicture fitPage(const GrayPicture& picture, int width, int height, SheetCorners* found) {
    const SheetCorners sheet = findSheet(picture);
    if (found) *found = sheet;
    return sheet.found ? warpSheet(picture, sheet, width, height) : fitInto(picture, width, height);
}

}  // namespace picture_import
