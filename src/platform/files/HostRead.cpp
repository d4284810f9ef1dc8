/*
 * Reads a host file whole, refusing whatever is not a regular file. ReadRegularFile gets its
 * descriptor from OpenRegularFile, which checks the type on the open descriptor, so the file
 * checked is the file read. The caller of OpenRegularFile closes the descriptor.
 */
#include "platform/files/HostRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int OpenRegularFile(const std::filesystem::path& file, struct stat& status) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer; a regular file reads the same
    // either way.
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int error = 0;
    if (fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        // close may change errno, so the saved error is put back after it.
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int ReadRegularFile(const std::filesystem::path& file, std::string& bytes, struct stat* status) {
    bytes.clear();
    struct stat st;
    int fd = OpenRegularFile(file, st);
    if (fd < 0)
        return errno;
    if (status)
        *status = st;
    // Only a size hint: the loop reads to the end of the file, even if it has grown since.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    int error = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    // A failed read leaves no partial content behind.
    if (error != 0)
        bytes.clear();
    return error;
}

}  // namespace platform
