#include "paper/PaperWriter.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "codecs/Png.h"
#include "store/HistoryCtr.h"
#include "base/AppState.h"

struct PaperWriter::Impl {
    mutable std::mutex m;
    std::condition_variable wake;  // a job came, or the writer is to stop
    std::condition_variable idle;  // a job finished
    std::deque<Job> queue;
    bool running = false;
    bool stop = false;
    bool hold = false;
    std::vector<Done> done;
    std::map<int, uint64_t> lastTicket;
    std::pair<uint64_t, Clock::time_point> lastDone{};
    uint64_t nextTicket = 0;
#ifndef __EMSCRIPTEN__
    std::thread worker;
#endif

    // The browser build's job under way, encoded a band of rows at a time.
    static constexpr int kSliceRows = 16;
    std::unique_ptr<Job> current;
    std::unique_ptr<cb::png::Encoder> encoder;

    static const uint8_t* TopRow(const Job& job);
    static Done Finish(Job& job, std::vector<uint8_t> png);
    static Done Run(Job& job);
    // Encodes for about `budgetMs`, writing what is whole; true while work is left.
    bool Slice(double budgetMs);
    void Loop();
};

// The file's rows, top row first: the paper's last row in memory, walking down.
const uint8_t* PaperWriter::Impl::TopRow(const Job& job) {
    return reinterpret_cast<const uint8_t*>(job.vPixels.data()) + size_t(job.nHeight - 1) * size_t(job.nWidth) * 4;
}

PaperWriter::Done PaperWriter::Impl::Finish(Job& job, std::vector<uint8_t> png) {
    Done d;
    d.nIndex = job.nIndex;
    d.nTicket = job.nTicket;
    d.png = std::move(png);
    job.vPixels = {};
    d.nPictureHash = SketchHistory::Hash64(d.png);
    std::optional<std::vector<uint8_t>> history;
    if (job.history) {
        job.history->nPictureHash = d.nPictureHash;
        history = job.history->Encode();
        job.history.reset();
        d.bHadHistory = true;
    }
    try {
        HistoryCtr::WritePair(
            job.strHistoryPath, history ? &*history : nullptr, [&] { job.writeColouring(d.png); }, d.strHistoryError);
    } catch (const StoreError& e) {
        d.error = e;
    } catch (const std::exception& e) {
        d.error = StoreError(job.strHistoryPath, e.what());
    }
    d.tDurable = Clock::now();
    return d;
}

PaperWriter::Done PaperWriter::Impl::Run(Job& job) {
    const std::ptrdiff_t row = std::ptrdiff_t(job.nWidth) * 4;
    return Finish(job, cb::png::encode(TopRow(job), job.nWidth, job.nHeight, -row));
}

bool PaperWriter::Impl::Slice(double budgetMs) {
    const auto start = Clock::now();
    auto spent = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    for (;;) {
        if (!current) {
            std::lock_guard lock(m);
            if (hold || queue.empty()) return false;
            current = std::make_unique<Job>(std::move(queue.front()));
            queue.pop_front();
            running = true;
            encoder = std::make_unique<cb::png::Encoder>(TopRow(*current), current->nWidth, current->nHeight,
                                                         -std::ptrdiff_t(current->nWidth) * 4);
        }
        // Rows in bands small enough that a band never takes the frame's budget on its own.
        while (!encoder->step(kSliceRows))
            if (spent() >= budgetMs) return true;
        Done d = Finish(*current, encoder->take());
        encoder.reset();
        current.reset();
        std::lock_guard lock(m);
        running = false;
        lastDone = {d.nTicket, d.tDurable};
        done.push_back(std::move(d));
        if (spent() >= budgetMs) return true;
    }
}

void PaperWriter::Impl::Loop() {
#if defined(__linux__)
    // Below the frames: on a device with one free core the encoding takes the time the frames
    // leave, never a frame's own.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
#endif
    std::unique_lock lock(m);
    for (;;) {
        wake.wait(lock, [&] { return stop || (!hold && !queue.empty()); });
        if (queue.empty()) return;  // stopping with nothing left
        Job job = std::move(queue.front());
        queue.pop_front();
        running = true;
        lock.unlock();
        Done d = Run(job);
        lock.lock();
        running = false;
        lastDone = {d.nTicket, d.tDurable};
        done.push_back(std::move(d));
        idle.notify_all();
    }
}

PaperWriter& PaperWriter::Instance() {
    return cb::AppState::current().get<PaperWriter>(
        +[] { return new PaperWriter(); }, &cb::AppState::deleteAs<PaperWriter>);
}

PaperWriter::PaperWriter() : impl_(std::make_unique<Impl>()) {
#ifndef __EMSCRIPTEN__
    impl_->worker = std::thread([this] { impl_->Loop(); });
#endif
}

PaperWriter::~PaperWriter() {
    {
        std::lock_guard lock(impl_->m);
        impl_->stop = true;
        impl_->hold = false;
    }
    impl_->wake.notify_all();
#ifndef __EMSCRIPTEN__
    if (impl_->worker.joinable()) impl_->worker.join();
#endif
}

uint64_t PaperWriter::Submit(Job job) {
    std::lock_guard lock(impl_->m);
    job.nTicket = ++impl_->nextTicket;
    const uint64_t ticket = job.nTicket;
    impl_->lastTicket[job.nIndex] = ticket;
    auto& q = impl_->queue;
    auto same = std::find_if(q.begin(), q.end(), [&](const Job& j) { return j.nIndex == job.nIndex; });
    if (same != q.end())
        *same = std::move(job);  // not started yet: the newer paper holds the older one's changes
    else
        q.push_back(std::move(job));
    impl_->wake.notify_all();
    return ticket;
}

std::vector<PaperWriter::Done> PaperWriter::Collect() {
    std::lock_guard lock(impl_->m);
    return std::exchange(impl_->done, {});
}

void PaperWriter::Pump(double budgetMs) {
#ifdef __EMSCRIPTEN__
    impl_->Slice(budgetMs);
#else
    (void)budgetMs;
#endif
}

void PaperWriter::Drain() {
#ifdef __EMSCRIPTEN__
    {
        std::lock_guard lock(impl_->m);
        impl_->hold = false;
    }
    while (impl_->Slice(1e9)) {
    }
#else
    std::unique_lock lock(impl_->m);
    impl_->hold = false;
    impl_->wake.notify_all();
    impl_->idle.wait(lock, [&] { return impl_->queue.empty() && !impl_->running; });
#endif
}

bool PaperWriter::Busy() const {
    std::lock_guard lock(impl_->m);
    return !impl_->queue.empty() || impl_->running;
}

std::pair<uint64_t, PaperWriter::Clock::time_point> PaperWriter::LastDone() const {
    std::lock_guard lock(impl_->m);
    return impl_->lastDone;
}

uint64_t PaperWriter::LastTicket(int index) const {
    std::lock_guard lock(impl_->m);
    auto it = impl_->lastTicket.find(index);
    return it == impl_->lastTicket.end() ? 0 : it->second;
}

void PaperWriter::HoldForTest(bool hold) {
    {
        std::lock_guard lock(impl_->m);
        impl_->hold = hold;
    }
    impl_->wake.notify_all();
}
