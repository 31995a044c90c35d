#include "os.h"

#include <unistd.h>

#include <cerrno>

namespace mlgtool {

std::vector<std::string> StartProgram(int argc, char **argv) { return std::vector<std::string>(argv, argv + argc); }

size_t FileNameStart(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool WriteStandard(StandardStream stream, const std::string &bytes) {
    const int fd = stream == StandardStream::Output ? 1 : 2;
    const char *data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace mlgtool
