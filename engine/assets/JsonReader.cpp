/*
 * Parses JSON text into a document and reads typed values out of it, adding faults to a shared
 * Problems list with the file and a JSON pointer. ParseJson checks the text and returns the
 * document; a JsonReader is a cursor on one node of it, and lookups by key or index make further
 * cursors. A cursor without a node carries a failed lookup onwards: typed reads on it return false
 * and report nothing more, so one missing key gives one entry. Typed reads write their output only
 * on success, so a default set beforehand survives a failure. Cursors hold the document and the
 * Problems list by address, so both must outlive them.
 */
#include "engine/assets/JsonReader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/FileRead.h"
#include "engine/math/MathUtil.h"

namespace Engine {

using nlohmann::json;

namespace {

// Records the first parse fault without throwing, so the same code serves builds without exceptions.
class FaultLocator : public nlohmann::json_sax<json> {
public:
    // Both fields keep these starting values until parse_error runs, so they mean something only
    // after a parse that failed.
    std::size_t Byte = 0;
    std::string Message;

    // The value events return true because false would end the parse before it reaches the fault.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        Byte = position;
        Message = ex.what();
        return false;
    }
};

// Finds keys written twice in one object: the parser keeps only the last, which would silently hide
// the first value (often a copy-paste slip in a long configuration file).
class DuplicateKeyFinder : public nlohmann::json_sax<json> {
public:
    // Keeps a view and a reference, so the file name and the list must outlive the finder;
    // ParseJson uses it only within one call.
    DuplicateKeyFinder(std::string_view file, Problems& problems) : _file(file), _problems(problems) {}

    // Scalars matter here only because they take up an index in an enclosing array; their content
    // is ignored.
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& key) override {
        // A key event comes only inside an object, so there is an open frame and it belongs to
        // that object.
        Frame& frame = _frames.back();
        // insert reports false when the key was already there. For {"a": {"b": 1, "b": 2}} the
        // second b is reported at /a/b.
        if (!frame.Keys.insert(key).second) {
            _problems.Add(_file, CurrentPointer() + "/" + JsonReader::EscapeToken(key),
                          "duplicate key (the earlier value would be ignored)");
        }
        // Set for a duplicate too, because the value that follows takes its pointer token from
        // here.
        frame.LastKey = key;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // One container that is open at this point of the parse. Keys and LastKey are used for
    // objects, NextIndex for arrays.
    struct Frame {
        bool Object = false;
        std::size_t NextIndex = 0;
        std::string LastKey;
        std::string Token;  // this container's token in its parent's pointer
        std::unordered_set<std::string> Keys;
    };

    // Gives the pointer token of the value that starts now. In an array this also advances the
    // index, so it must run exactly once per element: in [5, {"a": 1}] the number takes 0 and the
    // object 1. The root has no parent and gets an empty token.
    std::string NextToken() {
        if (_frames.empty()) return {};
        Frame& parent = _frames.back();
        return parent.Object ? JsonReader::EscapeToken(parent.LastKey) : std::to_string(parent.NextIndex++);
    }
    bool Value() {
        // Called for its side effect: without it, containers after a scalar in an array would be
        // reported under too low an index.
        NextToken();
        return true;
    }
    bool Open(bool object) {
        Frame frame;
        frame.Object = object;
        // Must come before the push: NextToken looks at the top frame, which has to be the parent
        // still.
        frame.Token = NextToken();
        _frames.push_back(std::move(frame));
        return true;
    }
    bool Close() {
        _frames.pop_back();
        return true;
    }
    std::string CurrentPointer() const {
        std::string pointer;
        // Starts at 1 because frame 0 is the root, whose token is empty; a key of the root thus
        // gets the pointer /key.
        for (std::size_t i = 1; i < _frames.size(); ++i)
            pointer.append("/").append(_frames[i].Token);
        return pointer;
    }

    std::string_view _file;
    Problems& _problems;
    std::vector<Frame> _frames;
};

// nlohmann's text is "[json.exception.parse_error.101] parse error at line 2, column 6: detail".
std::string DescribeParseFault(const FaultLocator& fault) {
    const std::string marker = "parse error at ";
    const std::size_t start = fault.Message.find(marker);
    const std::string byte = " (byte " + std::to_string(fault.Byte) + ")";
    if (start != std::string::npos) {
        const std::string rest = fault.Message.substr(start + marker.size());
        const std::size_t colon = rest.find(": ");
        if (colon != std::string::npos) {
            return "malformed JSON at " + rest.substr(0, colon) + byte + ": " + rest.substr(colon + 2);
        }
    }
    // Fallback when the message lacks the expected wording: it is passed on whole, so no detail is
    // lost.
    return "malformed JSON" + byte + ": " + fault.Message;
}

// Formats bounds for messages. %g keeps six significant digits, so the float 0.1, which widens to
// 0.100000001490116, is shown as 0.1.
std::string FormatNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Whole numbers only: 3 and 3.0 are integers, 3.5 is not.
bool IntegerValue(const json& node, std::int64_t& out) {
    switch (node.type()) {
        case json::value_t::number_integer:
            out = node.get<std::int64_t>();
            return true;
        case json::value_t::number_unsigned: {
            const std::uint64_t u = node.get<std::uint64_t>();
            // A value above INT64_MAX would turn negative in the cast, so it counts as no integer
            // at all.
            if (u > static_cast<std::uint64_t>(INT64_MAX)) return false;
            out = static_cast<std::int64_t>(u);
            return true;
        }
        case json::value_t::number_float: {
            const double d = node.get<double>();
            // The bound lies just below 2^63 (about 9.223e18), so the cast below cannot overflow.
            // The finite test comes first because infinity equals its own floor.
            if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) >= 9.2e18) return false;
            out = static_cast<std::int64_t>(d);
            return true;
        }
        default:
            return false;
    }
}

