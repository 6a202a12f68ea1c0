#pragma once
// Where an exported picture goes after it is written, on a platform whose files are not where
// the user looks for pictures: a browser offers it as a download or through the system's share
// sheet. The outcome arrives later, on the main thread, once the user or the browser has
// answered. There is none on the desktop: the written file is the result.
#include <functional>
#include <memory>
#include <string>

namespace cb {

class PictureOutlet {
public:
    enum class Outcome { Shared, Downloaded, Failed };
    using Done = std::function<void(Outcome outcome, const std::string& detail)>;

    virtual ~PictureOutlet() = default;
    // Offers the picture file at `path`; `done` runs once with what happened.
    virtual void offer(const std::string& path, Done done) = 0;

    // The current outlet, or null when none is installed.
    static PictureOutlet* instance();
    static void setInstance(std::shared_ptr<PictureOutlet> outlet);
};

}  // namespace cb
