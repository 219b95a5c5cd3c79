/*
 * Collects content faults as text lines, then prints them or ends the process with them. Add and
 * AddFileProblem pass through Admit, which limits the lines per file; AddLine and Append bypass
 * that limit. All end in Insert, which drops repeats, so _lines keeps first-report order.
 */
#include "engine/assets/Problems.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/base/Log.h"

namespace Engine {

bool Problems::Admit(std::string_view file) {
    std::size_t& count = _perFile[std::string(file)];
    if (count > MaxPerFile) return false;
    // With MaxPerFile at 50, reports 1 to 50 pass, the 51st adds the notice below, and the count
    // stays at 51, so later ones stop at the check above.
    if (++count <= MaxPerFile) return true;
    Insert(std::string(file) + ": more than " + std::to_string(MaxPerFile) +
           " problems; the rest are not shown");
    return false;
}

void Problems::Add(std::string_view file, std::string_view pointer, std::string_view message) {
    ++_reported;
    if (!Admit(file)) return;
    std::string line;
    line.reserve(file.size() + pointer.size() + message.size() + 4);
    line.append(file).append(": ").append(pointer.empty() ? std::string_view("/") : pointer).append(": ");
    line.append(message);
    Insert(std::move(line));
}

void Problems::AddFileProblem(std::string_view file, std::string_view message) {
    ++_reported;
    if (!Admit(file)) return;
    std::string line;
    line.append(file).append(": ").append(message);
    Insert(std::move(line));
}

void Problems::AddLine(std::string line) {
    ++_reported;
    Insert(std::move(line));
}

void Problems::Insert(std::string line) {
    // The set stores a copy, so the line can still be moved below.
    if (!_seen.insert(line).second) return;
    _lines.push_back(std::move(line));
}

void Problems::Append(const Problems& other) {
    for (const std::string& line : other._lines)
        AddLine(line);
}

bool Problems::Contains(std::string_view fragment) const {
    for (const std::string& line : _lines) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Problems::Print(std::ostream& out) const {
    // Lines are stored raw and escaped only here.
    for (const std::string& line : _lines)
        out << EscapeForTerminal(line) << '\n';
}

std::string Problems::ToString() const {
    std::ostringstream out;
    Print(out);
    return out.str();
}

void ExitWithProblems(const Problems& problems) {
    problems.Print(std::cerr);
    std::cerr << problems.Count() << (problems.Count() == 1 ? " problem" : " problems")
              << " in the game's content; not starting.\n";
    std::cerr.flush();
    // std::exit runs no destructors of local objects.
    std::exit(2);
}

}  // namespace Engine
