#pragma once
// A picture on one printed page: the paper (A4 or Letter, turned to landscape), the picture
// fitted inside margins of 10 mm and centred, keeping its aspect ratio, and (on the desktop) the
// page as a PDF made with cairo.
//
// The paper follows the locale's territory as the C library's LC_PAPER does: Letter in the
// Americas' Letter countries (US, CA, MX, PH, CL, CO, VE, ...), A4 everywhere else. LC_ALL wins
// over LC_PAPER, which wins over LANG; "--paper a4|letter" overrides the locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/DateTime.h"
#include "render/Texture.h"
#include "os/UserFolders.h"

enum class PrintPaper { A4, Letter };

// Which of the two pictures of a sketch goes on the page.
enum class PrintKind {
    Page,       // the line art alone on white paper, to colour by hand
    Colouring,  // the colouring with its line art on top, as the picture export
};

class PrintSheet {
public:
    static constexpr double kPointsPerMm = 72.0 / 25.4;
    static constexpr double kMarginMm = 10.0;

    struct Size {
        double w = 0, h = 0;  // points (1/72 inch)
    };
    struct Rect {
        double x = 0, y = 0, w = 0, h = 0;  // points from the page's top-left corner
    };

    // The landscape page: A4 841.9 x 595.3 pt, Letter 792 x 612 pt.
    static Size PageSize(PrintPaper paper);
    // The picture's place on the page: as large as fits inside the margins, centred.
    static Rect Fit(Size page, int pictureW, int pictureH, double marginPt = kMarginMm * kPointsPerMm);

    // The territory of a locale name ("en_US.UTF-8" -> "US", "C" -> "").
    static std::string Territory(std::string_view locale);
    static PrintPaper PaperOfTerritory(std::string_view territory);
    // The paper of the locale in `env` (LC_ALL, else LC_PAPER, else LANG).
    static PrintPaper PaperFromLocale(const cb::EnvLookup& env);
    // "a4" / "letter" (any case), else nullopt.
    static std::optional<PrintPaper> ParsePaper(std::string_view name);

    // The paper for printing in this run: the one chosen (--paper), else the process's locale's.
    static void ChoosePaper(std::optional<PrintPaper> paper);
    static PrintPaper CurrentPaper();

    // The picture to print, paper-sized and opaque: the line art alone on white (Page) or the
    // export's composition of colouring and line art (Colouring).
    static cb::TexturePtr Compose(PrintKind kind, const cb::Texture& colouring, const cb::Texture& lineArt);

    // "MySketch_2025-02-01 09_05_03 page.pdf" / "... colouring.pdf".
    static std::string FileName(PrintKind kind, const cb::DateTime& when);

#ifdef CB_HAVE_CAIRO
    // One landscape page holding `picture` fitted as Fit says, as PDF bytes (the picture's pixels
    // embedded losslessly). `title` goes into the document's information. Throws
    // std::runtime_error naming cairo's status when it fails.
    static std::vector<uint8_t> MakePdf(const cb::Texture& picture, PrintPaper paper, const std::string& title);
#endif
};
