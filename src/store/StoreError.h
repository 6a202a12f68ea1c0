#pragma once
// The error every failing store write throws (and BinaryDeserialize, whose failures Load_File
// swallows per file). The screens catch it to show the user a message. It names the file.
#include <stdexcept>
#include <string>

class StoreError : public std::runtime_error {
public:
    StoreError(std::string path, const std::string& message)
        : std::runtime_error(message), path_(std::move(path)) {}
    // The file (or folder) the operation was about.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A settings record that cannot be reconciled: JSON that does not parse into an
// AllSaveData, or a time stamp that is not a valid date and time.
class SaveDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
