// Sketches: assets-src/sketches/NN-<subject>.svg -> "sketch/00NN/b" (line art, transparent
// elsewhere) and "sketch/00NN/a" (region map: white where colourable, black under the line's
// solid core; see RegionMap.h for the rule). Leaks and region counts outside 30..250 fail the run.
#include <librsvg/rsvg.h>

#include <cstdio>
#include <stdexcept>

#include "Draw.h"
#include "Generator.h"
#include "regionmap/RegionMap.h"

namespace assetgen {

namespace fs = std::filesystem;

// Turns each sketch drawing into the pair of pictures the colouring needs, and stops on drawings
// that would not colour well. addSketchJobs looks up the source for each number and queues a job;
// the job renders the svg at paper size, passes its alpha channel to buildRegionMap, checks the
// result and then writes both pictures. The checks throw before anything is written, so a rejected
// sketch yields neither picture.
constexpr int kMinRegions = 30;
constexpr int kMaxRegions = 250;
// The one colour of the line art. The drawing's own colours are dropped and just its alpha counts,
// so even an opaque white shape in the svg becomes line.
constexpr uint8_t kInk[3] = {58, 46, 50};

// Draws the document into a w x h viewport at the origin, and throws with the file name if it
// cannot be loaded or rendered.
void renderSvg(const fs::path& file, cairo_t* cr, int w, int h) {
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &err);
    if (!handle) {
        std::string msg = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        throw std::runtime_error("cannot read " + file.string() + ": " + msg);
    }
    RsvgRectangle vp{0, 0, double(w), double(h)};
    const bool ok = rsvg_handle_render_document(handle, cr, &vp, &err);
    // The message is copied before the error that owns it is freed, and both the error and the
    // handle are released before the throw, so the failing path leaks nothing.
    std::string msg = (!ok && err) ? err->message : "";
    if (err) g_error_free(err);
    g_object_unref(handle);
    if (!ok) throw std::runtime_error("cannot render " + file.string() + ": " + msg);
}

static void makeSketch(const Context& ctx, int number, const fs::path& svg) {
    Surface s(kPaperW, kPaperH);
    renderSvg(svg, s.cr(), kPaperW, kPaperH);
    Image art = fromSurface(s.surface());

    std::vector<uint8_t> alpha(size_t(kPaperW) * kPaperH);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = art.rgba[i * 4 + 3];
    const RegionMap map = buildRegionMap(kPaperW, kPaperH, alpha);
    const CheckResult& res = map.check;
    const std::string name = "sketch " + twoDigits(number) + " (" + svg.filename().string() + ")";
    for (const auto* leaks : {&res.leaks, &map.finalLeaks}) {
        if (leaks->empty()) continue;
        std::string msg = name + ": " + std::to_string(leaks->size()) +
                          " region(s) leak into a neighbour through a gap of 4 px or less:";
        for (const auto& l : *leaks)
            msg += " [part of " + std::to_string(l.areaB) + " px near paper (" + std::to_string(l.x) + ", " +
                   std::to_string(l.y) + ") joins one of " + std::to_string(l.areaA) + " px]";
        throw std::runtime_error(msg);
    }
    if (map.regions != res.regions)
        throw std::runtime_error(name + ": the line's edge changes the regions (" + std::to_string(res.regions) +
                                 " with the whole line, " + std::to_string(map.regions) + " in the map)");
    if (res.regions < kMinRegions || res.regions > kMaxRegions)
        throw std::runtime_error(name + ": " + std::to_string(res.regions) + " regions, outside " +
                                 std::to_string(kMinRegions) + ".." + std::to_string(kMaxRegions));

    Image a(kPaperW, kPaperH), b(kPaperW, kPaperH);
    for (size_t i = 0; i < alpha.size(); ++i) {
        uint8_t* pa = &a.rgba[i * 4];
        uint8_t* pb = &b.rgba[i * 4];
        const uint8_t v = map.boundary[i] ? 0 : 255;
        pa[0] = pa[1] = pa[2] = v;
        pa[3] = 255;
        if (map.lineAlpha[i]) {
            pb[0] = kInk[0];
            pb[1] = kInk[1];
            pb[2] = kInk[2];
            pb[3] = map.lineAlpha[i];
        }
    }
    const std::string dir = "sketch/00" + twoDigits(number) + "/";
    ctx.out.png(dir + "a", a);
    ctx.out.png(dir + "b", b);
    std::printf("  %s: %d regions, %d speck(s) closed (%d px), %d edge px to regions, %d kept at seams\n", name.c_str(),
                res.regions, res.closedAreas, res.closedPixels, map.softToRegions, map.seamPixels);
}

// Returns an empty path when the folder or a matching file does not exist. Keep one file per
// number: with several matches the one listed last is returned.
fs::path sketchSource(const fs::path& src, int n) {
    const fs::path dir = src / "sketches";
    fs::path found;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string f = e.path().filename().string();
            // rfind at position 0 tests for a prefix, so 3 matches "03-cat.svg" but not
            // "103-cat.svg". The extension must be lower case.
            if (f.rfind(twoDigits(n) + "-", 0) == 0 && e.path().extension() == ".svg") found = e.path();
        }
    return found;
}

void addSketchJobs(const Context& ctx, Jobs& jobs) {
    const fs::path dir = ctx.src / "sketches";
    for (int n = 1; n <= 12; ++n) {
        const fs::path found = sketchSource(ctx.src, n);
        jobs.push_back({"sketch" + twoDigits(n), [&ctx, n, found, dir] {
                            // A source that was not found is reported when its job runs, not while
                            // queueing, so the other sketches are still queued.
                            if (found.empty())
                                throw std::runtime_error("no sketch source " +
                                                         (dir / (twoDigits(n) + "-<subject>.svg")).string());
                            makeSketch(ctx, n, found);
                        }});
    }
}

}  // namespace assetgen