// Counts the insertions, deletions and replacements that turn a into b, ignoring case;
// RejectUnknownKeys uses it to guess a misspelt key. "widht" to "width" is 2, since a swap costs
// two replacements. One row of the usual table is enough, because each row depends only on the one
// before.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value at j - 1, which the loop has already overwritten in row
        // by the time it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                                             std::tolower(static_cast<unsigned char>(b[j - 1]))
                                         ? 0
                                         : 1;
            // The three choices are dropping a character of a, inserting one of b, or matching or
            // replacing the pair. At this point row[j] is still the previous row and row[j - 1]
            // already the current one.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// After the nesting check the text is parsed once for the document and then a second time for
// diagnosis: for duplicate keys if it was well formed, for the place of the fault if not.
// Duplicate keys are reported but do not fail the call, so a returned document does not mean that
// no problems were added.
std::optional<json> ParseJson(std::string_view text, std::string_view file, Problems& problems) {
    // The parser itself keeps its own stack, but the documents it builds are walked recursively
    // (destroyed, copied, printed, loaded as prefab trees), so deep nesting is refused up front.
    if (JsonNestingDepth(text) > MaxNestingDepth) {
        problems.AddFileProblem(
            file, "nested deeper than " + std::to_string(MaxNestingDepth) + " levels of arrays and objects");
        return std::nullopt;
    }
    // The false switches exceptions off: malformed text comes back as a discarded value, which the
    // next line tests. The null pointer means no parser callback.
    json parsed = json::parse(text.begin(), text.end(), nullptr, false);
    if (!parsed.is_discarded()) {
        DuplicateKeyFinder duplicates(file, problems);
        json::sax_parse(text.begin(), text.end(), &duplicates);
        return parsed;
    }
    FaultLocator fault;
    json::sax_parse(text.begin(), text.end(), &fault);
    problems.AddFileProblem(file, DescribeParseFault(fault));
    return std::nullopt;
}

