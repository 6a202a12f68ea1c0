#include "store/SketchHistory.h"

#include <cstring>
#include <limits>

namespace {

constexpr char kMagic[8] = {'C', 'B', 'U', 'N', 'D', 'O', '0', '1'};
constexpr size_t kHeadBytes = 8 + 8 + 4 + 4;
constexpr size_t kStepHeadBytes = 4 * 4 + 4;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : b_(b) {}
    uint32_t u32(const char* what) {
        need(4, what);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(b_[pos_ + size_t(i)]) << (8 * i);
        pos_ += 4;
        return v;
    }
    uint64_t u64(const char* what) {
        const uint64_t lo = u32(what);
        return lo | uint64_t(u32(what)) << 32;
    }
    std::span<const uint8_t> bytes(size_t n, const char* what) {
        need(n, what);
        auto s = b_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    [[nodiscard]] size_t pos() const { return pos_; }

private:
    void need(size_t n, const char* what) {
        if (b_.size() - pos_ < n) throw std::runtime_error(std::string("the file ends inside ") + what);
    }
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
};

}  // namespace

void SketchHistory::Push(PaperStep step) {
    CB_ASSERT(nApplied <= listStep.size(), "more steps applied than the history holds");
    listStep.resize(nApplied);
    listStep.push_back(std::move(step));
    nApplied = listStep.size();
    bDirty = true;
}

const PaperStep* SketchHistory::Undo() {
    if (!CanUndo()) return nullptr;
    CB_ASSERT(nApplied <= listStep.size(), "more steps applied than the history holds");
    bDirty = true;
    return &listStep[--nApplied];
}

const PaperStep* SketchHistory::Redo() {
    if (!CanRedo()) return nullptr;
    bDirty = true;
    return &listStep[nApplied++];
}

void SketchHistory::ForgetUndone() {
    CB_ASSERT(nApplied <= listStep.size(), "more steps applied than the history holds");
    if (nApplied < listStep.size()) listStep.erase(listStep.begin() + std::ptrdiff_t(nApplied));
    bDirty = true;
}

void SketchHistory::Clear() {
    if (!listStep.empty()) bDirty = true;
    listStep.clear();
    nApplied = 0;
}

bool SketchHistory::DropOldest() {
    if (listStep.empty()) return false;
    if (nApplied > 0) {
        listStep.pop_front();
        --nApplied;
    } else {
        listStep.pop_back();
    }
    bDirty = true;
    return true;
}

uint64_t SketchHistory::OldestSerial() const {
    if (listStep.empty()) return std::numeric_limits<uint64_t>::max();
    return nApplied > 0 ? listStep.front().nSerial : listStep.back().nSerial;
}

size_t SketchHistory::Bytes() const {
    size_t n = sizeof(SketchHistory);
    for (const auto& s : listStep) n += s.Bytes();
    return n;
}

uint64_t SketchHistory::Hash64(std::span<const uint8_t> bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    constexpr uint64_t kPrime = 0x100000001b3ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * kPrime;
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * kPrime;
    h = (h ^ uint64_t(bytes.size())) * kPrime;
    return h ^ (h >> 32);
}

std::vector<uint8_t> SketchHistory::Encode() const {
    CB_ASSERT(nApplied <= listStep.size(), "more steps applied than the history holds");
    std::vector<uint8_t> out;
    size_t total = kHeadBytes + 8;
    for (const auto& s : listStep) total += kStepHeadBytes + s.png.size();
    out.reserve(total);
    for (char c : kMagic) out.push_back(uint8_t(c));
    put64(out, nPictureHash);
    put32(out, uint32_t(listStep.size()));
    put32(out, uint32_t(nApplied));
    for (const auto& s : listStep) {
        put32(out, uint32_t(s.rt.x));
        put32(out, uint32_t(s.rt.y));
        put32(out, uint32_t(s.rt.w));
        put32(out, uint32_t(s.rt.h));
        put32(out, uint32_t(s.png.size()));
        out.insert(out.end(), s.png.begin(), s.png.end());
    }
    put64(out, Hash64(out));
    return out;
}

SketchHistory SketchHistory::Decode(std::span<const uint8_t> bytes, int width, int height, size_t maxBytes) {
    if (bytes.size() > maxBytes)
        throw std::runtime_error(std::to_string(bytes.size()) + " bytes, more than a history may hold (" +
                                 std::to_string(maxBytes) + ")");
    if (bytes.size() < kHeadBytes + 8 || std::memcmp(bytes.data(), kMagic, 8) != 0)
        throw std::runtime_error("not a history file");
    const auto body = bytes.first(bytes.size() - 8);
    Reader check(bytes.subspan(body.size()));
    if (check.u64("the check") != Hash64(body)) throw std::runtime_error("the check does not match: damaged");

    Reader in(body);
    in.bytes(8, "the header");
    SketchHistory h;
    h.nPictureHash = in.u64("the header");
    const uint32_t count = in.u32("the header");
    const uint32_t applied = in.u32("the header");
    if (applied > count) throw std::runtime_error("more applied steps than steps");
    if (count > (body.size() - in.pos()) / kStepHeadBytes) throw std::runtime_error("more steps than the file holds");
    for (uint32_t i = 0; i < count; ++i) {
        PaperStep s;
        s.rt.x = int32_t(in.u32("a step"));
        s.rt.y = int32_t(in.u32("a step"));
        s.rt.w = int32_t(in.u32("a step"));
        s.rt.h = int32_t(in.u32("a step"));
        const uint32_t n = in.u32("a step");
        const auto png = in.bytes(n, "a step's picture");
        s.png.assign(png.begin(), png.end());
        if (!s.Fits(width, height))
            throw std::runtime_error("step " + std::to_string(i + 1) + " does not fit the paper");
        h.listStep.push_back(std::move(s));
    }
    if (in.pos() != body.size()) throw std::runtime_error("bytes after the last step");
    h.nApplied = applied;
    return h;
}
