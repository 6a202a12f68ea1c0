#include "screens/PrintJob.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/Log.h"
#include "os/UserFolders.h"
#include "screens/GalleryExport.h"
#include "store/AtomicFile.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace fs = std::filesystem;

std::optional<std::string> PrintJob::DefaultInLpoptions(const std::string& text) {
    std::optional<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, name;
        if (!(words >> keyword >> name) || keyword != "Default") continue;
        found = name.substr(0, name.find('/'));  // "Office/duplex": the printer Office
    }
    return found;
}

#ifdef __EMSCRIPTEN__
PrintJob::Ran PrintJob::RunProgram(const std::vector<std::string>&, const std::vector<std::string>&) { return {}; }
std::optional<std::string> PrintJob::DefaultPrinter() { return std::nullopt; }
#else
namespace {
constexpr size_t kMaxOutput = 64 * 1024;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

PrintJob::Ran PrintJob::RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    Ran ran;
    if (args.empty()) return ran;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return ran;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The app blocks its quit signals in every thread: the program starts with none blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(args.size());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The environment as it is, with `extraEnv` ("NAME=value") in place of the same names.
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        bool replaced = false;
        for (const std::string& x : extraEnv) {
            const size_t eq = x.find('=');
            if (std::strncmp(*e, x.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) envp.push_back(*e);
    }
    for (const std::string& x : extraEnv) envp.push_back(const_cast<char*>(x.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return ran;
    }
    ran.started = true;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (ran.output.size() < kMaxOutput) ran.output.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
    return ran;
}

std::optional<std::string> PrintJob::DefaultPrinter() {
    // lpstat's words are translated: asked in the C locale they are the ones looked for.
    const Ran ran = RunProgram({"lpstat", "-d"}, {"LC_ALL=C", "LANG=C", "LC_MESSAGES=C"});
    if (ran.started) {
        const std::string key = "system default destination: ";
        const size_t at = ran.output.find(key);
        if (at == std::string::npos) return std::nullopt;
        std::string name = ran.output.substr(at + key.size());
        name = name.substr(0, name.find_first_of("\r\n"));
        if (name.empty()) return std::nullopt;
        return name;
    }
    // No lpstat: the person's and the system's CUPS defaults, as lp itself reads them.
    const std::string home = cb::homeFolder(cb::processEnvironment());
    for (const std::string& file : {home + "/.cups/lpoptions", std::string("/etc/cups/lpoptions")}) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        if (auto name = DefaultInLpoptions(readText(file))) return name;
    }
    return std::nullopt;
}
#endif

#ifdef CB_HAVE_CAIRO
namespace {

// A folder of this job's own for the file lp reads ($TMPDIR, else /tmp), removed with it.
struct PrivateFolder {
    std::string path;
    PrivateFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/colorbook-print-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~PrivateFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

PrintOutcome PrintJob::Run(const cb::Texture& picture, PrintPaper paper, const std::string& fileName) {
    PrintOutcome out;
    const std::string title = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : fileName;
    std::vector<uint8_t> pdf;
    try {
        pdf = PrintSheet::MakePdf(picture, paper, title);
    } catch (const std::exception& e) {
        out.why = e.what();
        return out;
    }

    if (auto printer = DefaultPrinter()) {
        out.printer = *printer;
        PrivateFolder folder;
        if (folder.path.empty()) {
            out.why = std::string("no temporary folder for the printer's file: ") + std::strerror(errno);
        } else {
            const std::string path = folder.path + "/" + fileName;
            try {
                store::AtomicFile::write(path, pdf);
                const Ran ran = RunProgram({"lp", "-t", title, path});
                if (ran.started && ran.status == 0) {
                    out.eKind = PrintOutcome::Kind::Printed;
                    return out;
                }
                std::string said = ran.output;
                while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back()))) said.pop_back();
                out.why = ran.started ? "lp ended with status " + std::to_string(ran.status) + ": " + said
                                      : std::string("lp is not installed");
            } catch (const std::exception& e) {
                out.why = std::string("the printer's file could not be written: ") + e.what();
            }
        }
        out.printerFailed = true;
        cb::Log::error("printing on " + out.printer + " failed: " + out.why + "; the page is saved instead");
    }

    try {
        out.path = GalleryExport::Write(pdf, fileName);
        out.eKind = PrintOutcome::Kind::Saved;
    } catch (const std::exception& e) {
        out.why += (out.why.empty() ? "" : "; ") + std::string("saving the PDF failed: ") + e.what();
    }
    return out;
}

PrintJob::PrintJob(cb::TexturePtr picture, PrintPaper paper, std::string fileName) {
    worker_ = std::thread([this, picture = std::move(picture), paper, fileName = std::move(fileName)] {
        PrintOutcome out = Run(*picture, paper, fileName);
        std::lock_guard<std::mutex> lock(mutex_);
        outcome_ = std::move(out);
    });
}

PrintJob::~PrintJob() {
    if (worker_.joinable()) worker_.join();
}

std::optional<PrintOutcome> PrintJob::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!outcome_ || taken_) return std::nullopt;
    taken_ = true;
    return outcome_;
}

PrintOutcome PrintJob::Wait() {
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ = true;
    return outcome_.value_or(PrintOutcome{});
}
#endif
