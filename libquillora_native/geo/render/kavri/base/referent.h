// The base of reference-counted objects of the portable library that are made
// through the allocator machinery.
#ifndef GEO_RENDER_KAVRI_BASE_REFERENT_H_
#define GEO_RENDER_KAVRI_BASE_REFERENT_H_

#include "geo/render/kavri/base/allocatable.h"
#include "geo/render/kavri/base/shareable.h"

namespace kavri {
namespace base {

class Referent : public Allocatable, public Shareable {
 protected:
  Referent() = default;
  ~Referent() override = default;
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_REFERENT_H_
