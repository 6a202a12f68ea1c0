#include "store/NrbfReader.h"

#include <algorithm>

namespace store {

using nrbf::RecordType;

namespace {
// More members than a record class of the store would ever carry is a damaged count.
constexpr int32_t kMaxMembers = 256;

// Filled in three passes, as the stream lists all names, then all kinds, then the extra type
// bytes. For a string member primitive stays 0.
struct Member {
    std::string name;
    uint8_t kind = 0;       // BinaryTypeEnumeration
    uint8_t primitive = 0;  // PrimitiveTypeEnumeration, for the primitive kinds
};

std::string at(size_t offset) { return "offset " + std::to_string(offset) + ": "; }

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = uint8_t(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xc2 && c <= 0xdf) {
            n = 1;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 2;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 3;
            cp = c & 0x07;
        } else
            return false;
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto cc = uint8_t(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += n + 1;
    }
    return true;
}
}  // namespace

NrbfError::NrbfError(size_t offset, const std::string& message)
    : std::runtime_error(at(offset) + message), offset_(offset) {}

// Reports the current position; failAt is for errors noticed after the field in question has been
// read, and takes the offset where it began.
void NrbfReader::fail(const std::string& message) const { throw NrbfError(pos_, message); }
void NrbfReader::failAt(size_t offset, const std::string& message) const { throw NrbfError(offset, message); }

uint8_t NrbfReader::byte() {
    if (remaining() < 1) fail("unexpected end of data");
    return bytes_[pos_++];
}

int32_t NrbfReader::int32() {
    if (remaining() < 4) fail("unexpected end of data inside a 32-bit integer");
    // Least significant byte first, put together as unsigned so that the top byte can be shifted
    // into bit 31. Four 0xff bytes give -1.
    const uint32_t v = uint32_t(bytes_[pos_]) | uint32_t(bytes_[pos_ + 1]) << 8 | uint32_t(bytes_[pos_ + 2]) << 16 |
                       uint32_t(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
    return int32_t(v);
}

std::span<const uint8_t> NrbfReader::take(size_t n) {
    if (n > remaining())
        fail("needs " + std::to_string(n) + " bytes but only " + std::to_string(remaining()) + " are left");
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
}

// The length comes in groups of seven bits, lowest first, with the high bit set while more follow:
// ac 02 is 44 + (2 << 7) = 300. The string's bytes come right after it.
std::string NrbfReader::lengthPrefixedString(std::string_view what) {
    const size_t start = pos_;
    uint32_t length = 0;
    for (int i = 0;; ++i) {
        const uint8_t b = byte();
        // The fifth byte supplies bits 28 and up, so just three of its bits fit. The test also
        // refuses a continuation bit there, which ends the loop after five bytes at the latest.
        if (i == 4 && b > 0x07) failAt(start, std::string(what) + ": string length does not fit 31 bits");
        length |= uint32_t(b & 0x7f) << (7 * i);
        if (!(b & 0x80)) {
            // A final zero byte adds nothing, as in 85 00 for 5; refusing it leaves one encoding
            // per length.
            if (i > 0 && b == 0) failAt(start, std::string(what) + ": string length is not minimally encoded");
            break;
        }
    }
    if (length > remaining())
        failAt(start, std::string(what) + ": string length " + std::to_string(length) + " is larger than the " +
                          std::to_string(remaining()) + " bytes left");
    auto raw = take(length);
    std::string s(reinterpret_cast<const char*>(raw.data()), raw.size());
    if (!validUtf8(s)) failAt(start, std::string(what) + ": string is not valid UTF-8");
    return s;
}

void NrbfReader::skipPrimitive(uint8_t type, std::string_view member) {
    const size_t start = pos_;
    switch (type) {
        case nrbf::kPrimitiveBoolean:
            if (byte() > 1) failAt(start, std::string(member) + ": a Boolean is neither 0 nor 1");
            return;
        case nrbf::kPrimitiveChar: {
            // One character in UTF-8: its first byte tells how many follow.
            const uint8_t lead = remaining() ? bytes_[pos_] : 0;
            const size_t n = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
            const auto raw = take(n);
            if (!validUtf8(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())))
                failAt(start, std::string(member) + ": a Char is not one UTF-8 character");
            return;
        }
        case nrbf::kPrimitiveDecimal: lengthPrefixedString(member); return;
        default: take(nrbf::primitiveSize(type));
    }
}

void NrbfReader::expectRecord(RecordType expected, std::string_view where) {
    const size_t start = pos_;
    if (remaining() < 1)
        fail("unexpected end of data where " + std::string(where) + " expects " +
             std::string(nrbf::recordName(uint8_t(expected))));
    const uint8_t t = byte();
    if (t != uint8_t(expected))
        failAt(start, std::string(where) + " expects " + std::string(nrbf::recordName(uint8_t(expected))) + ", found " +
                          std::string(nrbf::recordName(t)) +
                          (nrbf::recordName(t) == "an unknown record type" ? " " + std::to_string(t) : ""));
}

