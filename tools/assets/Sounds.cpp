// The four clips, synthesised as 16-bit mono PCM WAV at 44.1 kHz: a soft click, a short rising
// jingle, a finish fanfare and a calm music loop whose length is a whole number of bars (it loops without a seam).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Generator.h"

namespace assetgen {

namespace {

constexpr int kRate = 44100;

std::vector<uint8_t> wav(const std::vector<float>& s) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    const uint32_t data = uint32_t(s.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (float v : s) u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000))));
    return out;
}

// A bell-like note added into `buf` at time t0 (seconds), wrapping round the end when `wrap`.
void note(std::vector<float>& buf, double t0, double freq, double dur, double amp, bool wrap = false) {
    const size_t start = size_t(t0 * kRate), n = size_t(dur * kRate);
    for (size_t i = 0; i < n; ++i) {
        size_t k = start + i;
        if (k >= buf.size()) {
            if (!wrap) break;
            k %= buf.size();
        }
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / 0.01) * std::exp(-t * 3.0 / dur);
        buf[k] += float(amp * env * (std::sin(2 * M_PI * freq * t) + 0.3 * std::sin(4 * M_PI * freq * t)));
    }
}

double midi(int m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

}  // namespace

void addSoundJobs(const Context& ctx, Jobs& jobs) {
    jobs.push_back({"sounds", [&ctx] {
                        {  // click: a short, soft wooden tick
                            std::vector<float> s(size_t(0.06 * kRate));
                            for (size_t i = 0; i < s.size(); ++i) {
                                const double t = double(i) / kRate;
                                s[i] = float(0.5 * std::exp(-t * 90) * std::sin(2 * M_PI * 1400 * t) +
                                             0.25 * std::exp(-t * 60) * std::sin(2 * M_PI * 700 * t));
                            }
                            ctx.out.file("Sound/ButtonClick.wav", wav(s));
                        }
                        {  // start jingle: C E G C rising, with a soft chord under the last note
                            std::vector<float> s(size_t(1.2 * kRate));
                            const int notes[4] = {72, 76, 79, 84};
                            for (int i = 0; i < 4; ++i) note(s, i * 0.12, midi(notes[i]), i == 3 ? 0.8 : 0.3, 0.22);
                            note(s, 0.36, midi(60), 0.8, 0.12);
                            note(s, 0.36, midi(67), 0.8, 0.1);
                            const size_t fade = size_t(0.05 * kRate);
                            for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= float(i) / fade;
                            ctx.out.file("Sound/MM_intro.wav", wav(s));
                        }
                        {  // finish: a quick run up to a bright chord that rings out, with a little shimmer on top
                            std::vector<float> s(size_t(1.6 * kRate));
                            const int run[5] = {67, 72, 76, 79, 84};
                            for (int i = 0; i < 5; ++i) note(s, i * 0.08, midi(run[i]), 0.25, 0.2);
                            for (int m : {72, 76, 79, 84}) note(s, 0.4, midi(m), 1.1, 0.11);
                            for (int i = 0; i < 6; ++i) note(s, 0.45 + i * 0.09, midi(i % 2 ? 91 : 96), 0.2, 0.05);
                            const size_t fade = size_t(0.08 * kRate);
                            for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= float(i) / fade;
                            ctx.out.file("Sound/Finish.wav", wav(s));
                        }
                        {  // calm loop: 8 bars at 90 bpm, a gentle melody over I-vi-IV-V; notes that ring past
                            // the end wrap round to the start so the loop has no seam.
                            const double beat = 60.0 / 90.0;
                            std::vector<float> s(size_t(32 * beat * kRate));
                            const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
                            const int melody[32] = {76, 74, 72, 74, 76, 76, 76, 0,  74, 74, 74, 0,  76, 79, 79, 0,
                                                    76, 74, 72, 74, 76, 76, 76, 76, 74, 74, 76, 74, 72, 0,  0,  0};
                            for (int bar = 0; bar < 8; ++bar) {
                                const auto& c = chords[bar % 4];
                                for (int b = 0; b < 4; ++b)
                                    note(s, (bar * 4 + b) * beat, midi(c[b % 3] - 12), beat * 1.5, 0.10, true);
                            }
                            for (int i = 0; i < 32; ++i)
                                if (melody[i]) note(s, i * beat, midi(melody[i]), beat * 1.8, 0.13, true);
                            ctx.out.file("0_sound/BGM_Main.wav", wav(s));
                        }
                    }});
}

}  // namespace assetgen
