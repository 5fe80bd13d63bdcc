/*
 * Keeps one shared pointer per interface type and ends the process on a duplicate registration or
 * a failed lookup. Lookups go through Find, which returns null for an unknown type and leaves the
 * report to its caller.
 */
#include "engine/service/service.h"

#include <cstdlib>
#include <string>

#include "engine/util/dbg/errors.h"
#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {
namespace service_internal {

void FatalServiceReport(const std::string& message, const char* function, const char* file,
                        int line) {
  FatalErrorReport(message, function, file, line);
}

void LookupFailed(std::type_index type, const char* function, const char* file, int line) {
  FatalServiceReport(StringPrintf("service lookup of %s failed", type.name()), function, file,
                     line);
}

}  // namespace service_internal

void Services::Add(std::type_index type, std::shared_ptr<void> service) {
  // Checked first because emplace would silently keep the old entry and drop the new service.
  if (services_.count(type) != 0) {
    service_internal::FatalServiceReport(
        StringPrintf("service %s is already registered!", type.name()), __PRETTY_FUNCTION__,
        __FILE__, __LINE__);
  }
  services_.emplace(type, std::move(service));
}

std::shared_ptr<void> Services::GetShared(std::type_index type) const {
  const std::shared_ptr<void>* found = Find(type);
  // LookupFailed does not return, so the dereference below is reached only with an entry.
  if (found == nullptr) {
    service_internal::LookupFailed(type, __PRETTY_FUNCTION__, __FILE__, __LINE__);
  }
  return *found;
}

const std::shared_ptr<void>* Services::Find(std::type_index type) const {
  auto it = services_.find(type);
  return it == services_.end() ? nullptr : &it->second;
}

}  // namespace quillora
