/*
 * Turns shader text into a ShaderSource, or into a list of error messages when something in it is
 * wrong. A single pass over the lines tracks the current section: marker lines switch it, header
 * lines fill in settings, and lines in code sections are copied through as they are. Includes are
 * expanded in place, with `#line` directives that tie each stretch of code to an index in
 * ShaderSource::Files. The same list later lets NameSourcesInLog turn the numbers in a compiler
 * log back into file names, so the order of Files must not change after parsing. Parsing carries
 * on after an error so that one run can report several, up to a fixed cap.
 */
#include "engine/gfx/ShaderParser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "engine/gfx/Shader.h"

namespace Engine::Gfx {
namespace {

// Where the line scan stands, which decides the meaning of a line that is not a marker. `#common`
// is accepted only from Header, and each `#pass` goes back to PassHeader.
enum class Section { Header, Common, PassHeader, Vertex, Fragment };

// The result points into the caller's storage, so it lives no longer than the text behind `s`. The
// casts matter because std::isspace is undefined for negative char values, which UTF-8 bytes can
// be where char is signed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Used to recognise directives only. Stage code is copied from the raw line, so comments in it
// survive.
std::string_view StripComment(std::string_view s) {
    const size_t c = s.find("//");
    return Trim(c == std::string_view::npos ? s : s.substr(0, c));
}

// Splits on whitespace alone, so `Geometry + 1` is three words and a queue offset has to be
// written without spaces. A line that is not blank gives at least one word, which the callers rely
// on when they read element 0.
std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Matches `#pass` and `#pass Forward` but not `#passthrough`. substr clamps on a short line, so a
// line shorter than the word fails the first test and the index in the second stays in range.
bool StartsWithWord(std::string_view line, std::string_view word) {
    if (line.substr(0, word.size()) != word) return false;
    return line.size() == word.size() || std::isspace(static_cast<unsigned char>(line[word.size()]));
}

// "[_Prop]" -> property id; anything else -> -1.
int PropertyRef(const std::string& w) {
    // The size test rejects `[]`, which would name an empty property. `[_Cull]` has 7 characters,
    // so the 5 between the brackets are looked up.
    if (w.size() > 2 && w.front() == '[' && w.back() == ']')
        return Shader::PropertyToID(std::string_view(w).substr(1, w.size() - 2));
    return -1;
}

// Names match exactly, case included. An unknown name gives nullopt so that the caller can report
// it with its line.
std::optional<BlendFactor> ParseBlendFactor(const std::string& w) {
    static const std::pair<const char*, BlendFactor> names[] = {
        {"Zero", BlendFactor::Zero},
        {"One", BlendFactor::One},
        {"DstColor", BlendFactor::DstColor},
        {"SrcColor", BlendFactor::SrcColor},
        {"OneMinusDstColor", BlendFactor::OneMinusDstColor},
        {"SrcAlpha", BlendFactor::SrcAlpha},
        {"OneMinusSrcColor", BlendFactor::OneMinusSrcColor},
        {"DstAlpha", BlendFactor::DstAlpha},
        {"OneMinusDstAlpha", BlendFactor::OneMinusDstAlpha},
        {"SrcAlphaSaturate", BlendFactor::SrcAlphaSaturate},
        {"OneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
    };
    for (const auto& [n, f] : names)
        if (w == n) return f;
    return std::nullopt;
}

std::optional<CompareFunction> ParseCompare(const std::string& w) {
    static const std::pair<const char*, CompareFunction> names[] = {
        {"Never", CompareFunction::Never},         {"Less", CompareFunction::Less},
        {"Equal", CompareFunction::Equal},         {"LEqual", CompareFunction::LessEqual},
        {"Greater", CompareFunction::Greater},     {"NotEqual", CompareFunction::NotEqual},
        {"GEqual", CompareFunction::GreaterEqual}, {"Always", CompareFunction::Always},
    };
    for (const auto& [n, f] : names)
        if (w == n) return f;
    return std::nullopt;
}

// Accepts a plain number from 0 to 5000, a queue name, or a name with an offset such as
// `Transparent-5`. Anything else gives nullopt.
std::optional<int> ParseQueue(const std::string& w) {
    static const std::pair<const char*, int> names[] = {
        {"Background", RenderQueue::Background},   {"Geometry", RenderQueue::Geometry},
        {"AlphaTest", RenderQueue::AlphaTest},     {"GeometryLast", RenderQueue::GeometryLast},
        {"Transparent", RenderQueue::Transparent}, {"Overlay", RenderQueue::Overlay},
    };
    auto number = [](const std::string& s) -> std::optional<int> {
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        const long v = std::strtol(s.c_str(), &end, 10);
        // Text without digits leaves `end` at its start, and trailing text leaves it at the first
        // odd character, so both fail here. A number too large for long comes back as the limit of
        // long and fails the range test.
        if (*end != '\0' || v < 0 || v > 5000) return std::nullopt;
        return static_cast<int>(v);
    };
    if (auto n = number(w)) return n;
    for (const auto& [name, base] : names) {
        const std::string_view n(name);
        if (w.compare(0, n.size(), n) != 0) continue;
        const std::string rest = w.substr(n.size());
        if (rest.empty()) return base;
        // One name can be the start of another: `GeometryLast` first meets `Geometry` with the
        // rest `Last`, so the search has to go on to the longer entry instead of failing here.
        if (rest[0] != '+' && rest[0] != '-') continue;
        auto offset = number(rest.substr(1));
        // A sign without a valid number after it, as in `Geometry+`, is an error and not the bare
        // queue.
        if (!offset) return std::nullopt;
        return base + (rest[0] == '+' ? *offset : -*offset);
    }
    return std::nullopt;
}

// Tags { "A"="B" "C"="D" }
bool ParseTags(std::string_view line, std::map<std::string, std::string>& tags) {
    // Both braces have to be on this one line. Empty braces are accepted and add nothing.
    const size_t open = line.find('{'), close = line.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    std::string_view body = line.substr(open + 1, close - open - 1);
    // Takes one quoted string off the front of `body`. From `"LightMode"="X"` the closing quote is
    // at 10, so `out` gets the 9 characters between the quotes, 11 characters are dropped, and
    // `="X"` is left for the next step.
    auto readQuoted = [&](std::string& out) {
        body = Trim(body);
        if (body.empty() || body.front() != '"') return false;
        const size_t end = body.find('"', 1);
        if (end == std::string_view::npos) return false;
        out = std::string(body.substr(1, end - 1));
        body.remove_prefix(end + 1);
        return true;
    };
    while (!Trim(body).empty()) {
        std::string key, value;
        if (!readQuoted(key)) return false;
        body = Trim(body);
        if (body.empty() || body.front() != '=') return false;
        body.remove_prefix(1);
        if (!readQuoted(value)) return false;
        // A repeated key keeps its last value, across several Tags lines of a pass too, since they
        // fill the same map.
        tags[key] = value;
    }
    return true;
}

// The state of one parse. Run moves the errors out and keeps pointers into its own locals, so an
// object serves for a single Run. The text and the includes are only referred to and must outlive
// it.
class Parser {
public:
    // `_path` is normalised so that it compares equal to the paths IncludePath returns, which is
    // how an include of the shader file itself is caught. `./world/Lit.shader` becomes
    // `world/Lit.shader`, while the label in messages keeps the spelling the caller gave.
    Parser(std::string_view text, const std::string& file, const ShaderIncludes& includes)
        : _text(text),
          _path(std::filesystem::path(file).lexically_normal().generic_string()),
          _file(includes.LabelPrefix + file),
          _includes(includes) {}

    ShaderParseResult Run() {
        ShaderSource src;
        // The label serves as the name until a Shader line replaces it.
        src.Name = _file;
        src.File = _file;
        // The shader file takes index 0, the number that the `#line` directives use when returning
        // from its includes. Included files follow from 1.
        src.Files.push_back(_file);
        _sourceFiles = &src.Files;
        Section section = Section::Header;
        bool sawNamedShader = false;
        int lineNo = 0;
        size_t pos = 0;
        // A last line without a newline is still handled: `end` becomes the text size and `pos`
        // moves past it. The loop also ends once the error list is full.
        while (pos < _text.size() && !_capped) {
            size_t end = _text.find('\n', pos);
            if (end == std::string_view::npos) end = _text.size();
            std::string_view raw = _text.substr(pos, end - pos);
            // Drops the carriage return of CRLF files so that it does not end up in the stage
            // code.
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            pos = end + 1;
            ++lineNo;
            const std::string_view line = StripComment(raw);

            // Markers are tested before the section switch, so they work from whichever section
            // the scan is in. Opening a pass first closes the previous one.
            if (StartsWithWord(line, "#pass")) {
                FinishPass(src);
                const std::string name(Trim(line.substr(5)));
                // A pass with a missing or duplicate name is opened all the same, so the lines
                // below it are still checked and do not cause misleading errors about being
                // outside a pass.
                if (name.empty()) Error(lineNo, "#pass needs a name");
                for (const auto& p : src.Passes)
                    if (p.Name == name && !name.empty()) Error(lineNo, "duplicate pass '" + name + "'");
                _pass = ShaderPassSource{};
                _pass->Name = name;
                _passLine = lineNo;
                _sawVertex = _sawFragment = false;
                section = Section::PassHeader;
                continue;
            }
            if (StartsWithWord(line, "#common")) {
                if (section != Section::Header)
                    Error(lineNo, "#common must come before the first #pass");
                else if (src.CommonLine != 0)
                    Error(lineNo, "more than one #common section");
                else {
                    section = Section::Common;
                    src.CommonLine = lineNo + 1;
                }
                continue;
            }
            if (StartsWithWord(line, "#vertex") || StartsWithWord(line, "#fragment")) {
                const bool vertex = StartsWithWord(line, "#vertex");
                if (!_pass) {
                    Error(lineNo, std::string(vertex ? "#vertex" : "#fragment") + " outside a #pass");
                    continue;
                }
                // Each stage starts with what the #common section already brought in.
                _stageOnce = _commonOnce;
                if (vertex) {
                    if (_sawVertex) Error(lineNo, "second #vertex in pass '" + _pass->Name + "'");
                    if (_sawFragment) Error(lineNo, "#vertex must come before #fragment");
                    _sawVertex = true;
                    _pass->VertexLine = lineNo + 1;
                    section = Section::Vertex;
                } else {
                    if (_sawFragment) Error(lineNo, "second #fragment in pass '" + _pass->Name + "'");
                    _sawFragment = true;
                    _pass->FragmentLine = lineNo + 1;
                    section = Section::Fragment;
                }
                continue;
            }
            if (StartsWithWord(line, "#pragma") && Words(line).size() >= 2 &&
                Words(line)[1] == "multi_compile") {
                if (!_pass) {
                    Error(lineNo, "#pragma multi_compile outside a #pass");
                    continue;
                }
                AddKeywordSet(Words(line), lineNo);
                continue;
            }
            if (StartsWithWord(line, "#include")) {
                // Picks the text being built for the current section. `_pass` is set whenever the
                // section is Vertex or Fragment, because both are entered only with a pass open.
                std::string* code = section == Section::Common     ? &src.Common
                                    : section == Section::Vertex   ? &_pass->VertexSource
                                    : section == Section::Fragment ? &_pass->FragmentSource
                                                                   : nullptr;
                if (!code) {
                    Error(lineNo, "#include belongs in code (after #common, #vertex or #fragment)");
                    continue;
                }
                // The chain starts with the shader file, so a file that includes the shader back
                // is reported as a cycle.
                std::vector<std::string> chain{_path};
                Include(*code, line, _path, lineNo, 0, section == Section::Common ? _commonOnce : _stageOnce,
                        chain);
                continue;
            }

            // Header sections read the stripped line, while code sections keep the raw one with
            // its indentation and comments.
            switch (section) {
                case Section::Header:
                    HeaderLine(line, lineNo, src, sawNamedShader);
                    break;
                case Section::Common:
                    AppendCode(src.Common, raw);
                    break;
                case Section::PassHeader:
                    PassHeaderLine(line, lineNo);
                    break;
                case Section::Vertex:
                    AppendCode(_pass->VertexSource, raw);
                    break;
                case Section::Fragment:
                    AppendCode(_pass->FragmentSource, raw);
                    break;
            }
        }
        // When the error cap stopped the loop early, the open pass is cut off, and checking it
        // would blame it for sections that were simply not reached.
        if (!_capped) FinishPass(src);
        if (src.Passes.empty() && _errors.empty()) Error(std::max(lineNo, 1), "no #pass in shader");

        ShaderParseResult result;
        result.Errors = std::move(_errors);
        // One error is enough to withhold the source, which is why the code above may go on
        // filling `src` after reporting a problem.
        if (result.Errors.empty()) result.Source = std::move(src);
        return result;
    }

private:
    void Error(int line, const std::string& message) { ErrorIn(_file, line, message); }

    // With a cap of 3, three messages are stored, the fourth call adds the closing note and sets
    // `_capped`, and later calls on the same line add nothing. The label is a parameter because
    // the error may lie in an included file.
    void ErrorIn(const std::string& label, int line, const std::string& message) {
        if (_errors.size() < ShaderParser::MaxErrors)
            _errors.push_back(label + ":" + std::to_string(line) + ": " + message);
        else if (!_capped)
            _errors.push_back(_file + ": more than " + std::to_string(ShaderParser::MaxErrors) +
                              " errors; the rest are not shown");
        _capped = _errors.size() > ShaderParser::MaxErrors;
    }

    // The path inside the shader folder named by an `#include "..."` line of the file at `from`, or
    // nullopt after reporting why there is none.
    std::optional<std::string> IncludePath(std::string_view directive, const std::string& from, int line) {
        const std::string label = _includes.LabelPrefix + from;
        std::string_view rest = Trim(directive.substr(std::string_view("#include").size()));
        // The second quote has to be the last character, which rejects an unclosed path and text
        // after it. The size test rejects the empty path `""`.
        if (rest.size() < 3 || rest.front() != '"' || rest.find('"', 1) != rest.size() - 1) {
            ErrorIn(label, line, "#include expects a quoted path, as in #include \"Lighting.glsl\"");
            return std::nullopt;
        }
        const std::string named(rest.substr(1, rest.size() - 2));
        const std::string what = "cannot include \"" + named + "\": ";
        const std::filesystem::path given(named);
        // All three tests are needed: on Windows `/x` and `C:x` are not absolute, yet joining
        // either one would discard part or all of the including file's folder.
        if (given.is_absolute() || given.has_root_directory() || given.has_root_name()) {
            ErrorIn(label, line, what + "absolute paths are not allowed");
            return std::nullopt;
        }
        // Paths are relative to the including file, not to the shader folder. From
        // `world/Lit.shader`, `../include/Lighting.glsl` becomes `include/Lighting.glsl`, while
        // `../../x.glsl` becomes `../x.glsl` and is refused below. This works on the text of the
        // path and does not look at the disk.
        const std::filesystem::path joined =
            (std::filesystem::path(from).parent_path() / given).lexically_normal();
        if (joined.empty() || *joined.begin() == "..") {
            ErrorIn(label, line, what + "the path leads outside the shader folder");
            return std::nullopt;
        }
        // Text calls Read without testing it, so an unset reader has to be turned away here.
        if (!_includes.Read) {
            ErrorIn(label, line, what + "this shader has no folder to include from");
            return std::nullopt;
        }
        return joined.generic_string();
    }

    // Puts the file named by `directive` (found on `line` of `from`) into `code`, with the `#line`
    // directives that keep the compiler's locations on the right file and line.
    void Include(std::string& code, std::string_view directive, const std::string& from, int line,
                 int fromNumber, std::set<std::string>& once, std::vector<std::string>& chain) {
        const std::string fromLabel = _includes.LabelPrefix + from;
        const auto path = IncludePath(directive, from, line);
        // A refused or repeated include leaves an empty line, so the numbering runs on unchanged.
        if (!path) return AppendCode(code, "");
        // This has to come before the test of `once`: a file still being expanded is in that set
        // already, so a cycle would otherwise pass as a harmless repeat.
        if (std::find(chain.begin(), chain.end(), *path) != chain.end()) {
            std::string cycle;
            for (const auto& c : chain)
                cycle += c + " -> ";
            ErrorIn(fromLabel, line, "include cycle: " + cycle + *path);
            return AppendCode(code, "");
        }
        // The chain counts the shader file too, so its length here is the nesting level of the
        // file about to be added. With a limit of 2, the shader may include A and A may include B,
        // but an include in B is refused.
        if (static_cast<int>(chain.size()) > ShaderParser::MaxIncludeDepth) {
            ErrorIn(
                fromLabel, line,
                "includes nested deeper than " + std::to_string(ShaderParser::MaxIncludeDepth) + " files");
            return AppendCode(code, "");
        }
        // Each file goes into a stage at most once, as if it had an include guard.
        if (once.count(*path)) return AppendCode(code, "");
        const std::string* text = Text(*path, fromLabel, line);
        if (!text) return AppendCode(code, "");
        // Marked only after a successful read, so a file that cannot be read is reported at every
        // place that includes it. It has to happen before the loop below, which may reach the same
        // file again through nested includes.
        once.insert(*path);
        const int number = Number(*path);
        const std::string label = _includes.LabelPrefix + *path;

        chain.push_back(*path);
        code += "#line 1 " + std::to_string(number) + "\n";
        int lineNo = 0;
        size_t pos = 0;
        while (pos < text->size() && !_capped) {
            size_t end = text->find('\n', pos);
            if (end == std::string::npos) end = text->size();
            std::string_view raw = std::string_view(*text).substr(pos, end - pos);
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            pos = end + 1;
            ++lineNo;
            const std::string_view stripped = StripComment(raw);
            if (StartsWithWord(stripped, "#include")) {
                // The nested call ends with a `#line` for `lineNo + 1` of this file, so the rest
                // of the loop needs no correction.
                Include(code, stripped, *path, lineNo, number, once, chain);
                continue;
            }
            // These markers are handled by Run alone. In an include they would be copied as plain
            // code, so they are reported instead.
            for (const char* marker : {"#pass", "#common", "#vertex", "#fragment"})
                if (StartsWithWord(stripped, marker))
                    ErrorIn(label, lineNo,
                            std::string(marker) + " belongs in the .shader file, not in an include");
            AppendCode(code, raw);
        }
        // The chain holds only the files being expanded right now, so two files that both include
        // a third do not count as a cycle.
        chain.pop_back();
        code += "#line " + std::to_string(line + 1) + " " + std::to_string(fromNumber) + "\n";
    }

    // The text of an included file, read once per parse; nullptr after reporting why it cannot be.
    const std::string* Text(const std::string& path, const std::string& fromLabel, int line) {
        // The cache matters because each stage has its own set of included files, so the vertex
        // and fragment stages often ask for the same text. Failed reads are not cached and are
        // tried again.
        if (auto it = _texts.find(path); it != _texts.end()) return &it->second;
        std::string error;
        auto text = _includes.Read(path, error);
        if (!text) {
            ErrorIn(fromLabel, line, "cannot include \"" + path + "\": " + error);
            return nullptr;
        }
        // The pointer stays valid while nested includes add more texts, because std::map does not
        // move its elements.
        return &_texts.emplace(path, std::move(*text)).first->second;
    }

    // The source-string number of an included file, given on first use.
    int Number(const std::string& path) {
        // The candidate number is the index the file's label would get in Files: 1 for the first
        // include, 2 for the next. If the path is known, emplace keeps the old number, so a file
        // has the same number in all stages.
        auto [it, added] = _numbers.emplace(path, static_cast<int>(_sourceFiles->size()));
        if (added) _sourceFiles->push_back(_includes.LabelPrefix + path);
        return it->second;
    }

    // One input line gives exactly one output line, even when the file does not end in a newline.
    // The compiler's line numbers depend on this.
    static void AppendCode(std::string& code, std::string_view raw) {
        code.append(raw);
        code.push_back('\n');
    }

    void HeaderLine(std::string_view line, int lineNo, ShaderSource& src, bool& sawName) {
        if (line.empty()) return;
        const auto words = Words(line);
        if (words[0] == "Shader") {
            // The name is what lies between the first and the last quote. With a single quote both
            // searches find the same position, which the test rejects.
            const size_t a = line.find('"'), b = line.rfind('"');
            if (a == std::string_view::npos || b <= a) {
                Error(lineNo, "Shader needs a quoted name");
                return;
            }
            if (sawName) Error(lineNo, "second Shader line");
            sawName = true;
            src.Name = std::string(line.substr(a + 1, b - a - 1));
        } else if (words[0] == "Queue") {
            if (words.size() != 2) {
                Error(lineNo, "Queue takes one value");
                return;
            }
            if (auto q = ParseQueue(words[1]))
                src.Queue = *q;
            else
                Error(lineNo, "bad queue '" + words[1] + "'");
        } else {
            Error(lineNo, "unexpected '" + std::string(line) + "' before the first #pass");
        }
    }

    // Handles one state line of a pass. A value is either a literal or a `[_Prop]` reference,
    // whose id goes into the matching Prop field.
    void PassHeaderLine(std::string_view line, int lineNo) {
        if (line.empty()) return;
        const auto w = Words(line);
        PassState& s = _pass->State;
        auto onOff = [&](bool& flag, int& prop) {
            if (w.size() != 2) return Error(lineNo, w[0] + " takes one value");
            // The field is written in both cases: a literal stores -1 and so cancels a reference
            // from an earlier line. With a reference, the flag keeps the value it had.
            if ((prop = PropertyRef(w[1])) >= 0) return;
            if (w[1] == "On")
                flag = true;
            else if (w[1] == "Off")
                flag = false;
            else
                Error(lineNo, w[0] + " expects On or Off, got '" + w[1] + "'");
        };
        if (w[0] == "Tags") {
            if (!ParseTags(line, _pass->Tags))
                Error(lineNo, "malformed Tags, expected Tags { \"Key\"=\"Value\" }");
        } else if (w[0] == "Blend") {
            if (w.size() == 2 && w[1] == "Off") {
                s.BlendEnabled = false;
                return;
            }
            if (w.size() != 3) return Error(lineNo, "Blend expects Off or two factors");
            // The two factors are handled one by one, so a reference and a literal can be mixed,
            // as in `Blend [_Src] One`.
            for (int i = 0; i < 2; ++i) {
                int& prop = i == 0 ? s.SrcBlendProp : s.DstBlendProp;
                BlendFactor& f = i == 0 ? s.SrcBlend : s.DstBlend;
                if ((prop = PropertyRef(w[1 + i])) >= 0) continue;
                if (auto parsed = ParseBlendFactor(w[1 + i]))
                    f = *parsed;
                else
                    Error(lineNo, "unknown blend factor '" + w[1 + i] + "'");
            }
            s.BlendEnabled = true;
        } else if (w[0] == "ZTest") {
            if (w.size() != 2) return Error(lineNo, "ZTest takes one value");
            // As with On/Off values, a literal resets the reference to -1, and a reference leaves
            // the literal field alone. Cull below does the same.
            if ((s.ZTestProp = PropertyRef(w[1])) >= 0) return;
            if (auto c = ParseCompare(w[1]))
                s.ZTest = *c;
            else
                Error(lineNo, "unknown ZTest '" + w[1] + "'");
        } else if (w[0] == "ZWrite") {
            onOff(s.ZWrite, s.ZWriteProp);
        } else if (w[0] == "Cull") {
            if (w.size() != 2) return Error(lineNo, "Cull takes one value");
            if ((s.CullProp = PropertyRef(w[1])) >= 0) return;
            if (w[1] == "Back")
                s.Cull = CullMode::Back;
            else if (w[1] == "Front")
                s.Cull = CullMode::Front;
            else if (w[1] == "Off")
                s.Cull = CullMode::Off;
            else
                Error(lineNo, "unknown Cull '" + w[1] + "'");
        } else if (w[0] == "ColorMask") {
            if (w.size() != 2) return Error(lineNo, "ColorMask takes one value");
            // `0` skips the loop and leaves the mask empty, which turns off all colour writes.
            // `RGB` sets three bits, and a repeated letter changes nothing. A bad letter returns
            // before the pass state is touched.
            uint8_t mask = 0;
            if (w[1] != "0") {
                for (char c : w[1]) {
                    switch (c) {
                        case 'R':
                            mask |= ColorWriteR;
                            break;
                        case 'G':
                            mask |= ColorWriteG;
                            break;
                        case 'B':
                            mask |= ColorWriteB;
                            break;
                        case 'A':
                            mask |= ColorWriteA;
                            break;
                        default:
                            return Error(lineNo, "bad ColorMask '" + w[1] + "'");
                    }
                }
            }
            s.ColorMask = mask;
        } else {
            Error(lineNo, "unknown pass directive '" + w[0] + "' (code goes after #vertex or #fragment)");
        }
    }

    void AddKeywordSet(const std::vector<std::string>& words, int lineNo) {
        std::vector<std::string> set;
        std::set<std::string> seen;
        for (size_t i = 2; i < words.size(); ++i) {
            // `_` is stored as an empty string, so `_ A B` becomes three entries with an empty
            // first one. The message below uses the original word, since the stored one would
            // print as nothing.
            const std::string k = words[i] == "_" ? std::string() : words[i];
            if (!seen.insert(k).second) Error(lineNo, "keyword '" + words[i] + "' listed twice");
            set.push_back(k);
        }
        if (set.empty()) return Error(lineNo, "multi_compile needs at least one keyword");
        // A set with a single keyword means "that keyword or nothing".
        if (set.size() == 1 && !set[0].empty()) set.insert(set.begin(), std::string());
        _pass->KeywordSets.push_back(std::move(set));
    }

    // Runs at each `#pass` and at the end of the text, and does nothing when no pass is open.
    // Missing stages are reported at the line of the `#pass`, as there is no better place to point
    // to.
    void FinishPass(ShaderSource& src) {
        if (!_pass) return;
        if (!_sawVertex) Error(_passLine, "pass '" + _pass->Name + "' has no #vertex section");
        if (!_sawFragment) Error(_passLine, "pass '" + _pass->Name + "' has no #fragment section");
        src.Passes.push_back(std::move(*_pass));
        // A moved-from optional still holds a value, so the reset is what records that no pass is
        // open.
        _pass.reset();
    }

    std::string_view _text;
    std::string _path;  // the shader file inside the shader folder
    std::string _file;  // its label in errors
    const ShaderIncludes& _includes;
    // Points at the Files of the ShaderSource that is local to Run. It is set before the first
    // line is read and must not be used once that source has been moved out.
    std::vector<std::string>* _sourceFiles = nullptr;
    std::map<std::string, int> _numbers;
    std::map<std::string, std::string> _texts;
    std::set<std::string> _commonOnce;  // files the #common section included
    std::set<std::string> _stageOnce;   // files the current stage has, its #common share included
    std::vector<std::string> _errors;
    // Set from a `#pass` line until FinishPass.
    std::optional<ShaderPassSource> _pass;
    int _passLine = 0;
    bool _sawVertex = false;
    bool _sawFragment = false;
    bool _capped = false;  // the error list is full; parsing stops at the next line
};

}  // namespace

ShaderParseResult ShaderParser::Parse(std::string_view text, const std::string& file,
                                      const ShaderIncludes& includes) {
    return Parser(text, file, includes).Run();
}

namespace {

// Length of a "NUMBER:LINE" location at the start of `token` (the digits before the colon), or 0.
size_t LocationNumberLength(std::string_view token) {
    // For `0:12: message` the result is 1. A digit is required after the colon too, so `12:
    // message` gives 0, and the size test keeps that look-ahead inside the token.
    size_t digits = 0;
    while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits])))
        ++digits;
    if (digits == 0 || digits + 1 >= token.size() || token[digits] != ':') return 0;
    return std::isdigit(static_cast<unsigned char>(token[digits + 1])) ? digits : 0;
}

}  // namespace

