// Where a sample time falls in a series of ascending key times: the segment's keys, the position
// inside it and its time span.
#pragma once

namespace Corvane::Core::Math {

struct SeriesStepValue {
    // Index of the key that starts the segment.
    int Id = 0;
    // Index of the key that ends the segment; equals Id at or past the end of the series.
    int Next = 0;
    // 0 at Id, 1 at Next.
    float Factor = 0.f;
    // Time of Next minus time of Id.
    float Length = 0.f;

    constexpr SeriesStepValue() = default;
    constexpr SeriesStepValue(int id, int next, float factor, float length)
        : Id(id), Next(next), Factor(factor), Length(length) {}
    constexpr SeriesStepValue(int id, float factor, float length) : SeriesStepValue(id, id, factor, length) {}

    bool operator==(const SeriesStepValue&) const = default;
};

}  // namespace Corvane::Core::Math
