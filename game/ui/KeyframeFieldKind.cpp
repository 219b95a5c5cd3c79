/*
 * Reads a curve from a JSON array, reporting each fault at the element where it occurs. A bad key
 * doesn't stop the loop, so one pass can report faults in several keys, but any fault leaves the
 * field's previous keys untouched.
 */
#include "game/ui/KeyframeFieldKind.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Engine {

void FieldKind<Corvane::Core::AnimationCurve>::Read(FieldReadContext& context, const Json& json,
                                                    Corvane::Core::AnimationCurve& field) {
    const JsonReader list = context.At(json);
    if (!list.IsArray() || list.Size() == 0) {
        list.Problem("expected " + std::string(Expected) + ", got " + JsonReader::DescribeValue(json));
        return;
    }
    std::vector<Corvane::Core::Keyframe> keys;
    bool ok = true;
    list.ForEach([&](JsonReader& element, int) {
        if (!element.IsObject()) {
            element.Problem("expected a key {time, value, inTangent, outTangent}, got " +
                            JsonReader::DescribeValue(element.Node()));
            ok = false;
            return;
        }
        Corvane::Core::Keyframe key;
        // The single & evaluates every operand, so a key with two bad fields reports both; &&
        // would stop at the first.
        const bool read = element.Read("time", key.Time) & element.Read("value", key.Value) &
                          element.Read("inTangent", key.InTangent) &
                          element.Read("outTangent", key.OutTangent) &
                          element.RejectUnknownKeys({"time", "value", "inTangent", "outTangent"});
        if (!read) {
            ok = false;
            return;
        }
        // Written as a negated > so that equal times and NaN are refused too: after 0 and 0.5,
        // another 0.5 fails. Rejected keys aren't stored, so the next one is compared with the
        // last good key.
        if (!keys.empty() && !(key.Time > keys.back().Time)) {
            char previous[32];
            char got[32];
            std::snprintf(previous, sizeof previous, "%g", keys.back().Time);
            std::snprintf(got, sizeof got, "%g", key.Time);
            element.ProblemAt(
                "time", std::string("expected a time after the previous key's ") + previous + ", got " + got);
            ok = false;
            return;
        }
        keys.push_back(key);
    });
    // All or nothing: a curve with a key left out would play a different shape.
    if (ok) field.Keys = std::move(keys);
}

}  // namespace Engine