// Object ids must be positive here. readSketchInfo builds on this by using 0 to mean that there is
// no array.
int32_t NrbfReader::id(std::string_view what) {
    const size_t start = pos_;
    const int32_t v = int32();
    if (v == 0) failAt(start, std::string(what) + " is 0");
    if (v < 0) failAt(start, std::string(what) + " is negative (" + std::to_string(v) + ")");
    return v;
}

size_t NrbfReader::arrayLength(size_t elementSize) {
    const size_t start = pos_;
    const int32_t n = int32();
    if (n < 0) failAt(start, "array length is negative (" + std::to_string(n) + ")");
    // The primitive type byte follows the length, then the elements.
    const size_t left = remaining() > 0 ? remaining() - 1 : 0;
    if (size_t(n) > left / elementSize)
        failAt(start,
               "array length " + std::to_string(n) + " is larger than the " + std::to_string(left) + " bytes left");
    return size_t(n);
}

// Returns the root id, which both callers compare with the id of the object that follows.
int32_t NrbfReader::header() {
    expectRecord(RecordType::SerializedStreamHeader, "the stream");
    const int32_t root = id("RootId");
    const size_t headerAt = pos_;
    if (int32() != nrbf::kHeaderIdNone) failAt(headerAt, "HeaderId is not -1");
    const size_t versionAt = pos_;
    const int32_t major = int32();
    const int32_t minor = int32();
    if (major != nrbf::kMajorVersion || minor != nrbf::kMinorVersion)
        failAt(versionAt, "unsupported version " + std::to_string(major) + "." + std::to_string(minor));
    return root;
}

