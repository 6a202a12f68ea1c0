#pragma once
// Where a picture to print goes on a platform that prints for the app: a browser puts the PNG
// into its page's print-only picture and opens its print dialog (the page's print stylesheet shows
// that picture alone, fitted to a landscape page). `done` runs on the main thread with whether the
// dialog could be opened. There is none on the desktop: the app makes the PDF itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb {

class PrintOutlet {
public:
    using Done = std::function<void(bool opened, const std::string& detail)>;

    virtual ~PrintOutlet() = default;
    virtual void print(std::vector<uint8_t> png, const std::string& title, Done done) = 0;

    // The current outlet, or null when none is installed.
    static PrintOutlet* instance();
    static void setInstance(std::shared_ptr<PrintOutlet> outlet);
};

}  // namespace cb
