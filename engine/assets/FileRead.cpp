/*
 * Reads a whole regular file into memory and measures how deeply JSON text nests. The byte reader
 * opens first and then tests kind and size on the open descriptor, so the tests and the read
 * concern the same file even if the path is replaced in between. The text reader is the byte
 * reader plus a copy into a string, so it refuses the same files.
 */
#include "engine/assets/FileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

// Owns one descriptor and closes it on each return path. Copying is deleted because two owners
// would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return _fd; }

private:
    int _fd;
};

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& path,
                                                         std::string* error, std::uint64_t maxBytes) {
    const std::string name = path.string();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        const int why = errno;
        if (why == ENOENT || why == ENOTDIR)
            SetError(error, "file not found (looked for " + name + ")");
        else
            SetError(error, "cannot be opened (" + name + ": " + std::strerror(why) + ")");
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        SetError(error, "cannot be opened (" + name + ": " + std::strerror(errno) + ")");
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        SetError(error, "not a regular file (" + name + ")");
        return std::nullopt;
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        SetError(error, "too large (" + std::to_string(info.st_size) + " bytes, at most " +
                            std::to_string(maxBytes) + " for an asset) (" + name + ")");
        return std::nullopt;
    }
    // The size seen by fstat fixes how much is read: bytes appended later are left out, and an
    // empty file gives an empty vector, not nullopt.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before data arrived; done is unchanged, so the same range
        // is asked for again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            SetError(error, "read failed (" + name + ": " + std::strerror(errno) + ")");
            return std::nullopt;
        }
        if (got == 0) break;  // the file shrank while it was read
        done += static_cast<std::size_t>(got);
    }
    // If 100 bytes were expected and 60 came, the result has 60 and the call still succeeds.
    bytes.resize(done);
    return bytes;
}

std::optional<std::string> ReadRegularFileText(const std::filesystem::path& path, std::string* error,
                                               std::uint64_t maxBytes) {
    auto bytes = ReadRegularFile(path, error, maxBytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::size_t JsonNestingDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                // With a limit of 100, the 101st open level returns 101 without scanning the rest.
                if (deepest > limit) return limit + 1;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace Engine
