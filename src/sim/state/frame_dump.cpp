/*
 * Renders simulation state as readable text: a whole frame through `FrameDiffer`, with the globals
 * before the entities, a single physics contact, and a partial checksum.
 */
#include "platform/lockstep/physics/contact.h"
#include "sim/state/fields/frame_differ.h"
#include "sim/state/frame.h"

namespace detrix {

std::string Frame::DumpFrame() const {
    return FrameDiffer::Dump("Globals", Global()) + FrameDiffer::Dump("Entities", Entities());
}

std::string Frame::dumpManifold(const Contact& contact, std::string_view name) const {
    // A side without an entity is static and is shown by the collider id from `staticData`, which
    // is read in that case only.
    const auto sideText = [&](const void* entity) {
        if (entity) return static_cast<const Entity*>(entity)->ref.ToString();
        return format("STATIC{0}", contact.staticData->colliderId);
    };
    // `point2` is printed only when the contact has more than one point; with one point or none, a
    // zero vector takes its place.
    const bool hasSecondPoint = contact.pointCount > 1;
    return format(
        "Manifold{0}[\r\n"
        "        frame = {1},\r\n"
        "        frameGame = {2},\r\n"
        "        A = {3},\r\n"
        "        B = {4},\r\n"
        "        m.ContactNormal = {5},\r\n"
        "        m.Penetration = {6},\r\n"
        "        m.ContactPointCount = {7},\r\n"
        "        m.HasContactPoint2 = {8},\r\n"
        "        m.ContactPoint = {9},\r\n"
        "        m.ContactPoint2 = {10},\r\n"
        "        m.Ignore = {11}\r\n"
        "      ]",
        name, Number(), NumberGame(), sideText(contact.entityA), sideText(contact.entityB), contact.normal,
        contact.penetration, contact.pointCount, hasSecondPoint, contact.point,
        hasSecondPoint ? contact.point2 : FPVector2::zero, contact.ignore);
}

std::string PartialChecksum::ToString() const { return format("step: {0}, checksum: {1}", step, checksum); }

} // namespace detrix
