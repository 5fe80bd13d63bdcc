/*
 * Finds or makes the Visual for the GL context current on the calling thread. CurrentForThread
 * looks the context handle up in a process-wide registry of weak references, makes a wrapping
 * visual when nothing live is found, and keeps the result in a strong per-thread slot. AssignIds
 * enters a visual in the registry and the destructor takes its entry out, both under one mutex.
 * Because a context handle can be reused, a probe shader holding the visual's own address as its
 * source shows whether the context still has what the visual put there.
 */
#include "geo/render/kavri/portgfx/visual.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "geo/render/kavri/base/allocatable.h"
#include "geo/render/kavri/base/logging.h"
#include "geo/render/kavri/base/staticdeleter.h"
#include "geo/render/kavri/base/threadlocalobject.h"
#include "geo/render/kavri/portgfx/proc_lookup.h"
#include "geo/render/kavri/portgfx/visual_egl.h"

namespace kavri {
namespace portgfx {
namespace {

constexpr char kSite[] = "geo/render/kavri/portgfx/visual";
// A 64-bit address printed as 0x and 16 digits takes 18 characters; with the newline and the
// terminator that is 20 bytes, so it fits.
constexpr size_t kProbeTextSize = 21;

// Members are destroyed slots first, then the registry, then the mutex.
struct StaticVisualData : public base::Allocatable {
  StaticVisualData() { registry.max_load_factor(1.0f); }
  std::mutex mutex;
  // Weak, so an entry does not keep a visual alive and a lookup must allow for Acquire giving
  // null.
  std::unordered_map<uintptr_t, base::WeakReferentRef<Visual>> registry;
  // Strong: a thread's visual lives at least until a later CurrentForThread call on that thread
  // stores something else.
  base::ThreadLocalObject<base::ReferentPtr<Visual>> current;
};

std::atomic<StaticVisualData*> g_static_visual_data{nullptr};
// Ids start at 1, so the 0 that the members begin with means not assigned.
std::atomic<uint64_t> g_next_visual_id{1};
std::atomic<uint64_t> g_next_share_group_id{1};

StaticVisualData* GetStaticVisualData() {
  return base::GetProcessLifetimeObject(&g_static_visual_data, "StaticVisualData*",
                                        [] { return new StaticVisualData; });
}

void FormatProbeText(const Visual* visual, char (&text)[kProbeTextSize]) {
  std::snprintf(text, sizeof text, "%p\n", static_cast<const void*>(visual));
}

}  // namespace

uintptr_t Visual::CurrentContextId() { return reinterpret_cast<uintptr_t>(eglGetCurrentContext()); }

uint64_t Visual::NextVisualId() { return g_next_visual_id.fetch_add(1); }
uint64_t Visual::NextShareGroupId() { return g_next_share_group_id.fetch_add(1); }

base::ReferentPtr<Visual> Visual::CurrentForThread(bool verify) {
  StaticVisualData* data = GetStaticVisualData();
  if (data == nullptr) return base::ReferentPtr<Visual>();
  base::ReferentPtr<Visual>* slot = data->current.Get();
  if (slot == nullptr) return base::ReferentPtr<Visual>();

  base::ReferentPtr<Visual> candidate;
  if (*slot && (*slot)->IsContextCurrent()) {
    if (verify && !(*slot)->ProbeShaderIntact()) {
      (*slot)->context_id_ = 0;
    } else {
      candidate = *slot;
    }
  }
  const uintptr_t context_id = CurrentContextId();
  if (context_id != 0) {
    {
      // The lock must end with this block. Making a visual registers it, and replacing the slot's
      // old visual may run its destructor; both take this mutex, which is not recursive.
      std::lock_guard<std::mutex> lock(data->mutex);
      auto it = data->registry.find(context_id);
      candidate = it == data->registry.end() ? base::ReferentPtr<Visual>() : it->second.Acquire();
    }
    // A slot visual rejected above is still alive through the slot and still registered, so the
    // lookup can return it again; this second check keeps it from being reused.
    if (candidate && verify && !candidate->ProbeShaderIntact()) {
      candidate->context_id_ = 0;
      candidate.Reset();
    }
    if (!candidate) candidate = VisualEgl::CreateForCurrentContext();
  }
  *slot = candidate;
  // An owning visual is set up before its context is current, so its probe is made here, the first
  // time it is found bound.
  if (*slot) (*slot)->CreateProbeShader();
  return *slot;
}

void Visual::AssignIds(uint64_t id, uint64_t share_group_id, uintptr_t context_id) {
  id_ = id;
  share_group_id_ = share_group_id;
  context_id_ = context_id;
  if (context_id != 0) {
    // The caller must already hold a reference. This one is temporary, and if it were the only
    // one, its release would destroy the visual.
    base::ReferentPtr<Visual> self(this);
    RegisterVisualForContext(context_id, self);
  }
}

Visual::~Visual() {
  // Zero means never registered, or rejected by a verify, after which the entry may already be the
  // replacement's.
  if (context_id_ == 0) return;
  // Read without making: at exit the registry may already be gone.
  StaticVisualData* data = g_static_visual_data.load(std::memory_order_acquire);
  if (data == nullptr) return;
  std::lock_guard<std::mutex> lock(data->mutex);
  auto it = data->registry.find(context_id_);
  // An entry that still yields a live visual belongs to a successor made
  // while this one was dying; it stays.
  if (it != data->registry.end() && !it->second.Acquire()) data->registry.erase(it);
}

void RegisterVisualForContext(uintptr_t context_id, const base::ReferentPtr<Visual>& visual) {
  StaticVisualData* data = GetStaticVisualData();
  if (data == nullptr) return;
  std::lock_guard<std::mutex> lock(data->mutex);
  auto it = data->registry.find(context_id);
  if (it != data->registry.end()) {
    // emplace leaves an existing key untouched, so the old entry has to go first.
    data->registry.erase(it);
    base::LogMessage(kSite, __LINE__, port::kInfo).stream()
        << "Overwriting Visual for GL context ID " << context_id;
  }
  data->registry.emplace(context_id, base::WeakReferentRef<Visual>(visual));
}

void Visual::CreateProbeShader() {
  using CreateShaderFn = GLuint (*)(GLenum);
  using ShaderSourceFn = void (*)(GLuint, GLsizei, const GLchar* const*, const GLint*);
  // Resolved once, through the first visual that gets here, and then used for every visual in the
  // process.
  static const CreateShaderFn create_shader = reinterpret_cast<CreateShaderFn>(
      GetProcAddress("glCreateShader", kProcAddressLibrarySymbol | kProcAddressPure));
  static const ShaderSourceFn shader_source = reinterpret_cast<ShaderSourceFn>(
      GetProcAddress("glShaderSource", kProcAddressLibrarySymbol | kProcAddressPure));
  if (probe_shader_ != 0) return;
  // The probe id stays 0 here, which ProbeShaderIntact reads as intact, so verification then
  // rejects nothing.
  if (create_shader == nullptr || shader_source == nullptr) {
    std::unique_ptr<base::LogMessage> once;
    base::NewLogOnceMessage(&once, kSite, __LINE__, port::kWarning);
    base::LogOnceStream(once) << "GL functions not found, dummy shaders disabled";
    base::EndLogOnceMessage(&once);
    return;
  }
  char text[kProbeTextSize];
  FormatProbeText(this, text);
  probe_shader_ = create_shader(GL_FRAGMENT_SHADER);
  const GLchar* sources[] = {text};
  // A negative length tells GL to read the string up to its terminator.
  const GLint lengths[] = {-1};
  shader_source(probe_shader_, 1, sources, lengths);
}

bool Visual::ProbeShaderIntact() {
  using IsShaderFn = GLboolean (*)(GLuint);
  using GetShaderSourceFn = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);
  static const IsShaderFn is_shader = reinterpret_cast<IsShaderFn>(
      GetProcAddress("glIsShader", kProcAddressLibrarySymbol | kProcAddressPure));
  static const GetShaderSourceFn get_shader_source = reinterpret_cast<GetShaderSourceFn>(
      GetProcAddress("glGetShaderSource", kProcAddressLibrarySymbol | kProcAddressPure));
  if (probe_shader_ == 0) return true;
  // Without the functions the probe cannot be read; it counts as intact.
  if (is_shader == nullptr || get_shader_source == nullptr) return true;
  // A context that merely reuses the handle may not know this shader name at all.
  if (!is_shader(probe_shader_)) return false;
  char expected[kProbeTextSize];
  FormatProbeText(this, expected);
  char actual[kProbeTextSize] = {};
  GLsizei length = 0;
  get_shader_source(probe_shader_, static_cast<GLsizei>(kProbeTextSize), &length, actual);
  actual[kProbeTextSize - 1] = '\0';
  // The name may also exist with other text: a visual at 0x7f10 expects "0x7f10" and a newline,
  // and any other source fails.
  return std::strncmp(expected, actual, kProbeTextSize) == 0;
}

}  // namespace portgfx
}  // namespace kavri