// Rewrites a log line by line and changes nothing but the source number. `ERROR: 0:12: text` has
// no location at its start, so the search moves on to position 7, finds `0`, and gives `ERROR:
// world/Lit.shader:12: text` when that is the first file.
std::string NameSourcesInLog(std::string_view log, const std::vector<std::string>& files) {
    std::string out;
    out.reserve(log.size());
    size_t pos = 0;
    // The bound includes the log's size so that a log ending in a newline gets one last empty
    // round. The break below then ends the loop, and the output has as many newlines as the input.
    while (pos <= log.size()) {
        size_t end = log.find('\n', pos);
        if (end == std::string_view::npos) end = log.size();
        const std::string_view line = log.substr(pos, end - pos);
        // The location is the line's first word, or its second after a "ERROR:"-style word.
        size_t at = 0;
        while (at < line.size() && line[at] == ' ')
            ++at;
        size_t length = LocationNumberLength(line.substr(at));
        if (length == 0) {
            const size_t space = line.find(' ', at);
            // Only a first word ending in a colon is skipped, so a number pair further into a
            // message is left alone.
            if (space != std::string_view::npos && space > at && line[space - 1] == ':') {
                at = space + 1;
                length = LocationNumberLength(line.substr(at));
            }
        }
        const std::string_view number = line.substr(at, length);
        // At most five digits are converted, which keeps the value within int. A number that is
        // not an index of `files` leaves the line as it was.
        const int n = length > 0 && length < 6 ? std::atoi(std::string(number).c_str()) : -1;
        if (n >= 0 && n < static_cast<int>(files.size())) {
            out.append(line.substr(0, at));
            out.append(files[static_cast<size_t>(n)]);
            out.append(line.substr(at + length));
        } else {
            out.append(line);
        }
        if (end == log.size()) break;
        out.push_back('\n');
        pos = end + 1;
    }
    return out;
}

}  // namespace Engine::Gfx
