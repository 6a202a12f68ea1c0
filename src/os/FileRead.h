#pragma once
// Reads a whole regular file of bounded size, for parsers of outside bytes (the store's files,
// scripts). What is not a regular file (a folder, a device, a pipe) is refused before anything
// is read from it, and opening never blocks on a pipe with no writer.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace cb {

// Why a read failed, without the path: the system error, "is a folder", "is not a regular
// file", "is N bytes, more than M", "changed while it was read".
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] std::vector<uint8_t> readRegularFile(const std::string& path, size_t maxBytes);

}  // namespace cb
