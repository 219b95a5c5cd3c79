// The analytics files' one format: one JSON object per line, each line written whole or not at all.
//
// AppendLine writes a line (its '\n' included) to a file opened for appending and, when the write
// ends short (a full disk, a file size limit), cuts the file back to where it was, so the next
// write or the next run never continues half a record. RepairTail cuts a damaged last line (one
// without its '\n', left by a crash or a power cut mid-write) from a file about to be appended to.
// ReadObjects reads a file back and skips every line that is not a whole JSON object, the damaged
// last line included.
//
// Desktop only (POSIX file descriptors); the web keeps its records in local storage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine::Analytics::JsonLines {

// How the bytes reach the file; the real one is ::write. Tests put a short-writing one in its place.
using WriteFn = long (*)(int fd, const void* data, unsigned long size);

// Appends `line` (which ends with '\n') at `size`, the file's current length. True when the whole
// line is in the file; otherwise the file is cut back to `size`, `error` says why and false.
bool AppendLine(int fd, uint64_t size, std::string_view line, std::string& error, WriteFn write = nullptr);

// Cuts an unterminated last line off the file open on `fd`; returns the file's length afterwards
// (-1 when it cannot be read or cut).
int64_t RepairTail(int fd);

// The JSON objects of the file's whole lines, in order; a missing file gives none.
std::vector<nlohmann::json> ReadObjects(const std::filesystem::path& file);

// Replaces `file` with exactly `lines` (each ending with '\n') through a temporary file and a
// rename, so a reader finds either the old contents or the new; no lines removes the file.
bool ReplaceFile(const std::filesystem::path& file, const std::vector<std::string>& lines,
                 std::string& error);

}  // namespace Engine::Analytics::JsonLines
