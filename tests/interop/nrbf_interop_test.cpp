// Interoperability with a real peer: Mono's BinaryFormatter (tests/interop/NrbfPeer.cs). Mono
// writes the sample graphs and our reader loads them; our writer (through the store) writes them
// and Mono reads them back to the same content; where the library names agree the bytes are
// identical. Skipped when the build found no mono/mcs.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "store/AtomicFile.h"
#include "store/NrbfReader.h"
#include "store/NrbfWriter.h"
#include "store/StoreFixture.h"

#ifndef CB_MONO
// An empty default lets the file compile on a machine without Mono; SetUp then sees the empty
// string and skips each test of this fixture.
#define CB_MONO ""
#endif
#ifndef CB_INTEROP_PEER
#define CB_INTEROP_PEER ""
#endif

namespace fs = std::filesystem;
using storetest::readFile;

namespace {

// A library name that differs from the writer's own. It is part of the written bytes, so a test
// that uses it shows that the name is carried through rather than assumed.
constexpr const char* kOtherLibrary = "Colorbook.Paint, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null";

// 64-bit FNV-1a: xor the byte in first, then multiply, with the product wrapping modulo 2^64. The
// result is 16 lower-case hex digits, so the buffer holds 17 with the terminator. Empty input
// returns the starting value, cbf29ce484222325.
std::string fnv(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
    return text;
}
// This text is compared with what the peer prints after a file's name, so its wording and spacing
// must stay equal to the peer's. A missing txbyte gives "Sketch_Info null", an empty one
// "Sketch_Info 0 " and the hash of nothing, which keeps the two states apart.
std::string describe(const Sketch_Info& s) {
    return s.txbyte ? "Sketch_Info " + std::to_string(s.txbyte->size()) + " " + fnv(*s.txbyte) : "Sketch_Info null";
}
// Twelve locks starting with an open one give "Boolean[] 12 101010101010". An empty array still
// ends in a space, "Boolean[] 0 ", and the comparison with the peer's line counts that space.
std::string describe(const std::vector<bool>& f) {
    std::string bits;
    for (bool b : f) bits += b ? '1' : '0';
    return "Boolean[] " + std::to_string(f.size()) + " " + bits;
}

// Runs a command; returns its exit code and its standard output.
int run(const std::string& command, std::string* out = nullptr) {
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    const int status = ::pclose(p);
    if (out)
        *out = text;
    else if (status != 0)
        std::fprintf(stderr, "%s", text.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same pattern the peer writes to lock_100.df: 0 to 2 are false, 3 to 99 true except 4, 7 and
// 42, which leaves 94 true. A change here needs the same change in the peer.
std::vector<bool> monoLocks100() {
    std::vector<bool> f(100, false);
    for (int i = 3; i < 100; ++i) f[size_t(i)] = true;
    f[4] = f[7] = f[42] = false;
    return f;
}
std::vector<bool> monoLocks12() {
    std::vector<bool> f(12, false);
    for (int i = 0; i < 12; i += 2) f[size_t(i)] = true;
    return f;
}

class NrbfInterop : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        mono_ = CB_MONO;
        peer_ = CB_INTEROP_PEER;
        if (mono_.empty() || peer_.empty() || !fs::exists(peer_))
            GTEST_SKIP() << "mono or mcs is not installed (scripts/install-deps.sh installs them)";
        // A real PNG: a small colouring from the texture encoder.
        cb::Texture t(97, 61);
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                t.setPixel32(x, y,
                             (x / 16 + y / 16) % 3 ? cb::Rgba8{255, 255, 255, 255}
                                                   : cb::Rgba8{uint8_t(x * 2), 90, uint8_t(200 - y), 255});
        png_ = t.encodePng();
        storetest::writeFile(work_.path() / "picture.png", png_);
    }
    std::string mono_, peer_;
    std::vector<uint8_t> png_;
};

}  // namespace

TEST_F(NrbfInterop, WeReadWhatMonoWritesAndWriteTheSameBytes) {
    const fs::path dir = work_.path() / "from-mono";
    fs::create_directory(dir);
    ASSERT_EQ(run(mono_ + " " + peer_ + " write " + dir.string() + " " + (work_.path() / "picture.png").string()), 0);

    const std::map<std::string, Sketch_Info> sketches = {
        {"sketch_png.df", Sketch_Info{png_}},
        {"sketch_null.df", Sketch_Info{}},
        {"sketch_empty.df", Sketch_Info{std::vector<uint8_t>{}}},
        {"sketch_otherlib.df", Sketch_Info{png_}},
    };
    for (const auto& [name, expected] : sketches) {
        SCOPED_TRACE(name);
        const auto bytes = readFile(dir / name);
        store::NrbfSketchGraph graph;
        Sketch_Info got;
        // The graph receives the library name found in the file, which the re-encoding below needs
        // to arrive at the same bytes.
        ASSERT_NO_THROW(got = store::NrbfReader::readSketchInfo(bytes, store::nrbf::kMaxSketchBytes, &graph));
        EXPECT_EQ(got, expected);
        const bool other = name == "sketch_otherlib.df";
        EXPECT_EQ(graph.libraryName, other ? kOtherLibrary : store::nrbf::kLibraryName);
        EXPECT_EQ(store::NrbfWriter::encode(expected, graph.libraryName), bytes) << "bytes differ from Mono's";
        // And through the store's own read path.
        EXPECT_EQ(G_SaveCtr::BinaryDeserialize<Sketch_Info>((dir / name).string()), expected);
    }
    // The lengths cover a full lock file, a short array and an array of no elements.
    const std::map<std::string, std::vector<bool>> locks = {
        {"lock_100.df", monoLocks100()}, {"lock_12.df", monoLocks12()}, {"lock_0.df", {}}};
    for (const auto& [name, expected] : locks) {
        SCOPED_TRACE(name);
        const auto bytes = readFile(dir / name);
        EXPECT_EQ(store::NrbfReader::readBooleanArray(bytes), expected);
        EXPECT_EQ(store::NrbfWriter::encode(expected), bytes) << "bytes differ from Mono's";
    }
}

