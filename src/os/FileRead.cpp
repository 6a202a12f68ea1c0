#include "os/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cb {

std::vector<uint8_t> readRegularFile(const std::string& path, size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw FileReadError(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileReadError(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw FileReadError("is a folder");
    if (!S_ISREG(st.st_mode)) throw FileReadError("is not a regular file");
    if (uint64_t(st.st_size) > maxBytes)
        throw FileReadError("is " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes));
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(std::strerror(errno));
        }
        if (n == 0) break;
        got += size_t(n);
    }
    bytes.resize(got);
    uint8_t extra;
    ssize_t more;
    do more = ::read(fd, &extra, 1);
    while (more < 0 && errno == EINTR);
    if (more != 0) throw FileReadError("changed while it was read");
    return bytes;
}

}  // namespace cb
