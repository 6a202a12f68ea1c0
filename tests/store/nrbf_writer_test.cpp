// The writer's bytes, pinned to what Mono's BinaryFormatter writes for the same graphs (the
// interop test checks the same against a live Mono; these run everywhere).
#include <gtest/gtest.h>

#include <string>

#include "store/NrbfWriter.h"

using store::NrbfWriter;

namespace {

// Values are cut to their low eight bits, so callers must pass 0 to 255.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(uint8_t(b));
    return v;
}
// The two vectors must be different objects, because vector::insert doesn't allow a range taken
// from the vector itself.
void append(std::vector<uint8_t>& v, const std::vector<uint8_t>& more) { v.insert(v.end(), more.begin(), more.end()); }
void appendText(std::vector<uint8_t>& v, std::string_view s) { v.insert(v.end(), s.begin(), s.end()); }

// Header, library and class records of a sketch file, as Mono writes them.
std::vector<uint8_t> sketchPrefix() {
    // The 17-byte header: record type 0, root id 1, header id -1, version 1.0. The whole prefix is
    // 127 bytes and stops right before the value of txbyte, so each test adds only its own ending.
    auto v = bytes({0x00, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0});
    append(v, bytes({0x0c, 2, 0, 0, 0, 70}));
    appendText(v, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    append(v, bytes({0x05, 1, 0, 0, 0, 11}));
    appendText(v, "Sketch_Info");
    append(v, bytes({1, 0, 0, 0, 6}));
    appendText(v, "txbyte");
    // Member kind 7 (primitive array), element type 2 (Byte), then the id of the library record
    // above.
    append(v, bytes({0x07, 0x02, 2, 0, 0, 0}));
    return v;
}

}  // namespace

TEST(NrbfWriter, SketchWithBytesIsWhatBinaryFormatterWrites) {
    Sketch_Info info;
    info.txbyte = std::vector<uint8_t>{1, 2, 3};
    auto expected = sketchPrefix();
    append(expected, bytes({0x09, 3, 0, 0, 0}));                    // MemberReference -> 3
    append(expected, bytes({0x0f, 3, 0, 0, 0, 3, 0, 0, 0, 0x02}));  // ArraySinglePrimitive Byte[3]
    append(expected, bytes({1, 2, 3, 0x0b}));                       // the bytes, MessageEnd
    EXPECT_EQ(NrbfWriter::encode(info), expected);
}

// Both endings share the same prefix: the class still declares a Byte array, and only the value
// tells that it is null.
TEST(NrbfWriter, NullTxbyteIsObjectNullAndNoArrayRecord) {
    auto expected = sketchPrefix();
    append(expected, bytes({0x0a, 0x0b}));
    EXPECT_EQ(NrbfWriter::encode(Sketch_Info{}), expected);
}

TEST(NrbfWriter, EmptyTxbyteIsAnEmptyArray) {
    Sketch_Info info;
    // emplace() makes the optional hold an empty vector; without it txbyte would be null and the
    // array record would be absent.
    info.txbyte.emplace();
    auto expected = sketchPrefix();
    append(expected, bytes({0x09, 3, 0, 0, 0, 0x0f, 3, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x0b}));
    EXPECT_EQ(NrbfWriter::encode(info), expected);
}

TEST(NrbfWriter, PiecesBorrowThePngBytes) {
    Sketch_Info info;
    info.txbyte = std::vector<uint8_t>(1000, 7);
    auto p = NrbfWriter::sketchInfo(info);
    // Equal pointers prove that the data isn't copied. The pieces therefore depend on info, which
    // must outlive them with txbyte unchanged.
    EXPECT_EQ(p.body.data(), info.txbyte->data());
    EXPECT_EQ(p.body.size(), 1000u);
    EXPECT_EQ(p.tail, bytes({0x0b}));
    // 127 bytes of prefix, 5 for the reference, 10 for the array header, 1000 of data and 1 for
    // MessageEnd make 1143.
    EXPECT_EQ(p.size(), sketchPrefix().size() + 5 + 10 + 1000 + 1);
}

TEST(NrbfWriter, LockFileIsABooleanArrayRoot) {
    std::vector<bool> flags(100, true);
    flags[0] = flags[1] = flags[2] = false;
    auto expected = bytes({0x00, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0});
    append(expected, bytes({0x0f, 1, 0, 0, 0, 100, 0, 0, 0, 0x01}));
    for (size_t i = 0; i < 100; ++i) expected.push_back(flags[i] ? 1 : 0);
    expected.push_back(0x0b);
    EXPECT_EQ(NrbfWriter::encode(flags), expected);
    EXPECT_EQ(expected.size(), 17u + 10 + 100 + 1);
}

TEST(NrbfWriter, LengthPrefixedStringsUseSevenBitGroups) {
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    // The lengths sit where the prefix grows: 127 is the last to fit one byte, 128 the first to
    // need two, and 16384 (2 to the 14th) the first to need three.
    for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7f}}, Case{128, {0x80, 0x01}}, Case{300, {0xac, 0x02}},
                          Case{16384, {0x80, 0x80, 0x01}}}) {
        NrbfWriter w;
        w.lengthPrefixedString(std::string(c.length, 'a'));
        auto out = w.take();
        // ASSERT rather than EXPECT, since the next line would run past the end of a shorter
        // output.
        ASSERT_EQ(out.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(c.prefix.size())), c.prefix) << c.length;
    }
}

TEST(NrbfWriter, OtherLibraryNamesAreWrittenAsGiven) {
    const std::string name = "Colorbook, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    auto out = NrbfWriter::encode(Sketch_Info{}, name);
    // Offset 22 follows the 17-byte header, the record type and the library id. This name has 64
    // bytes, below 128, so its length takes one byte and the text starts at 23.
    EXPECT_EQ(out[22], uint8_t(name.size()));
    EXPECT_EQ(std::string(out.begin() + 23, out.begin() + 23 + long(name.size())), name);
}
