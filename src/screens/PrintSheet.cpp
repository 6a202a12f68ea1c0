#include "screens/PrintSheet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "base/AppState.h"
#include "screens/GalleryExport.h"

#ifdef CB_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#endif

namespace {

struct Chosen {
    std::optional<PrintPaper> paper;
};
std::optional<PrintPaper>& chosenPaper() { return cb::ownedState<Chosen>().paper; }

// The territories whose locales print on Letter (the C library's LC_PAPER of their locales).
constexpr std::array<std::string_view, 16> kLetterTerritories = {"US", "CA", "MX", "PH", "CL", "CO", "VE", "PR",
                                                                 "CR", "GT", "SV", "HN", "NI", "PA", "DO", "BZ"};

}  // namespace

PrintSheet::Size PrintSheet::PageSize(PrintPaper paper) {
    if (paper == PrintPaper::Letter) return {11.0 * 72.0, 8.5 * 72.0};
    return {297.0 * kPointsPerMm, 210.0 * kPointsPerMm};
}

PrintSheet::Rect PrintSheet::Fit(Size page, int pictureW, int pictureH, double marginPt) {
    const double roomW = std::max(0.0, page.w - 2 * marginPt), roomH = std::max(0.0, page.h - 2 * marginPt);
    if (pictureW <= 0 || pictureH <= 0) return {page.w / 2, page.h / 2, 0, 0};
    const double scale = std::min(roomW / pictureW, roomH / pictureH);
    const double w = pictureW * scale, h = pictureH * scale;
    return {(page.w - w) / 2, (page.h - h) / 2, w, h};
}

std::string PrintSheet::Territory(std::string_view locale) {
    const size_t under = locale.find('_');
    if (under == std::string_view::npos) return {};
    std::string_view rest = locale.substr(under + 1);
    rest = rest.substr(0, rest.find_first_of(".@"));
    std::string out;
    for (char c : rest) out.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

PrintPaper PrintSheet::PaperOfTerritory(std::string_view territory) {
    return std::find(kLetterTerritories.begin(), kLetterTerritories.end(), territory) != kLetterTerritories.end()
               ? PrintPaper::Letter
               : PrintPaper::A4;
}

PrintPaper PrintSheet::PaperFromLocale(const cb::EnvLookup& env) {
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"})
        if (const char* v = env(name); v && *v) return PaperOfTerritory(Territory(v));
    return PrintPaper::A4;
}

std::optional<PrintPaper> PrintSheet::ParsePaper(std::string_view name) {
    std::string lower;
    for (char c : name) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "a4") return PrintPaper::A4;
    if (lower == "letter") return PrintPaper::Letter;
    return std::nullopt;
}

void PrintSheet::ChoosePaper(std::optional<PrintPaper> paper) { chosenPaper() = paper; }

PrintPaper PrintSheet::CurrentPaper() {
    if (chosenPaper()) return *chosenPaper();
    return PaperFromLocale(cb::processEnvironment());
}

cb::TexturePtr PrintSheet::Compose(PrintKind kind, const cb::Texture& colouring, const cb::Texture& lineArt) {
    // The page to colour is the export's composition over no colouring at all: white paper.
    if (kind == PrintKind::Page) return GalleryExport::ComposeSketch(cb::Texture(0, 0), lineArt);
    return GalleryExport::ComposeSketch(colouring, lineArt);
}

std::string PrintSheet::FileName(PrintKind kind, const cb::DateTime& when) {
    std::string name = GalleryExport::FileName(when);
    name.resize(name.size() - 4);  // without ".png"
    return name + (kind == PrintKind::Page ? " page.pdf" : " colouring.pdf");
}

#ifdef CB_HAVE_CAIRO
namespace {

void check(cairo_status_t status, const char* what) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("making the PDF failed (") + what +
                                 "): " + cairo_status_to_string(status));
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<uint8_t> PrintSheet::MakePdf(const cb::Texture& picture, PrintPaper paper, const std::string& title) {
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0) throw std::runtime_error("making the PDF failed: the picture is empty");

    // The picture as cairo's opaque 24-bit rows, top row first (a texture keeps its bottom row first).
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        const cairo_status_t s = cairo_surface_status(image);
        cairo_surface_destroy(image);
        check(s, "picture");
    }
    cairo_surface_flush(image);
    unsigned char* rows = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; ++y) {
        const cb::Rgba8* src = picture.data() + size_t(h - 1 - y) * size_t(w);
        auto* dst = reinterpret_cast<uint32_t*>(rows + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) dst[x] = uint32_t(src[x].r) << 16 | uint32_t(src[x].g) << 8 | src[x].b;
    }
    cairo_surface_mark_dirty(image);

    std::vector<uint8_t> pdf;
    const Size page = PageSize(paper);
    const Rect at = Fit(page, w, h);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &pdf, page.w, page.h);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Colorbook");
    // The app's own clock (the same page made twice in a second is the same file).
    const cb::DateTime t = cb::DateTime::now();
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, at.x, at.y);
    cairo_scale(cr, at.w / w, at.h / h);
    cairo_set_source_surface(cr, image, 0, 0);
    // Smooth scaling where the printer enlarges or shrinks it, never a blur of the pixels.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_show_page(cr);
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(image);
    check(drawn, "drawing");
    check(finished, "writing");
    return pdf;
}
#endif
