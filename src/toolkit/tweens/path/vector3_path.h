#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math/vector.h"
#include "core/values/option.h"
#include "platform/engine/scene/component.h"
#include "toolkit/base.h"

namespace vrk {

/// An immutable path through 3D nodes: straight segments or one of three splines, open or closed, optionally in the
/// local space of a transform. It answers the point at a fraction of the path, by its own parameterisation or at
/// constant speed along its length. May be shared by any number of tweens.
class Vector3Path {
public:
    /// Kept in scene data by number.
    enum class InterpolationMethod : std::uint8_t { Linear = 0, CatmullRom = 1, Cubic = 2, Hermite = 3 };
    QEL_NESTED_ENUM_NAMES(InterpolationMethod, Linear, CatmullRom, Cubic, Hermite)

    struct Point {
        Vector3 point;
        /// The share of the path's length from its start to this node; 0 for the first.
        float percentageOfPathTraveled = 0;
        float realDistanceToThisPoint = 0;

        bool operator==(const Point& other) const;
        std::int32_t GetHashCode() const;
        std::string ToString() const;
    };

    class ConstantSpeedTable {
    public:
        struct Entry {
            float percentageOfPath = 0, summedDistanceFromPathStart = 0;

            bool operator==(const Entry&) const = default;
            std::int32_t GetHashCode() const;
            std::string ToString() const;
        };

        ConstantSpeedTable() : entries_(std::make_shared<const std::vector<Entry>>()) {}
        explicit ConstantSpeedTable(std::vector<Entry> entries)
            : entries_(std::make_shared<const std::vector<Entry>>(std::move(entries))) {}

        /// In increasing fraction; none for fraction 0.
        const std::vector<Entry>& entries() const { return *entries_; }
        /// Tables are equal when they share one list.
        bool operator==(const ConstantSpeedTable& other) const { return entries_ == other.entries_; }
        std::int32_t GetHashCode() const { return hashOf(static_cast<const void*>(entries_.get())); }
        std::string ToString() const;

    private:
        std::shared_ptr<const std::vector<Entry>> entries_;
    };

    using GetPoint = std::function<Vector3(float percentage)>;
    using GetSegmentLength = std::function<float(int segment)>;
    using GetSegmentPoint = std::function<Vector3(int segment, float percentage)>;

    /// Throws `ArgumentException` for fewer than two nodes or a curved path of resolution below 2, and
    /// `ArgumentOutOfRangeException` for an unknown method.
    Vector3Path(InterpolationMethod method, bool closed, std::vector<Vector3> positions,
                Option<Handle<Transform>> relativeTo, int pathResolution);

    /// The point at a fraction, remapped to constant speed first if asked, and in world space when the path is
    /// relative to a transform.
    Vector3 evaluate(float percentage, bool constantSpeed) const;
    /// The point at a fraction by the nodes' own fractions, in path space.
    Vector3 calculate(float percentage) const;
    /// The constant-speed remapping alone, clamped to [0, 1]; linear paths are already at constant speed.
    float recalculatePercentage(float percentage) const;

    /// Node fractions from per-segment lengths.
    static std::vector<Point> getSegmentRatios(const GetSegmentLength& segmentLength,
                                               const std::vector<Vector3>& nodes);
    /// The same, with lengths measured on the segment function at `resolution` chords each.
    static std::vector<Point> getSegmentRatios(const std::vector<Vector3>& positions,
                                               const GetSegmentPoint& segmentPoint, int resolution);
    /// The length of `resolution` chords of the curve.
    static float getApproxSegmentLength(int resolution, const GetPoint& getPt);

    const InterpolationMethod method;
    const bool closed;
    /// One for each node, in order.
    const std::vector<Point> points;
    const Option<Handle<Transform>> relativeTo;
    const int resolution;
    const ConstantSpeedTable constantSpeedTable;
    /// The distance of the last point.
    const float realLength;

private:
    Vector3 segmentPoint(int segment, float t) const;
};

/// Holds a path's nodes and settings in a scene, and builds the path on first read.
class Vector3PathBehaviour final : public SceneComponent {
public:
    bool _relative = false;
    bool _closed = false;
    int pathResolution = 250;
    Vector3Path::InterpolationMethod _method = Vector3Path::InterpolationMethod::Linear;
    std::vector<Vector3> _nodes;
    QEL_FIELDS(_relative, _closed, pathResolution, _method, _nodes)

    /// The same object until `invalidate`, whatever the fields hold meanwhile.
    const std::shared_ptr<const Vector3Path>& path();
    void invalidate() { _path = nullptr; }

private:
    std::shared_ptr<const Vector3Path> _path;
};

} // namespace vrk