// The path serves twice: AssetRoot finds the file by it, and problems are listed under it. A file
// that cannot be read gives one file problem and nullopt.
std::optional<json> LoadJsonFile(std::string_view relativePath, Problems& problems) {
    std::string error;
    const std::optional<std::string> text = AssetRoot::ReadText(relativePath, &error);
    if (!text) {
        problems.AddFileProblem(relativePath, error);
        return std::nullopt;
    }
    return ParseJson(*text, relativePath, problems);
}

// ---- Cursor basics ------------------------------------------------------------------------------------

JsonReader::JsonReader(std::string file, const json& root, Problems& problems)
    : _file(std::move(file)), _node(&root), _problems(&problems) {}

// Starts below the root with a pointer given by the caller, so a subtree read on its own still
// reports its full place in the file.
JsonReader::JsonReader(std::string file, std::string pointer, const json& node, Problems& problems)
    : _file(std::move(file)), _pointer(std::move(pointer)), _node(&node), _problems(&problems) {}

const json& JsonReader::Node() const {
    // An empty cursor yields this shared null, so callers can ask for the type without testing the
    // cursor first.
    static const json Null;
    return _node ? *_node : Null;
}

// Reports nothing, unlike the lookups below, so it suits optional keys. A key whose value is null
// counts as present.
bool JsonReader::Has(std::string_view key) const {
    return IsObject() && _node->contains(key);
}

std::size_t JsonReader::Size() const {
    // The kind test matters because the library's size() is 1 for a string or number, which would
    // look like one element.
    return (IsArray() || IsObject()) ? _node->size() : 0;
}

