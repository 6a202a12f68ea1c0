#pragma once
// Writes colourings away from the frames: a job holds a copy of the paper and of its undo
// history; the writer encodes the paper as PNG, names the history's picture by it, and writes the
// pair (HistoryCtr::WritePair) with the colouring's own writer. Natively one writer thread does
// the jobs in the order they came; in the browser build, which has no threads, Pump() encodes a
// bounded slice of rows each frame and writes once the picture is whole.
//
// A job for a sketch whose earlier job has not started replaces it (the newer paper includes the
// older one's changes). The results come back to the main thread through Collect(), in order;
// G_Data and the store's state are only ever changed there.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Math.h"
#include "store/SketchHistory.h"
#include "store/StoreError.h"

class PaperWriter {
public:
    using Clock = std::chrono::steady_clock;

    struct Job {
        int nIndex = -1;
        int nWidth = 0, nHeight = 0;
        std::vector<cb::Rgba8> vPixels;        // the paper, bottom row first
        std::optional<SketchHistory> history;  // the history the colouring ends, when loaded
        std::string strHistoryPath;
        // Replaces the colouring's file with the PNG bytes; touches files only (any thread).
        std::function<void(const std::vector<uint8_t>& png)> writeColouring;
        uint64_t nTicket = 0;  // set by Submit
    };
    struct Done {
        int nIndex = -1;
        uint64_t nTicket = 0;
        std::vector<uint8_t> png;  // the colouring, stored or not
        uint64_t nPictureHash = 0;
        std::optional<StoreError> error;  // the colouring's write failed
        std::string strHistoryError;      // the history was left out (the colouring is stored)
        bool bHadHistory = false;
        Clock::time_point tDurable{};  // when both files were in place and fsync'ed
    };

    static PaperWriter& Instance();
    ~PaperWriter();

    // Hands a job over; returns its ticket. Never waits for a write.
    uint64_t Submit(Job job);
    // The jobs finished since the last call, oldest first.
    std::vector<Done> Collect();
    // Browser build: encodes for about `budgetMs` of this frame (and writes a finished picture).
    // Natively nothing: the thread does the work.
    void Pump(double budgetMs);
    // Waits until every job handed over is finished (the browser build finishes them now).
    void Drain();
    // A job is waiting or under way.
    [[nodiscard]] bool Busy() const;
    // The newest ticket handed over for sketch `index` (0: none).
    [[nodiscard]] uint64_t LastTicket(int index) const;

    // The ticket and the time of the last job finished (benchmarks: how long a save takes).
    [[nodiscard]] std::pair<uint64_t, Clock::time_point> LastDone() const;

    // Tests and benchmarks: hold jobs back until released (a writer that is slow to start).
    void HoldForTest(bool hold);

    struct Impl;

private:
    PaperWriter();
    std::unique_ptr<Impl> impl_;
};
