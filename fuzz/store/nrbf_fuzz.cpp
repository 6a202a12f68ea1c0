// libFuzzer target for the sketch store's MS-NRBF reader (both graphs).
//
// Beyond "no crash, no leak, no undefined behaviour, no allocation beyond the input" (run with
// -malloc_limit_mb), it checks two properties of everything the reader accepts:
//   - it round-trips: writing what was read and reading it again gives the same content;
//   - it is canonical: when the class has its one member txbyte and the ids are the ones a
//     serializer gives these graphs (1, 2, 3), the input is byte for byte what our writer
//     produces, so the reader accepts nothing else. (A class with more members, which another
//     build's Sketch_Info writes, is read by name and written back with txbyte alone.)
#include <cstdint>
#include <cstdlib>
#include <span>

#include "store/NrbfReader.h"
#include "store/NrbfWriter.h"
#include "base/AppState.h"

using store::NrbfError;
using store::NrbfReader;
using store::NrbfWriter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cb::AppState state;  // each input starts from nothing the last one left
    const std::span<const uint8_t> input(data, size);
    try {
        store::NrbfSketchGraph graph;
        const Sketch_Info info = NrbfReader::readSketchInfo(input, store::nrbf::kMaxSketchBytes, &graph);
        const auto again = NrbfWriter::encode(info, graph.libraryName);
        if (!(NrbfReader::readSketchInfo(again) == info)) std::abort();
        const bool standardIds = graph.memberCount == 1 && graph.rootId == 1 && graph.libraryId == 2 &&
                                 graph.arrayId == (info.txbyte ? 3 : 0);
        if (standardIds && !std::equal(again.begin(), again.end(), input.begin(), input.end())) std::abort();
    } catch (const NrbfError&) {
    }
    try {
        int32_t root = 0;
        const auto flags = NrbfReader::readBooleanArray(input, &root);
        const auto again = NrbfWriter::encode(flags);
        if (NrbfReader::readBooleanArray(again) != flags) std::abort();
        if (root == 1 && !std::equal(again.begin(), again.end(), input.begin(), input.end())) std::abort();
    } catch (const NrbfError&) {
    }
    return 0;
}