void NrbfReader::end() {
    expectRecord(RecordType::MessageEnd, "the end of the graph");
    // Trailing bytes make the input a failed read, even when the graph before them is whole.
    if (remaining() != 0) fail(std::to_string(remaining()) + " bytes after MessageEnd");
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
Sketch_Info NrbfReader::readSketchInfo(std::span<const uint8_t> bytes, size_t maxBytes, NrbfSketchGraph* graph) {
    NrbfReader r(bytes);
    const int32_t root = r.header();

    r.expectRecord(RecordType::BinaryLibrary, "a Sketch_Info graph");
    const int32_t library = r.id("LibraryId");
    std::string name = r.lengthPrefixedString("LibraryName");
    if (name.empty()) r.fail("LibraryName is empty");

    r.expectRecord(RecordType::ClassWithMembersAndTypes, "the root of a Sketch_Info graph");
    size_t at = r.offset();
    const int32_t object = r.id("ObjectId");
    if (object != root)
        r.failAt(at, "the root id " + std::to_string(root) + " is dangling: the class record has id " +
                         std::to_string(object));
    at = r.offset();
    if (r.lengthPrefixedString("class name") != nrbf::kClassName) r.failAt(at, "the class is not Sketch_Info");

    // The member list: names, then kinds, then each kind's extra information. `txbyte` may stand
    // anywhere among them; every other member must be of a kind whose value can be stepped over.
    at = r.offset();
    const int32_t count = r.int32();
    if (count < 1 || count > kMaxMembers)
        r.failAt(at, "Sketch_Info has " + std::to_string(count) + " members, not 1 to " + std::to_string(kMaxMembers));
    std::vector<Member> members(static_cast<size_t>(count));
    int txbyteAt = -1;
    for (size_t m = 0; m < members.size(); ++m) {
        at = r.offset();
        members[m].name = r.lengthPrefixedString("member name");
        for (size_t k = 0; k < m; ++k)
            if (members[k].name == members[m].name) r.failAt(at, "the member " + members[m].name + " is named twice");
        if (members[m].name == nrbf::kMemberName) txbyteAt = int(m);
    }
    if (txbyteAt < 0) r.failAt(at, "Sketch_Info has no member txbyte");
    for (auto& m : members) {
        at = r.offset();
        m.kind = r.byte();
        const bool txbyte = &m == &members[size_t(txbyteAt)];
        if (txbyte && m.kind != nrbf::kBinaryTypePrimitiveArray) r.failAt(at, "txbyte is not a primitive array");
        if (!txbyte && m.kind != nrbf::kBinaryTypePrimitive && m.kind != nrbf::kBinaryTypeString)
            r.failAt(at, "the member " + m.name + " is of binary type " + std::to_string(m.kind) +
                             ", not a primitive or a string");
    }
    for (auto& m : members) {
        if (m.kind == nrbf::kBinaryTypeString) continue;
        at = r.offset();
        m.primitive = r.byte();
        if (m.kind == nrbf::kBinaryTypePrimitiveArray) {
            if (m.primitive != nrbf::kPrimitiveByte) r.failAt(at, "txbyte is not an array of bytes");
        } else if (!nrbf::isMemberPrimitive(m.primitive)) {
            r.failAt(at, "the member " + m.name + " has primitive type " + std::to_string(m.primitive) +
                             ", which a member cannot have");
        }
    }
    at = r.offset();
    if (r.int32() != library) r.failAt(at, "the class names a library that is not in the file");

    // The values, in member order. Strings come inline (or as a reference back to one read
    // before); the byte array follows the class record.
    std::vector<int32_t> ids = {root, library};
    auto inUse = [&](int32_t v) { return std::find(ids.begin(), ids.end(), v) != ids.end(); };
    std::vector<int32_t> strings;
    int32_t txbyteRef = 0;
    for (const auto& m : members) {
        if (m.kind == nrbf::kBinaryTypePrimitive) {
            r.skipPrimitive(m.primitive, m.name);
            continue;
        }
        at = r.offset();
        const uint8_t value = r.byte();
        if (value == uint8_t(RecordType::ObjectNull)) continue;
        if (m.kind == nrbf::kBinaryTypeString && value == uint8_t(RecordType::BinaryObjectString)) {
            const size_t idAt = r.offset();
            const int32_t sid = r.id("string ObjectId");
            if (inUse(sid)) r.failAt(idAt, "the string id " + std::to_string(sid) + " repeats an id in use");
            r.lengthPrefixedString(m.name);
            ids.push_back(sid);
            strings.push_back(sid);
            continue;
        }
        if (value != uint8_t(RecordType::MemberReference))
            r.failAt(at, "the " + m.name + " value must be " +
                             (m.kind == nrbf::kBinaryTypeString ? "BinaryObjectString (6), " : "") +
                             "MemberReference (9) or ObjectNull (10), found " + std::string(nrbf::recordName(value)));
        const size_t refAt = r.offset();
        const int32_t ref = r.id("IdRef");
        if (m.kind == nrbf::kBinaryTypeString) {
            if (std::find(strings.begin(), strings.end(), ref) == strings.end())
                r.failAt(refAt, "the " + m.name + " IdRef " + std::to_string(ref) + " names no string read before");
            continue;
        }
        if (inUse(ref)) r.failAt(refAt, "IdRef " + std::to_string(ref) + " repeats an id in use");
        txbyteRef = ref;
        ids.push_back(ref);
    }

    Sketch_Info info;
    int32_t arrayId = 0;
    if (txbyteRef != 0) {
        r.expectRecord(RecordType::ArraySinglePrimitive, "the txbyte reference");
        at = r.offset();
        const int32_t array = r.id("array ObjectId");
        if (array != txbyteRef)
            r.failAt(at,
                     "IdRef " + std::to_string(txbyteRef) + " is dangling: the array has id " + std::to_string(array));
        at = r.offset();
        const size_t n = r.arrayLength(1);
        if (n > maxBytes)
            r.failAt(at, "txbyte holds " + std::to_string(n) + " bytes, more than the " + std::to_string(maxBytes) +
                             " allowed");
        at = r.offset();
        if (r.byte() != nrbf::kPrimitiveByte) r.failAt(at, "the txbyte array is not an array of bytes");
        arrayId = array;
        auto payload = r.take(n);
        info.txbyte.emplace(payload.begin(), payload.end());
    }
    r.end();
    if (graph) *graph = {root, library, arrayId, std::move(name), int(count), txbyteAt};
    return info;
}

std::vector<bool> NrbfReader::readBooleanArray(std::span<const uint8_t> bytes, int32_t* rootId) {
    NrbfReader r(bytes);
    const int32_t root = r.header();
    r.expectRecord(RecordType::ArraySinglePrimitive, "the root of a Boolean array graph");
    size_t at = r.offset();
    const int32_t object = r.id("ObjectId");
    if (object != root)
        r.failAt(at,
                 "the root id " + std::to_string(root) + " is dangling: the array has id " + std::to_string(object));
    const size_t n = r.arrayLength(1);
    at = r.offset();
    if (r.byte() != nrbf::kPrimitiveBoolean) r.failAt(at, "the array is not an array of Booleans");
    auto raw = r.take(n);
    std::vector<bool> flags(n);
    for (size_t i = 0; i < n; ++i) {
        if (raw[i] > 1) r.failAt(at + 1 + i, "Boolean " + std::to_string(i) + " is neither 0 nor 1");
        flags[i] = raw[i] != 0;
    }
    r.end();
    if (rootId) *rootId = root;
    return flags;
}

}  // namespace store
