#include "platform/sdl/DesktopPictureChooser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace cb {
namespace {

// More than any path; what goes beyond is read and dropped, and such an answer is refused.
constexpr size_t kMaxAnswer = 16 * 1024;
// How long a chooser still open when the app goes has to end after being asked.
constexpr std::chrono::milliseconds kKillGrace{500};

}  // namespace

std::vector<DesktopPictureChooser::Program> DesktopPictureChooser::systemChoosers(const std::string& title) {
    const char* home = std::getenv("HOME");
    const std::string start = home && *home ? std::string(home) + "/" : std::string("./");
    return {
        {"zenity",
         {"--file-selection", "--title=" + title, "--file-filter=PNG, JPEG | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG"}},
        {"kdialog", {"--title", title, "--getopenfilename", start, "*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG|PNG, JPEG"}},
    };
}

DesktopPictureChooser::DesktopPictureChooser(std::vector<Program> programs, std::function<void()> wake)
    : programs_(std::move(programs)), wake_(std::move(wake)) {}

DesktopPictureChooser::~DesktopPictureChooser() {
    {
        // Asked to end; one that does not within the grace is killed, so the app's way out never
        // waits on a chooser. child_ is only ever an unreaped child (a zombie at worst) while
        // mutex_ is held, so the signals cannot reach a process that took its number since.
        std::unique_lock<std::mutex> lock(mutex_);
        if (child_ > 0) kill(child_, SIGTERM);
        if (!closed_.wait_for(lock, kKillGrace, [this] { return !open_; }) && child_ > 0) kill(child_, SIGKILL);
    }
    if (reader_.joinable()) reader_.join();
}

bool DesktopPictureChooser::isOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool DesktopPictureChooser::open() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_) return false;
    }
    if (reader_.joinable()) reader_.join();  // the last one's thread, finished
    for (const Program& p : programs_) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(p.file.c_str()));
        for (const std::string& a : p.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, p.file.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {  // not installed (or not runnable): the next one
            close(fds[0]);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            child_ = pid;
            open_ = true;
        }
        reader_ = std::thread([this, fd = fds[0]] { waitForAnswer(fd); });
        return true;
    }
    return false;
}

void DesktopPictureChooser::waitForAnswer(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (out.size() <= kMaxAnswer) out.append(buf, size_t(n));
    }
    close(fd);
    // Waits for the end without reaping it (and without the lock, which the destructor needs to
    // kill a chooser that closed its output but lives on); reaped under the lock.
    pid_t pid = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pid = child_;
    }
    siginfo_t info{};
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = 0;
    open_ = false;
    closed_.notify_all();
    // One path on one line, from a chooser that ended well; a cancel (exit 1) or anything else is
    // no answer.
    if (const size_t nl = out.find('\n'); nl != std::string::npos) {
        if (out.find_first_not_of('\n', nl) != std::string::npos) out.clear();  // more than one line
        out.resize(std::min(out.size(), nl));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty() && out.size() <= kMaxAnswer &&
        out.find('\0') == std::string::npos)
        answer_ = std::move(out);
    if (wake_) wake_();
}

void DesktopPictureChooser::deliver(Input& input) {
    std::optional<std::string> path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path = std::exchange(answer_, std::nullopt);
    }
    if (path) input.dropFile(std::move(*path));
}

}  // namespace cb
