#pragma once
// A strict MS-NRBF reader for exactly the two object graphs of the sketch store.
//
// It accepts what a standard BinaryFormatter writes for a `Sketch_Info` (whatever simple name its
// library record carries) and for a Boolean array, and throws NrbfError for everything else:
// a wrong header or version, an unknown or out-of-place record type, a class other than
// `Sketch_Info` with a member `txbyte` of type byte array, ids that are zero, negative,
// repeated or dangling, a length that is negative or larger than the bytes left, a Boolean other
// than 0 or 1, bytes after MessageEnd.
//
// The class record's members are read by name, as the record lists them: `txbyte` may stand
// anywhere among them, and other members are stepped over when they are of a primitive type or
// strings (what a newer or older `Sketch_Info` with more fields writes). A member of any other kind
// (an object, a class, an array) is refused.
//
// The grammar is read front to back by straight-line code: nothing recurses on the input, and
// every allocation is bounded by the bytes actually present (a length is checked against what is
// left before anything is reserved).
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sketch_Info.h"
#include "store/NrbfFormat.h"

namespace store {

class NrbfError : public std::runtime_error {
public:
    NrbfError(size_t offset, const std::string& message);
    [[nodiscard]] size_t offset() const { return offset_; }

private:
    size_t offset_;
};

// What a sketch graph carried besides its content: its ids and library name.
struct NrbfSketchGraph {
    int32_t rootId = 0;
    int32_t libraryId = 0;
    int32_t arrayId = 0;  // 0 when txbyte is null
    std::string libraryName;
    int memberCount = 1;  // members of the class record
    int txbyteIndex = 0;  // where txbyte stands among them
};

class NrbfReader {
public:
    explicit NrbfReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // A whole sketch file. PNG bytes longer than `maxBytes` are refused. `graph`, when given,
    // receives the ids and the library name.
    static Sketch_Info readSketchInfo(std::span<const uint8_t> bytes, size_t maxBytes = nrbf::kMaxSketchBytes,
                                      NrbfSketchGraph* graph = nullptr);
    // A whole lock file: a Boolean array of any length the file holds.
    static std::vector<bool> readBooleanArray(std::span<const uint8_t> bytes, int32_t* rootId = nullptr);

    // --- the cursor ------------------------------------------------------------------------
    [[nodiscard]] size_t offset() const { return pos_; }
    [[nodiscard]] size_t remaining() const { return bytes_.size() - pos_; }
    uint8_t byte();
    int32_t int32();
    std::span<const uint8_t> take(size_t n);
    // LengthPrefixedString; refuses overlong or non-minimal length prefixes and invalid UTF-8.
    std::string lengthPrefixedString(std::string_view what);
    // Reads a record type byte and requires it to be `expected`.
    void expectRecord(nrbf::RecordType expected, std::string_view where);
    // Steps over one member value of a primitive type (MS-NRBF 2.2.2.2 MemberPrimitiveUnTyped).
    void skipPrimitive(uint8_t primitiveType, std::string_view member);
    [[noreturn]] void fail(const std::string& message) const;
    [[noreturn]] void failAt(size_t offset, const std::string& message) const;

private:
    // SerializationHeaderRecord; returns RootId.
    int32_t header();
    // An object or library id: positive.
    int32_t id(std::string_view what);
    // An ArraySinglePrimitive length: 0..remaining()/elementSize.
    size_t arrayLength(size_t elementSize);
    void end();

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

}  // namespace store
