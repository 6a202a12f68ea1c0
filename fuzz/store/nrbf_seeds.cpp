// Writes the fuzzer's seeds from our writer into a folder (fuzz/store/make-seeds.sh also adds
// Mono's files for the same graphs).
//   nrbf_seeds <folder> <png file>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/NrbfWriter.h"
#include "base/AppState.h"

namespace {
// Binary mode keeps the bytes unaltered, and a second run replaces the earlier seed.
void put(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    if (argc != 3) {
        std::fprintf(stderr, "usage: nrbf_seeds <folder> <png file>\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    using store::NrbfWriter;
    put(dir + "/ours-sketch-png.df", NrbfWriter::encode(Sketch_Info{png}));
    put(dir + "/ours-sketch-null.df", NrbfWriter::encode(Sketch_Info{}));
    put(dir + "/ours-sketch-empty.df", NrbfWriter::encode(Sketch_Info{std::vector<uint8_t>{}}));
    put(dir + "/ours-sketch-otherlib.df",
        NrbfWriter::encode(Sketch_Info{png}, "Colorbook.Paint, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null"));
    std::vector<bool> locks(100, true);
    locks[0] = locks[1] = locks[2] = false;
    put(dir + "/ours-lock-100.df", NrbfWriter::encode(locks));
    put(dir + "/ours-lock-12.df", NrbfWriter::encode(std::vector<bool>(12, false)));
    put(dir + "/ours-lock-0.df", NrbfWriter::encode(std::vector<bool>{}));
    NrbfWriter w;  // other, consistent ids
    w.serializationHeader(7);
    w.binaryLibrary(40, "L");
    w.classWithOnePrimitiveArrayMember(7, "Sketch_Info", "txbyte", 2, 40);
    w.memberReference(9);
    w.arraySinglePrimitiveHeader(9, 2, 2);
    w.byte(0x89);
    w.byte(0x50);
    w.messageEnd();
    put(dir + "/ours-sketch-ids.df", w.take());
    return 0;
}
