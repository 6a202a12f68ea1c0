#pragma once
// The error every failing store write throws (and BinaryDeserialize, whose failures Load_File
// swallows per file). The screens catch it to show the user a message. It names the file.
#include <exception>
#include <stdexcept>
#include <string>

class StoreError : public std::runtime_error {
public:
    // Why a write failed. The two "in the way" causes do not pass by themselves, however often the
    // write is tried again: something of the wrong kind holds the name. Anything else (a full
    // disk, a folder that refuses writes, an I/O error) may pass at a later try.
    enum class Cause { Failed, FolderInFilesPlace, FileInFoldersPlace };

    StoreError(std::string path, const std::string& message, Cause cause = Cause::Failed)
        : std::runtime_error(message), path_(std::move(path)), cause_(cause) {}
    // The file (or folder) the operation was about.
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] Cause cause() const { return cause_; }

private:
    std::string path_;
    Cause cause_;
};

// A settings record that cannot be reconciled: JSON that does not parse into an
// AllSaveData, or a time stamp that is not a valid date and time.
class SaveDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the balloon says about a failed save: a cause that no later try gets past by itself (a
// folder in the file's place, a file in the folder's place) is named; any other failure is
// written again at the next save, as ScreenText::SaveFailed() says.
std::string SaveFailedText(const std::exception& failure);
