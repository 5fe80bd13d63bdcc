// GLM points and the engine's rect as Boost.Geometry types: a rect is the box
// from (Left, Bottom) to (Right, Top).
#ifndef ENGINE_GEOMETRY_SPATIAL_BOOST_ADAPTERS_H_
#define ENGINE_GEOMETRY_SPATIAL_BOOST_ADAPTERS_H_

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/register/box.hpp>
#include <boost/geometry/geometries/register/point.hpp>
#include <glm/vec2.hpp>

#include "engine/scene/types/rect.h"

BOOST_GEOMETRY_REGISTER_POINT_2D(glm::vec2, float, boost::geometry::cs::cartesian, x, y)
BOOST_GEOMETRY_REGISTER_BOX(quillora::rect, glm::vec2, smaller, larger)

#endif  // ENGINE_GEOMETRY_SPATIAL_BOOST_ADAPTERS_H_
