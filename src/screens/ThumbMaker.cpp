#include "screens/ThumbMaker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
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

#include "paper/PaperFiles.h"
#include "os/FileRead.h"
#include "store/NrbfFormat.h"
#include "base/AppState.h"

bool ThumbMaker::Request::Same(const Request& o) const {
    if (eKind != o.eKind || nNumber != o.nNumber || nWidth != o.nWidth || nHeight != o.nHeight) return false;
    if (eKind == Kind::Line) return strPath == o.strPath && strFile == o.strFile;
    if (!(clrPaper == o.clrPaper)) return false;
    if (!bytes || !o.bytes) return !bytes && !o.bytes;
    return bytes == o.bytes || *bytes == *o.bytes;
}

ThumbMaker::Made ThumbMaker::Make(const Request& r) {
    Made made;
    auto tx = std::make_unique<cb::Texture>(0, 0);
    if (r.eKind == Request::Kind::Colouring) {
        tx->resize(r.nWidth, r.nHeight, r.clrPaper);
        if (r.bytes) {
            cb::Texture paper(0, 0);
            if (PaperFiles::DecodeColouring(*r.bytes, paper, made.strWhy)) cb::downscaleInto(paper, *tx);
        }
    } else {
        cb::Texture full(0, 0);
        try {
            if (!full.loadPng(cb::readRegularFile(r.strFile, store::nrbf::kMaxSketchBytes))) return made;
        } catch (const std::exception&) {
            return made;  // the direct path reads it again and says why
        }
        tx->resize(r.nWidth, r.nHeight);
        cb::downscaleInto(full, *tx);
    }
    made.texture = std::move(tx);
    return made;
}

struct ThumbMaker::Impl {
    struct Entry {
        Request req;
        enum class State { Waiting, Running, Done } state = State::Waiting;
        Made made;
    };
    mutable std::mutex m;
    std::condition_variable wake;                // a request came, or the worker is to stop
    std::condition_variable done;                // a thumbnail was made
    std::deque<std::shared_ptr<Entry>> entries;  // oldest request first
    bool stop = false;
    size_t taken = 0;
#ifndef __EMSCRIPTEN__
    std::thread worker;
#endif

    std::shared_ptr<Entry> nextWaiting() {
        for (auto& e : entries)
            if (e->state == Entry::State::Waiting) return e;
        return nullptr;
    }
    bool busy() const {
        return std::any_of(entries.begin(), entries.end(),
                           [](const auto& e) { return e->state != Entry::State::Done; });
    }
    // Makes `e`'s thumbnail with the lock let go meanwhile.
    void run(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Entry>& e) {
        e->state = Entry::State::Running;
        lock.unlock();
        Made made = Make(e->req);
        lock.lock();
        e->made = std::move(made);
        e->state = Entry::State::Done;
        done.notify_all();
    }
    void loop() {
#if defined(__linux__)
        // Below the frames: on one core the thumbnails take the time the frames leave.
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
#endif
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [&] { return stop || nextWaiting() != nullptr; });
            if (stop) return;
            run(lock, nextWaiting());
        }
    }
};

ThumbMaker& ThumbMaker::Instance() {
    return cb::AppState::current().get<ThumbMaker>(
        +[] { return new ThumbMaker(); }, &cb::AppState::deleteAs<ThumbMaker>);
}

ThumbMaker::ThumbMaker() : impl_(std::make_unique<Impl>()) {
#ifndef __EMSCRIPTEN__
    impl_->worker = std::thread([this] { impl_->loop(); });
#endif
}

ThumbMaker::~ThumbMaker() {
    {
        std::lock_guard lock(impl_->m);
        impl_->stop = true;
    }
    impl_->wake.notify_all();
#ifndef __EMSCRIPTEN__
    if (impl_->worker.joinable()) impl_->worker.join();
#endif
}

void ThumbMaker::Want(Request request) {
    std::lock_guard lock(impl_->m);
    auto& entries = impl_->entries;
    for (const auto& e : entries)
        if (e->req.Same(request)) return;
    auto e = std::make_shared<Impl::Entry>();
    e->req = std::move(request);
    entries.push_back(std::move(e));
    // The oldest that no one waits on go first.
    while (entries.size() > kMostKept) {
        auto old = std::find_if(entries.begin(), entries.end(),
                                [](const auto& x) { return x->state != Impl::Entry::State::Running; });
        if (old == entries.end()) break;
        entries.erase(old);
    }
    impl_->wake.notify_all();
}

void ThumbMaker::Give(Request request, Made made) {
    std::lock_guard lock(impl_->m);
    auto& entries = impl_->entries;
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [&](const auto& e) { return e->state != Impl::Entry::State::Running && e->req.Same(request); }),
        entries.end());
    auto e = std::make_shared<Impl::Entry>();
    e->req = std::move(request);
    e->made = std::move(made);
    e->state = Impl::Entry::State::Done;
    entries.push_back(std::move(e));
}

std::optional<ThumbMaker::Made> ThumbMaker::Take(const Request& request) {
    std::unique_lock lock(impl_->m);
    auto& entries = impl_->entries;
    auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->req.Same(request); });
    if (at == entries.end()) return std::nullopt;
    const std::shared_ptr<Impl::Entry> e = *at;
    if (e->state == Impl::Entry::State::Waiting) {
        entries.erase(at);
        return std::nullopt;
    }
    impl_->done.wait(lock, [&] { return e->state == Impl::Entry::State::Done; });
    // The list may have changed while waiting.
    entries.erase(std::remove(entries.begin(), entries.end(), e), entries.end());
    ++impl_->taken;
    return std::move(e->made);
}

bool ThumbMaker::Pump() {
#ifdef __EMSCRIPTEN__
    std::unique_lock lock(impl_->m);
    if (auto e = impl_->nextWaiting()) impl_->run(lock, e);
    return impl_->nextWaiting() != nullptr;
#else
    return false;
#endif
}

void ThumbMaker::Forget(int number) {
    std::lock_guard lock(impl_->m);
    auto& entries = impl_->entries;
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e->req.nNumber == number; }),
        entries.end());
}

void ThumbMaker::Clear() {
    std::lock_guard lock(impl_->m);
    impl_->entries.clear();
}

size_t ThumbMaker::Held() const {
    std::lock_guard lock(impl_->m);
    return impl_->entries.size();
}

size_t ThumbMaker::Taken() const {
    std::lock_guard lock(impl_->m);
    return impl_->taken;
}

bool ThumbMaker::Busy() const {
    std::lock_guard lock(impl_->m);
    return impl_->busy();
}

void ThumbMaker::Drain() {
#ifdef __EMSCRIPTEN__
    while (Pump()) {
    }
#else
    std::unique_lock lock(impl_->m);
    impl_->done.wait(lock, [&] { return !impl_->busy(); });
#endif
}
