#include "paper/PaperFiles.h"

#include "core/G_Def.h"
#include "codecs/Png.h"

bool PaperFiles::DecodeColouring(std::span<const uint8_t> bytes, cb::Texture& paper, std::string& why) {
    int w = 0, h = 0;
    if (!cb::png::readSize(bytes, w, h)) {
        why = "not a PNG picture";
        return false;
    }
    if (w != G_Def::SIZE::PAPER_WIDTH || h != G_Def::SIZE::PAPER_HEIGHT) {
        why = std::to_string(w) + " x " + std::to_string(h) + ", not the paper's size";
        return false;
    }
    std::string error;
    if (!paper.loadPng(bytes, &error)) {
        why = "damaged (" + error + ")";
        return false;
    }
    return true;
}