TEST_F(NrbfInterop, MonoReadsWhatTheStoreWrites) {
    fs::create_directory(saveDir());
    // Through the store itself: every sketch state, the lock file, and a sizeable colouring.
    auto& d = G_Data::Instance();
    d.arrSketch[0].txbyte = png_;
    d.arrSketch[2].txbyte.emplace();
    std::vector<uint8_t> big(700000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 2654435761u >> 13);
    d.arrSketch[11].txbyte = big;
    d.bLockSketch[5] = false;
    d.bLockSketch[99] = false;
    for (int i : {0, 1, 2, 11}) G_SaveCtr::Instance().SavePaper(i);
    G_SaveCtr::Instance().Save_AdOpenSketch();
    // Another library name, and short lock arrays, straight through the writer.
    store::AtomicFile::write((saveDir() / "sketch_otherlib.df").string(),
                             store::NrbfWriter::encode(Sketch_Info{png_}, kOtherLibrary));
    store::AtomicFile::write((saveDir() / "lock_12.df").string(), store::NrbfWriter::encode(monoLocks12()));
    store::AtomicFile::write((saveDir() / "lock_0.df").string(), store::NrbfWriter::encode(std::vector<bool>{}));

    std::string out;
    ASSERT_EQ(run(mono_ + " " + peer_ + " read " + saveDir().string(), &out), 0) << out;
    std::map<std::string, std::string> seen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos) seen[line.substr(0, space)] = line.substr(space + 1);
    }
    const std::map<std::string, std::string> expected = {
        {"Sketch000.df", describe(d.arrSketch[0])},  {"Sketch001.df", describe(d.arrSketch[1])},
        {"Sketch002.df", describe(d.arrSketch[2])},  {"Sketch011.df", describe(d.arrSketch[11])},
        {"Sketch_Lock.df", describe(d.bLockSketch)}, {"sketch_otherlib.df", describe(Sketch_Info{png_})},
        {"lock_12.df", describe(monoLocks12())},     {"lock_0.df", describe(std::vector<bool>{})},
    };
    EXPECT_EQ(seen, expected) << out;
    EXPECT_EQ(seen["Sketch001.df"], "Sketch_Info null");
    EXPECT_EQ(seen["Sketch002.df"], "Sketch_Info 0 cbf29ce484222325");
}

// Sketch_Info as other builds declare it, written by Mono: more members of primitive and string
// types, txbyte elsewhere than first, are read by name; a member of another kind is refused, and
// the file that could not be read is kept aside before the first save over it, never destroyed.
TEST_F(NrbfInterop, OtherBuildsSketchesAreReadByNameOrKeptAside) {
    const fs::path dir = work_.path() / "versions";
    fs::create_directory(dir);
    ASSERT_EQ(run(mono_ + " " + peer_ + " versions " + dir.string() + " " + (work_.path() / "picture.png").string()),
              0);
    std::string out;
    ASSERT_EQ(run(mono_ + " " + peer_ + " read " + dir.string(), &out), 0);
    const std::string monoReads = describe(Sketch_Info{png_});

    struct Row {
        const char* file;
        bool weRead;
    };
    const Row rows[] = {{"newer.df", true}, {"older.df", true}, {"tagged.df", false}};
    fs::create_directory(saveDir());
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row& row = rows[k];
        SCOPED_TRACE(row.file);
        EXPECT_NE(out.find(std::string(row.file) + " " + monoReads), std::string::npos) << "Mono reads it: " << out;
        const auto bytes = readFile(dir / row.file);
        fs::copy_file(dir / row.file, fileOf(int(k)));

        G_SaveCtr::ResetForTest();
        G_Data::ResetForTest();
        G_SaveCtr::Instance().Load_File();
        auto& entry = G_Data::Instance().arrSketch[k];
        if (row.weRead) {
            EXPECT_EQ(entry, Sketch_Info{png_});
            continue;
        }
        EXPECT_EQ(entry, Sketch_Info{}) << "a file that does not read leaves the entry as it was";
        entry.txbyte = storetest::smallPng(5, 5, 1);
        G_SaveCtr::Instance().SavePaper(int(k));
        EXPECT_EQ(G_SaveCtr::BinaryDeserialize<Sketch_Info>(fileOf(int(k)).string()), entry);
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(saveDir()))
            if (e.path().filename().string().starts_with(G_SaveCtr::SketchFileName(int(k)) + ".unreadable-"))
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u) << "the unreadable file is kept aside once";
        EXPECT_EQ(readFile(aside[0]), bytes);
        // Later saves write the file normally.
        G_SaveCtr::Instance().SavePaper(int(k));
        size_t asideNow = 0;
        for (const auto& e : fs::directory_iterator(saveDir()))
            asideNow += e.path().filename().string().find(".unreadable-") != std::string::npos;
        EXPECT_EQ(asideNow, 1u);
    }
}
