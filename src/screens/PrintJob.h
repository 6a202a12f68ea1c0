#pragma once
// Printing on the desktop, off the frame: a worker thread makes the page's PDF (PrintSheet),
// and when a default printer is set up (`lpstat -d`, else CUPS's lpoptions files) writes it
// atomically to a private temporary folder and hands it to `lp`; when there is no printer, no
// `lp`, or `lp` fails, the PDF is saved beside the exported pictures instead (GalleryExport::Write:
// the export folder, a taken name giving " (2)" and so on). Programs are started with
// posix_spawnp and an argument vector, never through a shell: a file name is one argument
// whatever it holds.
//
// The browser build has no such job: its page opens the browser's print dialog (cb::PrintOutlet).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "render/Texture.h"
#include "screens/PrintSheet.h"

struct PrintOutcome {
    enum class Kind {
        Printed,  // handed to the default printer
        Saved,    // saved beside the exports (no printer set up, or it refused: printerFailed)
        Failed,   // neither printed nor saved
    };
    Kind eKind = Kind::Failed;
    std::string printer;         // the default printer, when one is set up
    bool printerFailed = false;  // Saved, Failed: a printer was set up and `lp` did not take the page
    std::string path;            // Saved: the PDF written
    std::string why;             // what went wrong, for the log (lp's own words, the write's error)
};

class PrintJob {
public:
#ifdef CB_HAVE_CAIRO
    // Starts printing `picture` (paper-sized, opaque) on a worker thread.
    PrintJob(cb::TexturePtr picture, PrintPaper paper, std::string fileName);
    // Waits for the worker.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The outcome once the worker is done (given once), else nullopt.
    std::optional<PrintOutcome> Take();
    // Waits for the worker and gives its outcome (once).
    PrintOutcome Wait();

    // The whole job on the calling thread: the PDF, the printer or the export folder.
    static PrintOutcome Run(const cb::Texture& picture, PrintPaper paper, const std::string& fileName);
#endif

    // The default printer: "system default destination: NAME" of `lpstat -d` (run in the C
    // locale), else the "Default NAME" line of ~/.cups/lpoptions, then of /etc/cups/lpoptions.
    static std::optional<std::string> DefaultPrinter();
    // "Default NAME[/instance] ..." lines: the last one's NAME.
    static std::optional<std::string> DefaultInLpoptions(const std::string& text);

    // Runs a program found on the PATH with these arguments (argv[0] is the program), stdin from
    // /dev/null, stdout and stderr read together (up to 64 KiB), and waits for it to end.
    struct Ran {
        bool started = false;  // false: not found or not runnable
        int status = -1;       // its exit status (-1 when it did not exit by itself)
        std::string output;
    };
    static Ran RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

private:
#ifdef CB_HAVE_CAIRO
    std::thread worker_;
    std::mutex mutex_;
    std::optional<PrintOutcome> outcome_;
    bool taken_ = false;
#endif
};
