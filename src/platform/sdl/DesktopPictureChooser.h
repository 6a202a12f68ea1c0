#pragma once
// The system's file chooser for a desktop window: zenity's file selection, else kdialog's, run as
// a child process with a fixed argument list (no shell, nothing of the person's or a file's in
// it). A thread of its own waits for the answer, so frames go on while the chooser is open; the
// chosen path is handed to the main thread, which delivers it as a dropped file (deliver(), once
// a frame). Cancelling delivers nothing.
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Input.h"
#include "services/PictureSource.h"

namespace cb {

class DesktopPictureChooser : public PictureSource {
public:
    // One chooser program: found on the PATH, given exactly these arguments.
    struct Program {
        std::string file;
        std::vector<std::string> args;
    };
    // zenity with a PNG/JPEG filter, then kdialog with the same filter, titled `title`.
    static std::vector<Program> systemChoosers(const std::string& title);

    // `programs` are tried in order; `wake` (any thread) wakes the main loop when an answer came.
    explicit DesktopPictureChooser(std::vector<Program> programs, std::function<void()> wake = {});
    // A chooser still open is closed: the child is asked to end (SIGTERM), killed when it has
    // not within half a second, and waited for.
    ~DesktopPictureChooser() override;

    // False when none of the programs can be started, or one is open already.
    bool open() override;
    bool isOpen();
    // Main thread: the chosen path, if one came since, goes to `input` as a dropped file.
    void deliver(Input& input);

private:
    void waitForAnswer(int readFd);

    std::vector<Program> programs_;
    std::function<void()> wake_;
    std::mutex mutex_;
    pid_t child_ = 0;  // the open chooser, 0 when none; reaped only under mutex_
    bool open_ = false;
    std::condition_variable closed_;  // open_ went false
    std::optional<std::string> answer_;
    std::thread reader_;
};

}  // namespace cb
