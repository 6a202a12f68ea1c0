#include "store/FinishMarks.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "os/Log.h"
#include "store/AtomicFile.h"
#include "store/G_SaveCtr.h"

namespace {

constexpr int kMostNumber = 1 << 20;
constexpr std::streamsize kMostBytes = 64 << 10;

}  // namespace

void FinishMarks::load() {
    const std::string folder = G_SaveCtr::Instance().t_FilePath;
    if (bLoaded && folder == sFolder) return;
    bLoaded = true;
    sFolder = folder;
    setNumbers.clear();
    std::ifstream in(folder + kFileName, std::ios::binary);
    if (!in) return;  // none yet
    std::string text(size_t(kMostBytes), '\0');
    in.read(text.data(), kMostBytes);
    text.resize(size_t(in.gcount()));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.size() > 7 || line.find_first_not_of("0123456789") != std::string::npos) continue;
        const int n = std::stoi(line);
        if (n >= 1 && n <= kMostNumber) setNumbers.insert(n);
    }
}

void FinishMarks::write() {
    std::string text;
    for (int n : setNumbers) text += std::to_string(n) + "\n";
    const std::string path = sFolder + kFileName;
    try {
        store::AtomicFile::write(path,
                                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const std::exception& e) {
        ++nWriteFailures;
        cb::Log::error("finished sketches not stored in " + path + ": " + e.what());
    }
}

bool FinishMarks::Has(int nNumber) {
    load();
    return setNumbers.count(nNumber) != 0;
}

bool FinishMarks::Mark(int nNumber) {
    load();
    if (nNumber < 1 || nNumber > kMostNumber || !setNumbers.insert(nNumber).second) return false;
    write();
    return true;
}

bool FinishMarks::Forget(int nNumber) {
    load();
    if (setNumbers.erase(nNumber) == 0) return false;
    write();
    return true;
}
