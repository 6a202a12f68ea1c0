#pragma once
// Writes the two MS-NRBF object graphs of the sketch store byte for byte as .NET's (and Mono's)
// BinaryFormatter writes them (checked against Mono in tests/interop).
//
// The record writers append to one buffer. The graph writers return the encoding in pieces so
// that the PNG bytes of a sketch are written to the file straight from the caller's vector,
// never copied.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/Sketch_Info.h"
#include "store/NrbfFormat.h"

namespace store {

// One encoded graph: head, then the borrowed body, then tail.
struct NrbfPieces {
    std::vector<uint8_t> head;
    std::span<const uint8_t> body;
    std::vector<uint8_t> tail;

    [[nodiscard]] size_t size() const { return head.size() + body.size() + tail.size(); }
    [[nodiscard]] std::vector<uint8_t> join() const;
};

class NrbfWriter {
public:
    // --- records ---------------------------------------------------------------------------
    void serializationHeader(int32_t rootId, int32_t headerId = nrbf::kHeaderIdNone);
    void binaryLibrary(int32_t libraryId, std::string_view name);
    // ClassWithMembersAndTypes with one member of BinaryType PrimitiveArray.
    void classWithOnePrimitiveArrayMember(int32_t objectId, std::string_view className, std::string_view memberName,
                                          uint8_t primitiveType, int32_t libraryId);
    void memberReference(int32_t idRef);
    void objectNull();
    // ArraySinglePrimitive header; the caller writes (or appends) `length` elements after it.
    void arraySinglePrimitiveHeader(int32_t objectId, int32_t length, uint8_t primitiveType);
    void messageEnd();

    // --- primitives ------------------------------------------------------------------------
    void byte(uint8_t b) { out_.push_back(b); }
    void int32(int32_t v);
    // LengthPrefixedString: 7-bit variable-length byte count, then UTF-8.
    void lengthPrefixedString(std::string_view utf8);
    void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

    std::vector<uint8_t>& buffer() { return out_; }
    std::vector<uint8_t> take() { return std::move(out_); }

    // --- the two graphs --------------------------------------------------------------------
    // Throws std::length_error when the bytes do not fit an MS-NRBF length (2^31 - 1).
    static NrbfPieces sketchInfo(const Sketch_Info& info, std::string_view libraryName = nrbf::kLibraryName);
    static NrbfPieces booleanArray(const std::vector<bool>& flags);

    [[nodiscard]] static std::vector<uint8_t> encode(const Sketch_Info& info,
                                                     std::string_view libraryName = nrbf::kLibraryName) {
        return sketchInfo(info, libraryName).join();
    }
    [[nodiscard]] static std::vector<uint8_t> encode(const std::vector<bool>& flags) {
        return booleanArray(flags).join();
    }

private:
    std::vector<uint8_t> out_;
};

}  // namespace store
