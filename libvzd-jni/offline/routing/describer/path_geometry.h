// Small geometry along a found path: how much of a segment the path covers,
// walking a distance along a polyline, compass bearings and the angle a path
// turns by between two segments. Points are (latitude, longitude) in radians.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_PATH_GEOMETRY_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_PATH_GEOMETRY_H_

#include <utility>
#include <vector>

#include "offline/routing/describer/abstract_segment.h"

namespace wendric {

using LatLngRadians = std::pair<double, double>;

// 1.0, less the part before the path's start on the first segment and the
// part after its end on the last.
double CoveredFraction(const AbstractPath& path, int i);

// From the first point (direction +1) or the last (-1), the first point at
// which the distance walked reaches `meters`; the far end when it never does.
// Legs are measured flat, scaled by the cosine of the start's latitude.
// {0, 0} for no points.
LatLngRadians WalkAlongPolyline(const std::vector<LatLngRadians>& points, int direction,
                                double meters);

// Clockwise from north, in (-pi, pi].
double Bearing(const LatLngRadians& from, const LatLngRadians& to);
// The bearing over the first 10 m; kNoBearing without points.
double InitialBearing(const std::vector<LatLngRadians>& points);

// The signed angle (left positive) from the last 10 m of `incoming` into the
// first 10 m of `outgoing`, through the leg joining them when they do not
// meet; kNoBearing in degrees when either has no points.
double TurnAngleDegrees(const std::vector<LatLngRadians>& incoming,
                        const std::vector<LatLngRadians>& outgoing);
double TurnAngleBetweenSegments(const AbstractSegment& a, const AbstractSegment& b);

// kNoBearing as degrees: what TurnAngleDegrees gives for a missing polyline.
double NoTurnAngleDegrees();

}  // namespace wendric

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_PATH_GEOMETRY_H_
