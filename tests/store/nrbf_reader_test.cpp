// The strict reader: what it accepts, and a table of malformed inputs it must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "store/NrbfReader.h"
#include "store/NrbfWriter.h"
#include "store/StoreTestSupport.h"

using store::NrbfError;
using store::NrbfReader;
using store::NrbfSketchGraph;
using store::NrbfWriter;

namespace {

// Layout of a sketch file written with the default library name (70 bytes) and n PNG bytes.
struct SketchLayout {
    // Offsets count from the start of the file, and integers are four bytes wide. The class record
    // at 93 follows from the library name: 22 for the length byte, plus 1, plus 70 name bytes.
    // Another library name therefore shifts everything from kClassRecord on, so these constants
    // fit only files encoded with the default name.
    static constexpr size_t kRootId = 1, kHeaderId = 5, kMajor = 9, kMinor = 13;
    static constexpr size_t kLibRecord = 17, kLibId = 18, kLibNameLen = 22;
    static constexpr size_t kClassRecord = 93, kObjectId = 94, kClassNameLen = 98, kMemberCount = 110,
                            kMemberNameLen = 114, kBinaryType = 121, kAdditional = 122, kClassLibId = 123;
    // These two hold for a non-null txbyte. A null one has a single ObjectNull byte at 127 and
    // MessageEnd at 128, so kIdRef and the array offsets below mean nothing there.
    static constexpr size_t kMemberRecord = 127, kIdRef = 128;
    static constexpr size_t kArrayRecord = 132, kArrayId = 133, kArrayLength = 137, kArrayType = 141, kPayload = 142;
};
// The array is the root object here, so its record follows the 17-byte header directly, with no
// library or class record between. Flag i sits at kFlags + i, one byte per flag.
struct LockLayout {
    static constexpr size_t kRootId = 1, kHeaderId = 5, kMajor = 9, kMinor = 13;
    static constexpr size_t kArrayRecord = 17, kArrayId = 18, kArrayLength = 22, kArrayType = 26, kFlags = 27;
};

// The baseline that most sketch tests encode and then damage. AcceptsAnyLibraryName compares the
// results of two separate calls, so smallPng has to give the same bytes for the same arguments.
Sketch_Info pngSketch() {
    Sketch_Info s;
    s.txbyte = storetest::smallPng(12, 9, 5);
    return s;
}
// A hundred flags with the first three false, so both byte values occur in the encoded lock file.
std::vector<bool> defaultFlags() {
    std::vector<bool> f(100, true);
    f[0] = f[1] = f[2] = false;
    return f;
}

// Overwrites four bytes in place, low byte first, so no later offset moves. The int64_t parameter
// lets callers pass file sizes and int32 limits without casts; the value must fit an int32. For
// example, -1 becomes ff ff ff ff. The caller must keep at + 3 inside the vector.
void putInt32(std::vector<uint8_t>& v, size_t at, int64_t value) {
    const auto u = uint32_t(int32_t(value));
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(u >> (8 * i));
}
// Replaces the one-byte length prefix at `at` by `prefix`.
std::vector<uint8_t> withPrefix(std::vector<uint8_t> v, size_t at, std::vector<uint8_t> prefix) {
    // Only one byte is removed, so the old length must be below 128. A longer new prefix moves
    // everything after it, and the layout constants past `at` no longer apply to the result.
    v.erase(v.begin() + long(at));
    v.insert(v.begin() + long(at), prefix.begin(), prefix.end());
    return v;
}
// Seven bits per byte, lowest group first, with the top bit set while more follow. 300 gives 0xac
// 0x02: the low group 0x2c with 0x80 added, then 2. The do-while makes zero come out as one 0x00
// byte instead of nothing.
std::vector<uint8_t> varint(uint64_t n) {
    std::vector<uint8_t> out;
    do {
        uint8_t b = n & 0x7f;
        n >>= 7;
        if (n) b |= 0x80;
        out.push_back(b);
    } while (n);
    return out;
}

// Only NrbfError counts as a refusal. Any other exception leaves this function and fails the
// running test, so a stray std::bad_alloc or std::length_error can't pass for a proper rejection.
bool sketchFails(const std::vector<uint8_t>& v) {
    try {
        NrbfReader::readSketchInfo(v);
    } catch (const NrbfError&) {
        return true;
    }
    return false;
}
bool lockFails(const std::vector<uint8_t>& v) {
    try {
        NrbfReader::readBooleanArray(v);
    } catch (const NrbfError&) {
        return true;
    }
    return false;
}
// Gives the message for tests that check the reason. If the input is read after all, the
// placeholder text contains none of the searched words, so the check fails and prints it.
std::string sketchError(const std::vector<uint8_t>& v) {
    try {
        NrbfReader::readSketchInfo(v);
    } catch (const NrbfError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

// --- what it accepts -----------------------------------------------------------------------

TEST(NrbfReader, ReadsBackWhatTheWriterWrote) {
    // The three states of txbyte: null, present but empty, and present with data.
    for (const Sketch_Info& s : {Sketch_Info{}, Sketch_Info{std::vector<uint8_t>{}}, pngSketch()}) {
        NrbfSketchGraph g;
        EXPECT_EQ(NrbfReader::readSketchInfo(NrbfWriter::encode(s), store::nrbf::kMaxSketchBytes, &g), s);
        EXPECT_EQ(g.libraryName, store::nrbf::kLibraryName);
        EXPECT_EQ(g.rootId, 1);
        EXPECT_EQ(g.libraryId, 2);
        // An empty array still gets its own record and id 3; only a null txbyte leaves arrayId at
        // 0, since no array record exists.
        EXPECT_EQ(g.arrayId, s.txbyte ? 3 : 0);
    }
    // The reader takes the count from the file and isn't tied to 100 flags; a count of zero must
    // work too.
    for (size_t n : {0u, 1u, 12u, 100u, 1000u}) {
        std::vector<bool> f(n);
        // True at each multiple of 3 (7 leaves remainder 1 when divided by 3), so a shifted or
        // reversed result would not compare equal for the longer arrays.
        for (size_t i = 0; i < n; ++i) f[i] = (i * 7) % 3 == 0;
        EXPECT_EQ(NrbfReader::readBooleanArray(NrbfWriter::encode(f)), f) << n;
    }
}

// Null and empty are different values of the optional and must survive a round trip as such. Code
// that tests only for an empty vector would merge them.
TEST(NrbfReader, NullIsDistinctFromEmpty) {
    EXPECT_FALSE(NrbfReader::readSketchInfo(NrbfWriter::encode(Sketch_Info{})).txbyte.has_value());
    auto empty = NrbfReader::readSketchInfo(NrbfWriter::encode(Sketch_Info{std::vector<uint8_t>{}}));
    ASSERT_TRUE(empty.txbyte.has_value());
    EXPECT_TRUE(empty.txbyte->empty());
}

// The names also exercise the length prefix and the text check: 300 characters need a two-byte
// prefix, and the last name has multi-byte UTF-8 characters.
TEST(NrbfReader, AcceptsAnyLibraryName) {
    for (std::string name : {std::string("Colorbook, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
                             std::string("x"), std::string(300, 'L'), std::string("그림책, Version=1.2.3.4")}) {
        NrbfSketchGraph g;
        EXPECT_EQ(NrbfReader::readSketchInfo(NrbfWriter::encode(pngSketch(), name), store::nrbf::kMaxSketchBytes, &g),
                  pngSketch());
        EXPECT_EQ(g.libraryName, name);
    }
}

// Ids needn't be the writer's usual 1, 2 and 3; they only have to agree. Root id 7 names the
// class, the class names library 40, and the member reference 9 names the array. The calls append
// records in file order, so that order matters.
TEST(NrbfReader, AcceptsOtherConsistentIds) {
    NrbfWriter w;
    w.serializationHeader(7);
    w.binaryLibrary(40, store::nrbf::kLibraryName);
    w.classWithOnePrimitiveArrayMember(7, "Sketch_Info", "txbyte", 2, 40);
    w.memberReference(9);
    w.arraySinglePrimitiveHeader(9, 2, 2);
    w.byte(0xab);
    w.byte(0xcd);
    w.messageEnd();
    NrbfSketchGraph g;
    auto s = NrbfReader::readSketchInfo(w.take(), store::nrbf::kMaxSketchBytes, &g);
    EXPECT_EQ(s.txbyte, (std::vector<uint8_t>{0xab, 0xcd}));
    EXPECT_EQ(g.rootId, 7);
    EXPECT_EQ(g.libraryId, 40);
    EXPECT_EQ(g.arrayId, 9);
}

// A Sketch_Info class record with any members, for the by-name rows below: each member's kind
// (BinaryTypeEnumeration), its primitive type (or -1 for none) and the bytes of its value.
struct MemberSpec {
    // These fields are written out unchecked, which lets a row describe a value that contradicts
    // its declared kind.
    std::string name;
    uint8_t kind;
    int primitive;
    std::vector<uint8_t> value;
};
// An arrayId of 0 means no array record is written. Otherwise the array follows the class, and its
// id should equal the one in txbyte's reference unless the row wants a mismatch. The default
// payload is what the accepted rows expect back.
std::vector<uint8_t> classGraph(const std::vector<MemberSpec>& members, int32_t arrayId = 0,
                                std::vector<uint8_t> payload = {0xab, 0xcd}) {
    NrbfWriter w;
    w.serializationHeader(1);
    w.binaryLibrary(2, "L");
    // 5 is the class record's type byte, followed by object id 1, which matches the root id in the
    // header.
    w.byte(5);
    w.int32(1);
    w.lengthPrefixedString("Sketch_Info");
    w.int32(int32_t(members.size()));
    // The format stores the member descriptions by column: all names, then all kinds, then the
    // extra type bytes, then the library id, and only then the values. Merging these loops would
    // produce a different, broken record.
    for (const auto& m : members) w.lengthPrefixedString(m.name);
    for (const auto& m : members) w.byte(m.kind);
    for (const auto& m : members)
        if (m.primitive >= 0) w.byte(uint8_t(m.primitive));
    w.int32(2);
    for (const auto& m : members) w.bytes(m.value);
    if (arrayId) {
        w.arraySinglePrimitiveHeader(arrayId, int32_t(payload.size()), 2);
        w.bytes(payload);
    }
    w.messageEnd();
    return w.take();
}
// The n low bytes of v, lowest first; n may be at most 8. le(3, 4) gives 03 00 00 00.
std::vector<uint8_t> le(uint64_t v, int n) {
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}
std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A MemberReference record: type byte 9 and the id of the object meant.
std::vector<uint8_t> ref(int32_t id) { return cat({{9}, le(uint32_t(id), 4)}); }
// A string object record: type byte 6, its id, a length and the text. The length is one plain
// byte, so the text must stay below 128 bytes.
std::vector<uint8_t> str(int32_t id, const std::string& text) {
    return cat({{6}, le(uint32_t(id), 4), {uint8_t(text.size())}, std::vector<uint8_t>(text.begin(), text.end())});
}
// Two variants are needed because ids 1 and 2 belong to the class and the library. A string placed
// in the same graph usually takes 3, which pushes the array to 4.
const MemberSpec kTxbyteAt4{"txbyte", 7, 2, ref(4)};
const MemberSpec kTxbyteAt3{"txbyte", 7, 2, ref(3)};
const MemberSpec kTxbyteNull{"txbyte", 7, 2, {10}};

// Members are read by name: txbyte anywhere; other members of primitive types and strings are
// stepped over (as a newer or older Sketch_Info writes them); anything else is refused.
TEST(NrbfReader, ClassMembersAreReadByName) {
    const std::vector<uint8_t> png = {0xab, 0xcd};
    struct Row {
        const char* what;
        std::vector<uint8_t> file;
        bool accepted;
    };
    const Row rows[] = {
        {"txbyte last, after an int and a string",
         classGraph({{"nVersion", 0, 8, le(3, 4)}, {"strTitle", 1, -1, str(3, "cat")}, kTxbyteAt4}, 4), true},
        {"every fixed-size primitive",
         classGraph({kTxbyteAt3,
                     {"b", 0, 1, {1}},
                     {"u8", 0, 2, {7}},
                     {"f64", 0, 6, le(0, 8)},
                     {"i16", 0, 7, le(1, 2)},
                     {"i64", 0, 9, le(1, 8)},
                     {"s8", 0, 10, {0xff}},
                     {"f32", 0, 11, le(0, 4)},
                     {"ts", 0, 12, le(9, 8)},
                     {"dt", 0, 13, le(9, 8)},
                     {"u16", 0, 14, le(1, 2)},
                     {"u32", 0, 15, le(1, 4)},
                     {"u64", 0, 16, le(1, 8)}},
                    3),
         true},
        {"a Char of two bytes and a Decimal",
         classGraph({{"c", 0, 3, {0xc3, 0xa9}}, {"d", 0, 5, {4, '1', '.', '2', '5'}}, kTxbyteAt3}, 3), true},
        {"a null string and one referring back",
         classGraph({{"a", 1, -1, str(3, "x")}, {"n", 1, -1, {10}}, {"again", 1, -1, ref(3)}, kTxbyteAt4}, 4), true},
        {"null txbyte among others", classGraph({{"n", 0, 8, le(1, 4)}, kTxbyteNull}), true},
        {"no txbyte", classGraph({{"other", 0, 8, le(1, 4)}}), false},
        {"txbyte twice", classGraph({kTxbyteAt3, kTxbyteNull}, 3), false},
        {"a name twice", classGraph({{"n", 0, 8, le(1, 4)}, {"n", 0, 8, le(1, 4)}, kTxbyteNull}), false},
        {"an object member", classGraph({kTxbyteAt3, {"oTag", 2, -1, cat({{8, 8}, le(5, 4)})}}, 3), false},
        {"a class member", classGraph({kTxbyteNull, {"inner", 3, -1, {10}}}), false},
        {"a second primitive array", classGraph({kTxbyteNull, {"more", 7, 2, {10}}}), false},
        {"a string array", classGraph({kTxbyteNull, {"names", 6, -1, {10}}}), false},
        {"primitive type 4 (unused)", classGraph({{"x", 0, 4, {0}}, kTxbyteNull}), false},
        {"primitive type 18 (String) as a primitive", classGraph({{"x", 0, 18, {0}}, kTxbyteNull}), false},
        {"a Boolean of 2", classGraph({{"b", 0, 1, {2}}, kTxbyteNull}), false},
        {"a Char that is not UTF-8", classGraph({{"c", 0, 3, {0xff}}, kTxbyteNull}), false},
        {"a string referring forward", classGraph({{"s", 1, -1, ref(5)}, kTxbyteAt3, {"t", 1, -1, str(5, "x")}}, 3),
         false},
        {"a string with the root's id", classGraph({{"s", 1, -1, str(1, "x")}, kTxbyteNull}), false},
        {"txbyte referring to a string", classGraph({{"s", 1, -1, str(3, "x")}, kTxbyteAt3}, 3), false},
        {"a string with txbyte's id", classGraph({kTxbyteAt3, {"s", 1, -1, str(3, "x")}}, 3), false},
        {"a string given as an array", classGraph({{"s", 1, -1, {15}}, kTxbyteNull}), false},
        {"the primitive value cut short", classGraph({kTxbyteNull, {"n", 0, 9, le(1, 3)}}), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.accepted) {
            NrbfSketchGraph g;
            Sketch_Info s;
            ASSERT_NO_THROW(s = NrbfReader::readSketchInfo(row.file, store::nrbf::kMaxSketchBytes, &g))
                << sketchError(row.file);
            EXPECT_TRUE(!s.txbyte || *s.txbyte == png);
            EXPECT_GT(g.memberCount, 1);
        } else {
            EXPECT_TRUE(sketchFails(row.file));
        }
    }
    // The member count: 0 and an absurd count fail before anything is reserved.
    for (int32_t n : {0, -1, 257, std::numeric_limits<int32_t>::max()}) {
        auto v = classGraph({kTxbyteNull});
        putInt32(v, 17 + 1 + 4 + 2 + 1 + 4 + 12, n);
        EXPECT_TRUE(sketchFails(v)) << n;
    }
}

// The limit applies to the bytes of txbyte, not to the file: this file is 243 bytes long, yet a
// limit of 100 accepts it.
TEST(NrbfReader, ByteLimitIsInclusive) {
    Sketch_Info s{std::vector<uint8_t>(100, 1)};
    auto file = NrbfWriter::encode(s);
    EXPECT_EQ(NrbfReader::readSketchInfo(file, 100), s);
    EXPECT_THROW(NrbfReader::readSketchInfo(file, 99), NrbfError);
}

// --- the malformed-input table -------------------------------------------------------------

TEST(NrbfReader, TruncatedAtEveryOffsetFails) {
    // The cuts run from an empty input to a file lacking just its last byte, so a missing
    // MessageEnd is an error even when all the data has been read.
    const auto sketch = NrbfWriter::encode(pngSketch());
    for (size_t n = 0; n < sketch.size(); ++n)
        EXPECT_TRUE(sketchFails({sketch.begin(), sketch.begin() + long(n)})) << "sketch cut at " << n;
    const auto nullSketch = NrbfWriter::encode(Sketch_Info{});
    for (size_t n = 0; n < nullSketch.size(); ++n)
        EXPECT_TRUE(sketchFails({nullSketch.begin(), nullSketch.begin() + long(n)})) << "null sketch cut at " << n;
    const auto lock = NrbfWriter::encode(defaultFlags());
    for (size_t n = 0; n < lock.size(); ++n)
        EXPECT_TRUE(lockFails({lock.begin(), lock.begin() + long(n)})) << "lock cut at " << n;
}

TEST(NrbfReader, EveryRecordTypeReplacedFails) {
    const auto sketch = NrbfWriter::encode(pngSketch());
    const size_t end = sketch.size() - 1;
    // Together these are all six record type bytes of a sketch with data. Each is tried with the
    // 255 other values, including types that are valid elsewhere in the format.
    for (size_t at : {size_t(0), SketchLayout::kLibRecord, SketchLayout::kClassRecord, SketchLayout::kMemberRecord,
                      SketchLayout::kArrayRecord, end}) {
        for (int t = 0; t < 256; ++t) {
            if (t == sketch[at]) continue;
            auto v = sketch;
            v[at] = uint8_t(t);
            EXPECT_TRUE(sketchFails(v)) << "record at " << at << " replaced by " << t;
        }
    }
    const auto nullSketch = NrbfWriter::encode(Sketch_Info{});
    // Here 127 holds ObjectNull. Changing it to 9 turns it into a reference with only one byte
    // left in the file, too few for an id.
    for (size_t at : {SketchLayout::kMemberRecord, nullSketch.size() - 1})
        for (int t = 0; t < 256; ++t) {
            if (t == nullSketch[at]) continue;
            auto v = nullSketch;
            v[at] = uint8_t(t);
            EXPECT_TRUE(sketchFails(v)) << "null sketch record at " << at << " replaced by " << t;
        }
    const auto lock = NrbfWriter::encode(defaultFlags());
    for (size_t at : {size_t(0), LockLayout::kArrayRecord, lock.size() - 1})
        for (int t = 0; t < 256; ++t) {
            if (t == lock[at]) continue;
            auto v = lock;
            v[at] = uint8_t(t);
            EXPECT_TRUE(lockFails(v)) << "lock record at " << at << " replaced by " << t;
        }
}

TEST(NrbfReader, IntegerFieldsPatchedToBadValuesFail) {
    const auto sketch = NrbfWriter::encode(pngSketch());
    const int64_t size = int64_t(sketch.size());
    using L = SketchLayout;
    for (size_t at : {L::kRootId, L::kHeaderId, L::kMajor, L::kMinor, L::kLibId, L::kObjectId, L::kMemberCount,
                      L::kClassLibId, L::kIdRef, L::kArrayId, L::kArrayLength}) {
        for (int64_t value : {int64_t(-1), size + 1, int64_t(std::numeric_limits<int32_t>::max()), int64_t(0),
                              int64_t(std::numeric_limits<int32_t>::min())}) {
            auto v = sketch;
            putInt32(v, at, value);
            if (v == sketch) continue;
            EXPECT_TRUE(sketchFails(v)) << "int32 at " << at << " set to " << value;
        }
    }
    const auto lock = NrbfWriter::encode(defaultFlags());
    for (size_t at : {LockLayout::kRootId, LockLayout::kHeaderId, LockLayout::kMajor, LockLayout::kMinor,
                      LockLayout::kArrayId, LockLayout::kArrayLength})
        for (int64_t value :
             {int64_t(-1), int64_t(lock.size()) + 1, int64_t(std::numeric_limits<int32_t>::max()), int64_t(0)}) {
            auto v = lock;
            putInt32(v, at, value);
            if (v == lock) continue;
            EXPECT_TRUE(lockFails(v)) << "lock int32 at " << at << " set to " << value;
        }
}

TEST(NrbfReader, ArrayLengthErrorsSayWhy) {
    auto v = NrbfWriter::encode(pngSketch());
    // The three patches reuse v safely, since each overwrites the same four bytes and leaves the
    // file size alone.
    putInt32(v, SketchLayout::kArrayLength, -1);
    EXPECT_NE(sketchError(v).find("negative"), std::string::npos) << sketchError(v);
    putInt32(v, SketchLayout::kArrayLength, int64_t(v.size()) + 1);
    EXPECT_NE(sketchError(v).find("larger than"), std::string::npos) << sketchError(v);
    putInt32(v, SketchLayout::kArrayLength, std::numeric_limits<int32_t>::max());
    EXPECT_NE(sketchError(v).find("larger than"), std::string::npos) << sketchError(v);
}

TEST(NrbfReader, StringLengthsPatchedToBadValuesFail) {
    const auto sketch = NrbfWriter::encode(pngSketch());
    for (size_t at : {SketchLayout::kLibNameLen, SketchLayout::kClassNameLen, SketchLayout::kMemberNameLen}) {
        const std::vector<std::vector<uint8_t>> prefixes = {
            varint(sketch.size() + 1),             // longer than the file
            {0xff, 0xff, 0xff, 0xff, 0x07},        // 2^31 - 1
            {0xff, 0xff, 0xff, 0xff, 0x0f},        // "-1": does not fit 31 bits
            {0xff, 0xff, 0xff, 0xff, 0xff, 0x01},  // six bytes
            {uint8_t(sketch[at] | 0x80), 0x00},    // the right value, not minimally encoded
            {0x00},                                // empty
        };
        for (const auto& p : prefixes) EXPECT_TRUE(sketchFails(withPrefix(sketch, at, p))) << "string length at " << at;
    }
}

TEST(NrbfReader, BytesAfterMessageEndFail) {
    for (auto file : {NrbfWriter::encode(pngSketch()), NrbfWriter::encode(Sketch_Info{})}) {
        // 0x0b is a second MessageEnd, a valid record type in itself, but the input must stop
        // after the first one.
        for (uint8_t extra : {0x00, 0x0b, 0xff}) {
            auto v = file;
            v.push_back(extra);
            EXPECT_TRUE(sketchFails(v));
        }
        // Two complete graphs in a row are refused as well; the reader doesn't return the first
        // and ignore the rest.
        auto twice = file;
        twice.insert(twice.end(), file.begin(), file.end());
        EXPECT_TRUE(sketchFails(twice));
    }
    auto lock = NrbfWriter::encode(defaultFlags());
    lock.push_back(0x0b);
    EXPECT_TRUE(lockFails(lock));
}

TEST(NrbfReader, IdsThatAreZeroRepeatedOrDanglingFail) {
    const auto sketch = NrbfWriter::encode(pngSketch());
    using L = SketchLayout;
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // The intact file uses 1 for the root and class, 2 for the library and 3 for the array. Each
    // case changes one field only, so it breaks one link between records.
    for (const Case& c : {Case{"root id 0", L::kRootId, 0}, Case{"root id not the class", L::kRootId, 5},
                          Case{"library id 0", L::kLibId, 0}, Case{"class id 0", L::kObjectId, 0},
                          Case{"class library dangling", L::kClassLibId, 5}, Case{"class library 0", L::kClassLibId, 0},
                          Case{"idref 0", L::kIdRef, 0}, Case{"idref repeats the root", L::kIdRef, 1},
                          Case{"idref repeats the library", L::kIdRef, 2}, Case{"array id dangling", L::kArrayId, 4},
                          Case{"array id 0", L::kArrayId, 0}, Case{"array repeats the root", L::kArrayId, 1}}) {
        auto v = sketch;
        putInt32(v, c.at, c.value);
        EXPECT_TRUE(sketchFails(v)) << c.what;
    }
    // Both the reference and the array moved to the root's id: repeated.
    auto v = sketch;
    // Reference and array now agree with each other, so a check of that link alone would let this
    // through. It has to fail because id 1 is already taken.
    putInt32(v, L::kIdRef, 1);
    putInt32(v, L::kArrayId, 1);
    EXPECT_TRUE(sketchFails(v));
    // The library and the array share an id.
    v = sketch;
    putInt32(v, L::kIdRef, 2);
    putInt32(v, L::kArrayId, 2);
    EXPECT_TRUE(sketchFails(v));

    auto lock = NrbfWriter::encode(defaultFlags());
    // The array is the lock file's root object, so its id must equal the header's root id, which
    // stays 1 here.
    putInt32(lock, LockLayout::kArrayId, 2);
    EXPECT_TRUE(lockFails(lock));
}

TEST(NrbfReader, OtherClassesMembersAndTypesFail) {
    const auto sketch = NrbfWriter::encode(pngSketch());
    using L = SketchLayout;
    // Overwrites text without touching its length byte, so the replacement must be as long as the
    // original. Callers add 1 to the offset to skip that length.
    auto patchText = [&](size_t at, const char* text) {
        auto v = sketch;
        std::memcpy(v.data() + at, text, std::strlen(text));
        return v;
    };
    EXPECT_TRUE(sketchFails(patchText(L::kClassNameLen + 1, "sketch_info")));
    EXPECT_TRUE(sketchFails(patchText(L::kClassNameLen + 1, "Sketch_Infx")));
    EXPECT_TRUE(sketchFails(patchText(L::kMemberNameLen + 1, "txbytE")));
    // 7 is the primitive array kind. Kinds 0 and 1 are fine for other members but not for txbyte.
    for (int t = 0; t < 256; ++t) {
        if (t == 7) continue;
        auto v = sketch;
        v[L::kBinaryType] = uint8_t(t);
        EXPECT_TRUE(sketchFails(v)) << "binary type " << t;
    }
    for (int t = 0; t < 256; ++t) {
        if (t == 2) continue;
        auto v = sketch;
        v[L::kAdditional] = uint8_t(t);
        EXPECT_TRUE(sketchFails(v)) << "member primitive type " << t;
        // Starting again from the intact file keeps the two patches apart: first the member's
        // declared type is wrong, then the array's own, with the other still 2 (Byte).
        v = sketch;
        v[L::kArrayType] = uint8_t(t);
        EXPECT_TRUE(sketchFails(v)) << "array primitive type " << t;
    }
    // (A second member of another kind than primitive or string: ClassMembersAreReadByName.)
    NrbfWriter w;
    // A class name with a namespace, and one string that is not UTF-8.
    w.serializationHeader(1);
    w.binaryLibrary(2, "L");
    // The rest of this graph is consistent and txbyte is null, so the class name is the only
    // ground for refusal: it must match in full, not just at its end.
    w.classWithOnePrimitiveArrayMember(1, "App.Sketch_Info", "txbyte", 2, 2);
    w.objectNull();
    w.messageEnd();
    EXPECT_TRUE(sketchFails(w.take()));
    // 0xc3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte. The next line
    // shows that an empty library name is refused too.
    EXPECT_TRUE(sketchFails(NrbfWriter::encode(Sketch_Info{}, std::string("\xc3\x28 bad", 6))));
    EXPECT_TRUE(sketchFails(NrbfWriter::encode(Sketch_Info{}, "")));
}

TEST(NrbfReader, HeaderAndVersionMustBeExact) {
    const auto file = NrbfWriter::encode(Sketch_Info{});
    using L = SketchLayout;
    // The accepted values are header id -1, major version 1 and minor version 0.
    for (auto [at, value] : {std::pair{L::kHeaderId, 0}, std::pair{L::kHeaderId, 1}, std::pair{L::kMajor, 2},
                             std::pair{L::kMajor, 0}, std::pair{L::kMinor, 1}}) {
        auto v = file;
        putInt32(v, at, value);
        EXPECT_TRUE(sketchFails(v)) << at << " = " << value;
    }
    EXPECT_TRUE(sketchFails({}));
}

TEST(NrbfReader, LockFileFlagsMustBeZeroOrOne) {
    auto lock = NrbfWriter::encode(defaultFlags());
    for (uint8_t bad : {2, 0x80, 0xff}) {
        auto v = lock;
        // Flag 50 was 1 before. Any non-zero byte might be read as true, but the reader takes
        // exactly 0 and 1.
        v[LockLayout::kFlags + 50] = bad;
        EXPECT_TRUE(lockFails(v)) << int(bad);
    }
    auto bytes = lock;
    // The flag bytes are still 0 and 1, which are valid Byte values, so the declared type alone
    // must cause the refusal.
    bytes[LockLayout::kArrayType] = 2;  // Byte[] instead of Boolean[]
    EXPECT_TRUE(lockFails(bytes));
}

TEST(NrbfReader, OneGraphIsNotTheOther) {
    // The two formats share the same header and part at offset 17: a sketch has its library record
    // there, a lock file its array record.
    EXPECT_TRUE(sketchFails(NrbfWriter::encode(defaultFlags())));
    EXPECT_TRUE(lockFails(NrbfWriter::encode(pngSketch())));
    EXPECT_TRUE(lockFails(NrbfWriter::encode(Sketch_Info{})));
}

TEST(NrbfReader, ErrorsCarryTheOffset) {
    auto v = NrbfWriter::encode(pngSketch());
    v[SketchLayout::kArrayRecord] = 0x10;
    try {
        NrbfReader::readSketchInfo(v);
        FAIL() << "accepted";
    } catch (const NrbfError& e) {
        // The offset is that of the offending record type byte, 132, not the position after
        // reading it.
        EXPECT_EQ(e.offset(), SketchLayout::kArrayRecord);
        // 0x10 is 16, a real record type that isn't allowed here; the message gives both its name
        // and its number.
        EXPECT_NE(std::string(e.what()).find("ArraySingleObject (16)"), std::string::npos) << e.what();
    }
}
