// Problem list for authored content: every loader appends one line per fault it finds and keeps going,
// so a bad asset folder is reported in full in one run instead of one fault per restart.
//
// Lines read `file: /json/pointer: expected ..., got ...`, for example
//   db/GunDb.json: /_guns/2/_price/Amount: expected a number >= 0, got "ten"
// A file-level problem (missing, unreadable, malformed) has no pointer: `db/GunDb.json: file not found`.
// At most MaxPerFile lines are kept for one file, then one line says the rest were left out. Print
// escapes control bytes and bytes that are not UTF-8 (EscapeForTerminal), since lines quote content.
// Usage: fill one Problems through all loaders, then `if (!problems.Empty()) ExitWithProblems(problems);`.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine {

class Problems {
public:
    static constexpr std::size_t MaxPerFile = 50;

    // Appends "file: pointer: message"; the root pointer ("") is printed as "/".
    void Add(std::string_view file, std::string_view pointer, std::string_view message);
    // Appends "file: message" for a fault of the whole file.
    void AddFileProblem(std::string_view file, std::string_view message);
    // Appends a line as it is. A line already in the list is not added again, so two paths that trip
    // over the same fault report it once.
    void AddLine(std::string line);
    void Append(const Problems& other);

    bool Empty() const { return _lines.empty(); }
    std::size_t Count() const { return _lines.size(); }
    // Every report so far, lines dropped as repeats or past the per-file limit included: a reader asks
    // whether it found a fault by comparing this before and after, which Count cannot answer when the
    // fault was already in the list (a file read a second time).
    std::size_t Reported() const { return _reported; }
    const std::vector<std::string>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;

    // One line per problem, each ending in '\n'.
    void Print(std::ostream& out) const;
    std::string ToString() const;

private:
    std::vector<std::string> _lines;
    // False once `file` has had MaxPerFile lines (the first refusal adds the "rest not shown" line).
    bool Admit(std::string_view file);
    void Insert(std::string line);

    std::unordered_set<std::string> _seen;
    std::size_t _reported = 0;
    std::unordered_map<std::string, std::size_t> _perFile;
};

// Prints every problem to stderr, then a count line, and ends the process with exit code 2: bad content
// stops the start, it never crashes the game and never falls back to a silent default.
[[noreturn]] void ExitWithProblems(const Problems& problems);

}  // namespace Engine
