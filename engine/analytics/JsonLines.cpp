/*
 * Appends, repairs, reads and replaces files of newline-terminated JSON records through POSIX
 * calls. The newline marks a record as complete: RepairTail cuts off what follows the last one,
 * and ReadObjects ignores it. AppendLine relies on its caller to track the file length, which is
 * the point it cuts back to on failure. ReplaceFile does that tracking for the temporary file it
 * fills through AppendLine.
 */
#include "engine/analytics/JsonLines.h"

#if !defined(__EMSCRIPTEN__)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace Engine::Analytics::JsonLines {
namespace {

long PosixWrite(int fd, const void* data, unsigned long size) {
    return static_cast<long>(::write(fd, data, size));
}

}  // namespace

bool AppendLine(int fd, uint64_t size, std::string_view line, std::string& error, WriteFn write) {
    if (!write) write = &PosixWrite;
    size_t done = 0;
    while (done < line.size()) {
        // A write may take only part of the line: if 200 of 300 bytes go in, the next round offers
        // the remaining 100.
        const long n = write(fd, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // A signal arrived before any byte was written, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        // The text is taken before ftruncate runs, because that call can overwrite errno.
        error = n == 0 ? "nothing written" : std::strerror(errno);
        // Take back the part that made it, or the next record would be appended to half of this one.
        if (done > 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
            error += std::string("; could not cut the half-written line: ") + std::strerror(errno);
        return false;
    }
    return true;
}

int64_t RepairTail(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return -1;
    int64_t end = info.st_size;
    if (end == 0) return 0;
    // Look back for the last '\n' in blocks; a record is a few hundred bytes.
    char block[512];
    // Stays 0 when no newline is found, so a file holding just one unfinished record is emptied.
    int64_t keep = 0;
    for (int64_t at = end; at > 0;) {
        // A 1300-byte file is searched as 788 to 1300, then 276 to 788, then 0 to 276.
        const int64_t from =
            at > static_cast<int64_t>(sizeof block) ? at - static_cast<int64_t>(sizeof block) : 0;
        const ssize_t n = ::pread(fd, block, static_cast<size_t>(at - from), from);
        if (n != at - from) return -1;
        const void* last = ::memrchr(block, '\n', static_cast<size_t>(n));
        if (last) {
            // The position just past the newline: index 100 in the block read from 788 gives 889.
            keep = from + (static_cast<const char*>(last) - block) + 1;
            break;
        }
        at = from;
    }
    if (keep == end) return end;
    if (::ftruncate(fd, static_cast<off_t>(keep)) != 0) return -1;
    return keep;
}

std::vector<nlohmann::json> ReadObjects(const std::filesystem::path& file) {
    std::vector<nlohmann::json> objects;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // A last line without its '\n' was cut short: it is damaged even when it happens to parse.
        if (in.eof()) break;
        // The false turns parse exceptions off; a malformed line yields a discarded value, which
        // is_object rejects along with arrays and plain numbers.
        nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        if (object.is_object()) objects.push_back(std::move(object));
    }
    return objects;
}

bool ReplaceFile(const std::filesystem::path& file, const std::vector<std::string>& lines,
                 std::string& error) {
    std::error_code ec;
    if (lines.empty()) {
        // Removing a file that does not exist sets no error, so clearing twice still succeeds.
        std::filesystem::remove(file, ec);
        if (ec) error = ec.message();
        return !ec;
    }
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    std::filesystem::path temporary = file;
    // The temporary sits in the same folder because rename cannot move a file across file systems.
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    uint64_t size = 0;
    bool ok = true;
    for (const std::string& line : lines) {
        if (!AppendLine(fd, size, line, error)) {
            ok = false;
            break;
        }
        size += line.size();
    }
    // The data must be on disk before the rename, or a power cut could leave the final name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    ::close(fd);
    if (ok) std::filesystem::rename(temporary, file, ec);
    if (ok && ec) {
        error = ec.message();
        ok = false;
    }
    // `error` already holds its text, so reusing `ec` loses nothing; the old `file` has not been
    // touched.
    if (!ok) std::filesystem::remove(temporary, ec);
    return ok;
}

}  // namespace Engine::Analytics::JsonLines

#endif
