// The adaptive-precision in-circle predicate in single precision: a float
// filter that answers all but near-cocircular cases, then exact expansion
// arithmetic in stages of growing cost.
#ifndef ENGINE_GEOMETRY_TESS_PREDICATES_H_
#define ENGINE_GEOMETRY_TESS_PREDICATES_H_

#include <glm/vec2.hpp>

namespace quillora {

struct PredicateConstants {
  float epsilon;   // 2^-24: half an ulp of 1
  float splitter;  // 2^12 + 1: splits a float into two 12-bit halves
  float resulterrbound;
  float ccwerrboundA, ccwerrboundB, ccwerrboundC;
  float o3derrboundA, o3derrboundB, o3derrboundC;
  float iccerrboundA, iccerrboundB, iccerrboundC;
  float isperrboundA, isperrboundB, isperrboundC;
};

// Computed on first use, once per process.
const PredicateConstants& ExactInit();

// Positive when d lies inside the circle through a, b, c (counter-clockwise),
// negative outside, 0 when cocircular; the sign is exact.
float InCircle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d);

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_TESS_PREDICATES_H_