// Escapes a key for use in a JSON pointer, where the slash separates levels: "a/b~c" becomes
// "a~1b~0c". Working in one pass over the input keeps the tildes it adds from being escaped again.
std::string JsonReader::EscapeToken(std::string_view token) {
    std::string out;
    out.reserve(token.size());
    for (const char c : token) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string JsonReader::PointerTo(std::string_view key) const {
    return _pointer + "/" + EscapeToken(key);
}

std::string JsonReader::DescribeValue(const json& value) {
    switch (value.type()) {
        case json::value_t::object:
            return value.empty() ? "an empty object" : "an object";
        case json::value_t::array:
            if (value.empty()) return "an empty array";
            return "an array of " + std::to_string(value.size()) +
                   (value.size() == 1 ? " element" : " elements");
        case json::value_t::string: {
            // dump adds the quotes and escapes control characters. The replace handler matters
            // because the default one throws on invalid UTF-8.
            std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
            constexpr std::size_t MaxShown = 60;
            if (text.size() > MaxShown) {
                // Leaves room for the three dots and the closing quote: 56 + 4 keeps the shown
                // text within 60 bytes.
                std::size_t cut = MaxShown - 4;
                // Never split a UTF-8 sequence.
                while (cut > 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                    --cut;
                text = text.substr(0, cut) + "...\"";
            }
            return text;
        }
        case json::value_t::null:
        case json::value_t::boolean:
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return value.dump();
        default:
            return "an unreadable value";
    }
}

void JsonReader::Problem(std::string_view message) const {
    if (_problems) _problems->Add(_file, _pointer, message);
}

void JsonReader::ProblemAt(std::string_view key, std::string_view message) const {
    if (_problems) _problems->Add(_file, PointerTo(key), message);
}

// Its result is false in each case, so a typed read can report and leave with one return
// statement. An empty cursor stays silent, as the lookup that made it has already reported what
// needed reporting.
bool JsonReader::Fail(std::string_view expected) const {
    if (!Valid()) return false;
    Problem("expected " + std::string(expected) + ", got " + DescribeValue(*_node));
    return false;
}

// Tests the node's kind and reports a mismatch once per cursor. Asking five keys of an array that
// should be an object thus gives one problem, not five, while each call still returns false.
bool JsonReader::ExpectKind(json::value_t kind, std::string_view expected) const {
    if (!Valid()) return false;
    if (_node->type() == kind) return true;
    if (!_kindReported) {
        _kindReported = true;
        Fail(expected);
    }
    return false;
}

// Unchecked counterpart of At: the cursor must be on an array and index must be below its size,
// since indexing a const document out of range is undefined.
JsonReader JsonReader::Element(std::size_t index) const {
    JsonReader element;
    element._file = _file;
    element._pointer = _pointer + "/" + std::to_string(index);
    element._node = &(*_node)[index];
    element._problems = _problems;
    return element;
}

// Takes a node the caller has already found under this key, so nothing is looked up or tested
// here.
JsonReader JsonReader::Member(std::string_view key, const json& node) const {
    JsonReader member;
    member._file = _file;
    member._pointer = PointerTo(key);
    member._node = &node;
    member._problems = _problems;
    return member;
}

// Looks up a key that must exist. The result carries its pointer even without a node, so a missing
// key is reported at the place where it should stand. Unlike Child, it says what value belongs
// there, such as "expected an integer >= 1, but the key is missing".
JsonReader JsonReader::Require(std::string_view key, std::string_view expected) const {
    JsonReader child;
    child._file = _file;
    child._pointer = PointerTo(key);
    child._problems = _problems;
    if (!ExpectKind(json::value_t::object, "an object")) return child;
    const auto it = _node->find(key);
    if (it == _node->end()) {
        child.Problem("expected " + std::string(expected) + ", but the key is missing");
        return child;
    }
    child._node = &*it;
    return child;
}

JsonReader JsonReader::Child(std::string_view key) const {
    JsonReader child;
    child._file = _file;
    child._pointer = PointerTo(key);
    child._problems = _problems;
    if (!ExpectKind(json::value_t::object, "an object")) return child;
    const auto it = _node->find(key);
    if (it == _node->end()) {
        child.Problem("missing required key");
        return child;
    }
    child._node = &*it;
    return child;
}

// Silent when this cursor is empty or null or the key is absent, so chains of optional sections
// need no tests in between. A parent of another kind is still reported, and a key that is present
// with null gives a cursor on that null.
JsonReader JsonReader::OptionalChild(std::string_view key) const {
    JsonReader child;
    child._file = _file;
    child._pointer = PointerTo(key);
    child._problems = _problems;
    if (!Valid() || _node->is_null()) return child;
    if (!ExpectKind(json::value_t::object, "an object")) return child;
    const auto it = _node->find(key);
    if (it != _node->end()) child._node = &*it;
    return child;
}

JsonReader JsonReader::At(std::size_t index) const {
    JsonReader element;
    element._file = _file;
    element._pointer = _pointer + "/" + std::to_string(index);
    element._problems = _problems;
    if (!ExpectKind(json::value_t::array, "an array")) return element;
    if (index >= _node->size()) {
        // Reported at the array, not at the missing element: index 2 of [1, 2] gives "expected an
        // array of at least 3 elements, got an array of 2 elements".
        Problem("expected an array of at least " + std::to_string(index + 1) + " elements, got " +
                DescribeValue(*_node));
        return element;
    }
    element._node = &(*_node)[index];
    return element;
}

// ---- Own-value reads ----------------------------------------------------------------------------------

bool JsonReader::Get(int& value) const {
    if (!Valid()) return false;
    std::int64_t v = 0;
    if (!IntegerValue(*_node, v)) return Fail("an integer");
    // The range is tested in 64 bits, before the cast, so 3000000000 is refused instead of
    // wrapping.
    if (v < INT_MIN || v > INT_MAX) return Fail("an integer in [-2147483648, 2147483647]");
    value = static_cast<int>(v);
    return true;
}

bool JsonReader::Get(std::int64_t& value) const {
    if (!Valid()) return false;
    std::int64_t v = 0;
    if (!IntegerValue(*_node, v)) return Fail("an integer");
    value = v;
    return true;
}

bool JsonReader::Get(std::uint32_t& value) const {
    if (!Valid()) return false;
    std::int64_t v = 0;
    // A signed 64-bit value covers the whole unsigned 32-bit range, so both -1 and 4294967296 are
    // caught here.
    if (!IntegerValue(*_node, v) || v < 0 || v > static_cast<std::int64_t>(UINT32_MAX)) {
        return Fail("an integer in [0, 4294967295]");
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool JsonReader::Get(double& value) const {
    if (!Valid()) return false;
    if (!_node->is_number()) return Fail("a number");
    value = _node->get<double>();
    return true;
}

bool JsonReader::Get(float& value) const {
    if (!Valid()) return false;
    if (!_node->is_number()) return Fail("a number");
    const double d = _node->get<double>();
    // Converting a double beyond the float range is undefined, so 1e39 is refused here although
    // the double overload takes it.
    if (std::abs(d) > FLT_MAX) return Fail("a number in float range");
    value = static_cast<float>(d);
    return true;
}

bool JsonReader::Get(bool& value) const {
    if (!Valid()) return false;
    if (!_node->is_boolean()) return Fail("true or false");
    value = _node->get<bool>();
    return true;
}

bool JsonReader::Get(std::string& value) const {
    if (!Valid()) return false;
    if (!_node->is_string()) return Fail("a string");
    value = _node->get<std::string>();
    return true;
}

namespace {

// The position in this table is the component's index, in the same order as the array form and
// GLM's own indexing.
constexpr std::string_view ComponentNames[4] = {"x", "y", "z", "w"};

}  // namespace

// Reads N components into `out` (all or nothing), from [a, b, ...] or {"x": a, "y": b, ...}.
template <typename T, int N>
static bool ReadComponents(const JsonReader& reader, T (&out)[N], std::string_view expected) {
    const json& node = reader.Node();
    // Values are gathered here first, so a bad component leaves the caller's vector untouched.
    T read[N] = {};
    bool ok = true;
    if (node.is_array()) {
        if (node.size() != static_cast<std::size_t>(N)) {
            reader.Problem("expected " + std::string(expected) + ", got " + JsonReader::DescribeValue(node));
            return false;
        }
        // The read stands left of the &&, so it runs even after a failure: [1, "a", "b"] reports
        // both strings in one go.
        for (int i = 0; i < N; ++i)
            ok = reader.At(static_cast<std::size_t>(i)).Get(read[i]) && ok;
    } else if (node.is_object()) {
        // Only the first N names are known for this size, so a "z" in a two-component vector is
        // rejected as an unknown key.
        std::string_view names[N];
        for (int i = 0; i < N; ++i) {
            names[i] = ComponentNames[i];
            ok = reader.Read(ComponentNames[i], read[i]) && ok;
        }
        ok = reader.RejectUnknownKeys(std::span<const std::string_view>(names, N)) && ok;
    } else {
        reader.Problem("expected " + std::string(expected) + ", got " + JsonReader::DescribeValue(node));
        return false;
    }
    if (!ok) return false;
    for (int i = 0; i < N; ++i)
        out[i] = read[i];
    return true;
}

// A GLM vector from an array of its components (or an object keyed x, y, ...).
template <class V>
static bool ReadVector(const JsonReader& reader, V& value, std::string_view expected) {
    // The element type follows the vector, so integer vectors accept only whole numbers while
    // float vectors accept fractions.
    typename V::value_type c[V::length()];
    if (!reader.Valid() || !ReadComponents(reader, c, expected)) return false;
    for (int i = 0; i < V::length(); ++i)
        value[i] = c[i];
    return true;
}

bool JsonReader::Get(glm::vec2& value) const {
    return ReadVector(*this, value, Expected(value));
}
bool JsonReader::Get(glm::vec3& value) const {
    return ReadVector(*this, value, Expected(value));
}
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa" -> colour in [0, 1]; false when malformed.
bool ParseHexColour(const std::string& text, glm::vec4& colour) {
    // One "#" plus three or four pairs of digits gives the only two lengths allowed, 7 and 9.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Runs three times for length 7 and four times for length 9, so the low digit's index ends at
    // 6 or 8, the last character. Without a fourth pair, alpha keeps its default of 1.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        // "#ff8000" gives 255 / 255 = 1, 128 / 255, about 0.502, and 0.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    colour = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

// Accepts a hex colour string, an object with r, g, b and an optional a, or the plain vector forms
// shared with the other sizes.
bool JsonReader::Get(glm::vec4& value) const {
    if (!Valid()) return false;
    if (_node->is_string()) {
        glm::vec4 colour;
        if (!ParseHexColour(_node->get_ref<const std::string&>(), colour))
            return Fail("a colour \"#rrggbb\" or \"#rrggbbaa\"");
        value = colour;
        return true;
    }
    // One colour key is enough to choose this form, so {"r": 1, "g": 0} is told that b is missing,
    // not that r and g are unknown.
    if (_node->is_object() && (_node->contains("r") || _node->contains("g") || _node->contains("b"))) {
        constexpr std::string_view Channels[] = {"r", "g", "b", "a"};
        glm::vec4 colour(0.0f, 0.0f, 0.0f, 1.0f);
        // The single & evaluates all three reads, so each missing or wrong channel is reported
        // together; && would stop at the first.
        bool ok = Read("r", colour.r) & Read("g", colour.g) & Read("b", colour.b);
        // Alpha may be left out and is then 1, but a malformed one still fails the colour.
        ok = (!Has("a") || Read("a", colour.a)) && ok;
        ok = RejectUnknownKeys(std::span<const std::string_view>(Channels)) && ok;
        if (ok) value = colour;
        return ok;
    }
    return ReadVector(*this, value, Expected(value));
}
bool JsonReader::Get(glm::ivec2& value) const {
    return ReadVector(*this, value, Expected(value));
}
bool JsonReader::Get(glm::ivec3& value) const {
    return ReadVector(*this, value, Expected(value));
}

bool JsonReader::Get(glm::quat& value) const {
    if (!Valid()) return false;
    // The length picks the meaning: three numbers are Euler angles in degrees, four are a
    // quaternion in x, y, z, w order.
    if (_node->is_array() && _node->size() == 3) return GetEuler(value);
    float c[4];
    if (!ReadComponents(*this, c, Expected(value))) return false;
    // GLM's constructor takes w first, while the file has it last, at index 3.
    const glm::quat q(c[3], c[0], c[1], c[2]);
    const float length = glm::length(q);
    // A length near zero gives no direction to normalise. Being a negated comparison, it also
    // refuses NaN.
    if (!(length > 1e-6f)) return Fail("a non-zero quaternion [x, y, z, w]");
    // The input need not have unit length: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    value = q / length;
    return true;
}

bool JsonReader::GetEuler(glm::quat& value) const {
    float c[3];
    if (!Valid() || !ReadComponents(*this, c, "Euler angles [x, y, z] in degrees")) return false;
    value = Math::EulerToQuaternion(glm::vec3(c[0], c[1], c[2]));
    return true;
}

bool JsonReader::GetInRange(int& value, int min, int max) const {
    if (!Valid()) return false;
    std::int64_t v = 0;
    // Both bounds are included, and the comparison is made in 64 bits, so a huge number cannot
    // wrap into the range.
    if (!IntegerValue(*_node, v) || v < min || v > max) {
        return Fail("an integer in [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    }
    value = static_cast<int>(v);
    return true;
}

bool JsonReader::GetInRange(float& value, float min, float max) const {
    if (!Valid()) return false;
    // The 0 only stands in for a node that is no number; the test below refuses such a node even
    // when 0 lies in the range.
    const double d = _node->is_number() ? _node->get<double>() : 0.0;
    if (!_node->is_number() || !(d >= min && d <= max)) {
        return Fail("a number in [" + FormatNumber(min) + ", " + FormatNumber(max) + "]");
    }
    value = static_cast<float>(d);
    return true;
}

bool JsonReader::GetAtLeast(int& value, int min) const {
    if (!Valid()) return false;
    std::int64_t v = 0;
    // INT_MAX is an upper bound as well, because the cast below needs a value that fits an int.
    if (!IntegerValue(*_node, v) || v < min || v > INT_MAX)
        return Fail("an integer >= " + std::to_string(min));
    value = static_cast<int>(v);
    return true;
}

bool JsonReader::GetAtLeast(float& value, float min) const {
    if (!Valid()) return false;
    const double d = _node->is_number() ? _node->get<double>() : 0.0;
    if (!_node->is_number() || !(d >= min) || d > FLT_MAX) return Fail("a number >= " + FormatNumber(min));
    value = static_cast<float>(d);
    return true;
}

bool JsonReader::GetInteger(std::int64_t& value, std::int64_t min, std::int64_t max) const {
    if (!Valid()) return false;
    std::int64_t v = 0;
    if (!IntegerValue(*_node, v) || v < min || v > max)
        return Fail("an integer in [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    value = v;
    return true;
}

// Words the expectation for messages. With What "a texture", Extension ".png" and Nullable set it
// gives "a texture (a .png path in the asset folder or null)".
std::string JsonReader::AssetPathExpectation(const AssetPathKind& kind) {
    std::string text(kind.What);
    if (kind.Extension.empty()) return kind.Nullable ? text + " or null" : text;
    text += " (a " + std::string(kind.Extension) + " path in the asset folder";
    text += kind.Nullable ? " or null)" : ")";
    return text;
}

bool JsonReader::GetAssetPath(std::string& value, const AssetPathKind& kind) const {
    if (!Valid()) return false;
    // An allowed null succeeds and clears the string, so the caller sees an empty path and not its
    // earlier default.
    if (_node->is_null() && kind.Nullable) {
        value.clear();
        return true;
    }
    if (!_node->is_string()) return Fail(AssetPathExpectation(kind));
    const std::string& path = _node->get_ref<const std::string&>();
    // Built before the checks because each refusal below starts with the same text.
    const std::string got = "expected " + AssetPathExpectation(kind) + ", got " + DescribeValue(*_node);
    // The match is case-sensitive, and a path that is nothing but the extension, such as ".png",
    // is refused.
    const bool extensionOk =
        path.size() >= kind.Extension.size() && path.ends_with(kind.Extension) && path != kind.Extension;
    if (!extensionOk) {
        Problem(got);
        return false;
    }
    // Resolved before the existence test, so a path that breaks the folder's rules gets its own
    // reason and not "file not found".
    const ResolveResult resolved = AssetRoot::Resolve(path);
    if (!resolved) {
        Problem(got + " (" + resolved.Error + ")");
        return false;
    }
    if (!AssetRoot::Exists(path)) {
        Problem(got + " (file not found)");
        return false;
    }
    // Stores the path as written in the file, not the resolved one.
    value = path;
    return true;
}

// Accepts an entry's name, matched with case, or its number. Only listed numbers pass, so the
// caller can convert the result to the enum without meeting an unlisted value. A number inside
// quotes is compared as a name.
bool JsonReader::GetEnumValue(std::int64_t& value, std::span<const EnumEntry> entries) const {
    if (!Valid()) return false;
    if (_node->is_string()) {
        const std::string& name = _node->get_ref<const std::string&>();
        for (const EnumEntry& entry : entries) {
            if (entry.Name == name) {
                value = entry.Value;
                return true;
            }
        }
    } else {
        std::int64_t number = 0;
        if (IntegerValue(*_node, number)) {
            for (const EnumEntry& entry : entries) {
                if (entry.Value == number) {
                    value = number;
                    return true;
                }
            }
        }
    }
    return Fail(EnumExpectation(entries));
}

// Lists both accepted spellings for each entry, for example "one of Box (0), Sphere (1)".
std::string JsonReader::EnumExpectation(std::span<const EnumEntry> entries) {
    std::string text = "one of ";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += ", ";
        text.append(entries[i].Name).append(" (").append(std::to_string(entries[i].Value)).append(")");
    }
    return text;
}

// ---- Keyed reads --------------------------------------------------------------------------------------

bool JsonReader::ReadEuler(std::string_view key, glm::quat& value) const {
    // A missing key is reported by Require and a wrong value by GetEuler, both at the key's
    // pointer; the keyed reads below split the work the same way. Four numbers fail here, since
    // this read does not take a quaternion.
    const JsonReader child = Require(key, "Euler angles [x, y, z] in degrees");
    return child.Valid() && child.GetEuler(value);
}

bool JsonReader::ReadInRange(std::string_view key, int& value, int min, int max) const {
    const JsonReader child =
        Require(key, "an integer in [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    return child.Valid() && child.GetInRange(value, min, max);
}

bool JsonReader::ReadInRange(std::string_view key, float& value, float min, float max) const {
    const JsonReader child =
        Require(key, "a number in [" + FormatNumber(min) + ", " + FormatNumber(max) + "]");
    return child.Valid() && child.GetInRange(value, min, max);
}

bool JsonReader::ReadAtLeast(std::string_view key, int& value, int min) const {
    const JsonReader child = Require(key, "an integer >= " + std::to_string(min));
    return child.Valid() && child.GetAtLeast(value, min);
}

bool JsonReader::ReadAtLeast(std::string_view key, float& value, float min) const {
    const JsonReader child = Require(key, "a number >= " + FormatNumber(min));
    return child.Valid() && child.GetAtLeast(value, min);
}

bool JsonReader::ReadAssetPath(std::string_view key, std::string& value, const AssetPathKind& kind) const {
    // The key must be present even when the path is nullable: "no asset" is written as null, not
    // left out.
    const JsonReader child = Require(key, AssetPathExpectation(kind));
    return child.Valid() && child.GetAssetPath(value, kind);
}

// ---- Key checks ---------------------------------------------------------------------------------------

bool JsonReader::RequireKeys(std::initializer_list<std::string_view> keys) const {
    if (!ExpectKind(json::value_t::object, "an object")) return false;
    bool ok = true;
    for (const std::string_view key : keys) {
        // Tests presence only: a key holding null or a value of the wrong kind passes, and the
        // loop goes on after a failure so that all missing keys are listed.
        if (!_node->contains(key)) {
            ProblemAt(key, "missing required key");
            ok = false;
        }
    }
    return ok;
}

bool JsonReader::RejectUnknownKeys(std::initializer_list<std::string_view> known) const {
    // The list's backing array lives until the outer call returns, so the span stays valid
    // throughout the check.
    return RejectUnknownKeys(std::span<const std::string_view>(known.begin(), known.size()));
}

// Reports each key of the object that is not in known, with a hint where one can be given, and
// returns false if there was one. Keys are compared with case, so a key that differs only in case
// is unknown but gets the right name as its hint.
bool JsonReader::RejectUnknownKeys(std::span<const std::string_view> known) const {
    if (!ExpectKind(json::value_t::object, "an object")) return false;
    bool ok = true;
    for (auto it = _node->begin(); it != _node->end(); ++it) {
        const std::string& key = it.key();
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        ok = false;
        std::string_view closest;
        std::size_t best = SIZE_MAX;
        for (const std::string_view candidate : known) {
            const std::size_t distance = EditDistance(key, candidate);
            // Strictly less, so among equally close names the first in known wins.
            if (distance < best) {
                best = distance;
                closest = candidate;
            }
        }
        // Longer keys may differ more: 4 characters allow 2 edits, 12 allow 4. A key further away
        // gets no suggestion, as it would be a wild guess.
        const std::size_t tolerance = std::max<std::size_t>(2, key.size() / 3);
        if (!closest.empty() && best <= tolerance) {
            ProblemAt(key, "unknown key (did you mean \"" + std::string(closest) + "\"?)");
        } else if (!known.empty() && known.size() <= 8) {
            // Nothing was close, but with at most eight names the whole list still fits in a
            // message.
            std::string list;
            for (const std::string_view candidate : known)
                list.append(list.empty() ? "" : ", ").append(candidate);
            ProblemAt(key, "unknown key (known keys: " + list + ")");
        } else {
            ProblemAt(key, "unknown key");
        }
    }
    return ok;
}

}  // namespace Engine
