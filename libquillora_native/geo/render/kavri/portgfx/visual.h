// A Visual stands for one GL context as the engine sees it: a process-unique
// id, the id of its share group, the EGL context it belongs to and a probe
// shader that shows whether the context is still the one it was made for.
// A process-wide registry maps contexts to visuals, and each thread keeps the
// visual it last found.
#ifndef GEO_RENDER_KAVRI_PORTGFX_VISUAL_H_
#define GEO_RENDER_KAVRI_PORTGFX_VISUAL_H_

#include <cstdint>

#include "geo/render/kavri/base/shareable.h"
#include "geo/render/kavri/base/weakreferent.h"

namespace kavri {
namespace portgfx {

struct SurfaceSpec {
  int32_t width = 1;
  int32_t height = 1;
  int32_t depth_bits = 0;
};

class Visual : public base::WeakReferent {
 public:
  // The visual of the context current on this thread, made and registered
  // when the context has none yet; null without a current context. With
  // `verify`, a visual whose probe shader no longer reads back is replaced.
  static base::ReferentPtr<Visual> CurrentForThread(bool verify);

  // eglGetCurrentContext as a number; 0 when none.
  static uintptr_t CurrentContextId();

  uint64_t id() const { return id_; }
  uint64_t share_group_id() const { return share_group_id_; }
  uintptr_t context_id() const { return context_id_; }
  uint32_t probe_shader() const { return probe_shader_; }

  virtual bool HasContext() const = 0;
  // The address of a GL or EGL function, or null (flags: proc_lookup.h).
  virtual void* GetProcAddress(const char* name, uint32_t flags) = 0;
  virtual void SwapSurfaceBuffers() = 0;
  virtual bool BindOwnContext() = 0;
  virtual void UnbindContext() = 0;
  virtual void RefreshSurfaces() {}
  virtual void ReleaseThreadState() {}
  // A new visual with its own context that shares this visual's objects;
  // null on failure.
  virtual base::ReferentPtr<Visual> CreateVisualSharingContext(const SurfaceSpec& spec) = 0;
  virtual bool OwnsContext() const = 0;
  virtual bool IsContextCurrent() const { return context_id_ == CurrentContextId(); }
  // Makes the probe shader once, in the current context.
  virtual void CreateProbeShader();
  // True without a probe shader, else whether its source still reads back
  // as this visual's address.
  virtual bool ProbeShaderIntact();

 protected:
  Visual() = default;
  ~Visual() override;

  // Stores the ids and registers the visual under a non-zero context id.
  void AssignIds(uint64_t id, uint64_t share_group_id, uintptr_t context_id);

  static uint64_t NextVisualId();
  static uint64_t NextShareGroupId();

 private:
  uint64_t id_ = 0;
  uint64_t share_group_id_ = 0;
  uintptr_t context_id_ = 0;
  uint32_t probe_shader_ = 0;
};

// Registers `visual` under `context_id`, replacing (and logging) any entry.
void RegisterVisualForContext(uintptr_t context_id, const base::ReferentPtr<Visual>& visual);

}  // namespace portgfx
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_PORTGFX_VISUAL_H_
