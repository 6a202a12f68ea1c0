#pragma once
// What every part of the generator gets: the source folder, the asset root, the fonts, and a list
// to which it adds its jobs (each job makes one or a few files and may run on any thread).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

#include "Output.h"

namespace assetgen {

constexpr int kPaperW = 1613;
constexpr int kPaperH = 1042;

struct Context {
    std::filesystem::path src;
    Output out;
    std::string fontRegular;  // Hangul-capable text face
    std::string fontBold;
    std::string fontRound;  // rounded display face for titles and captions
};

struct Job {
    std::string name;
    std::function<void()> run;
};
using Jobs = std::vector<Job>;

// Two-digit resource numbers: 7 -> "07", 12 -> "12".
inline std::string twoDigits(int n) { return (n <= 9 ? "0" : "") + std::to_string(n); }

// The source of sketch n (assets-src/sketches/NN-<subject>.svg), empty when there is none, and
// the SVG drawn into cr scaled to w x h.
std::filesystem::path sketchSource(const std::filesystem::path& src, int n);
void renderSvg(const std::filesystem::path& file, cairo_t* cr, int w, int h);

void addSketchJobs(const Context& ctx, Jobs& jobs);
void addPaletteJobs(const Context& ctx, Jobs& jobs);
void addPatternJobs(const Context& ctx, Jobs& jobs);
void addStampJobs(const Context& ctx, Jobs& jobs);
void addToolIconJobs(const Context& ctx, Jobs& jobs);
void addButtonJobs(const Context& ctx, Jobs& jobs);
void addScreenJobs(const Context& ctx, Jobs& jobs);
void addPopupJobs(const Context& ctx, Jobs& jobs);
void addBubbleJobs(const Context& ctx, Jobs& jobs);
void addBookJobs(const Context& ctx, Jobs& jobs);
void addSoundJobs(const Context& ctx, Jobs& jobs);
void addFontJobs(const Context& ctx, Jobs& jobs);

}  // namespace assetgen
