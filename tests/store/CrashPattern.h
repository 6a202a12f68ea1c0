#pragma once
// What the crash-test child writes, as a function of (index, sequence number), so the parent can
// tell a complete record from a torn one and name the save it came from.
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace crashtest {

inline uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// PNG-sized payload: "CBK1", index (4), seq (8), then pseudo-random bytes; 20 KB to 420 KB.
inline std::vector<uint8_t> payload(uint32_t index, uint64_t seq) {
    const size_t n = 16 + 20000 + size_t(mix(seq * 131 + index) % 400000);
    std::vector<uint8_t> v(n);
    std::memcpy(v.data(), "CBK1", 4);
    std::memcpy(v.data() + 4, &index, 4);
    std::memcpy(v.data() + 8, &seq, 8);
    uint64_t s = mix(seq * 1000003 + index) | 1;
    for (size_t i = 16; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        v[i] = uint8_t(s);
    }
    return v;
}

// The seq a payload names when it is exactly payload(index, seq); nullopt otherwise.
inline std::optional<uint64_t> payloadSeq(const std::vector<uint8_t>& v, uint32_t index) {
    if (v.size() < 16 || std::memcmp(v.data(), "CBK1", 4) != 0) return std::nullopt;
    uint32_t i;
    uint64_t seq;
    std::memcpy(&i, v.data() + 4, 4);
    std::memcpy(&seq, v.data() + 8, 8);
    if (i != index || v != payload(index, seq)) return std::nullopt;
    return seq;
}

// 100 lock flags: the low 64 carry seq, the rest a pattern of it.
inline std::vector<bool> lockFlags(uint64_t seq) {
    std::vector<bool> f(100);
    const uint64_t m = mix(seq);
    for (size_t i = 0; i < 100; ++i) f[i] = i < 64 ? (seq >> i) & 1 : (m >> (i - 64)) & 1;
    return f;
}
inline std::optional<uint64_t> lockSeq(const std::vector<bool>& f) {
    if (f.size() != 100) return std::nullopt;
    uint64_t seq = 0;
    for (size_t i = 0; i < 64; ++i) seq |= uint64_t(f[i]) << i;
    if (f != lockFlags(seq)) return std::nullopt;
    return seq;
}

}  // namespace crashtest
