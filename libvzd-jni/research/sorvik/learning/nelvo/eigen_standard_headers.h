// The standard headers Eigen includes, for the sources that build Eigen for a
// wider instruction set than the binary's: included before the target
// pragma, so that the shared inline functions of the standard library stay
// baseline code (Eigen's own includes of them then find them included).
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_EIGEN_STANDARD_HEADERS_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_EIGEN_STANDARD_HEADERS_H_

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <queue>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <immintrin.h>

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_EIGEN_STANDARD_HEADERS_H_
