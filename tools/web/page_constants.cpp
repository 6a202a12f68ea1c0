// Writes the browser page's script with the app's own constants in it: the paper's size, the
// import's limits and the numbers of the refusals the page reports, taken from the C++ that
// defines them, so the page never keeps copies of its own. Built and run (under node) by the
// browser build: page_constants <the script's source> <the script to write>. The source holds
// the marker once, where the constants go.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/G_Def.h"
#include "import/Picture_Import.h"
#include "platform/web/WebBackend.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: page_constants SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    std::string page = source.str();
    const std::string marker = "/*@CB_PAGE_CONSTANTS@*/ {}";
    const size_t at = page.find(marker);
    if (!in || at == std::string::npos || page.find(marker, at + 1) != std::string::npos) {
        std::fprintf(stderr, "page_constants: %s must hold %s once\n", argv[1], marker.c_str());
        return 1;
    }
    using R = cb::web::PictureRefusal;
    std::ostringstream c;
    c << "{ PAPER_W: " << int(G_Def::PAPER_WIDTH) << ", PAPER_H: " << int(G_Def::PAPER_HEIGHT)
      << ", MAX_PIXELS: " << picture_import::kMaxPixels << ", MAX_SIDE: " << picture_import::kMaxSide
      << ", MAX_BYTES: " << picture_import::kMaxFileBytes << ", REFUSE: { notAPicture: " << int(R::NotAPicture)
      << ", fileTooLarge: " << int(R::FileTooLarge) << ", tooManyPixels: " << int(R::TooManyPixels)
      << ", pngCutShort: " << int(R::PngCutShort) << ", jpegCutShort: " << int(R::JpegCutShort)
      << ", outOfMemory: " << int(R::OutOfMemory) << " } }";
    page.replace(at, marker.size(), c.str());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    if (!out) {
        std::fprintf(stderr, "page_constants: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
