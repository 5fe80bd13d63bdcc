/*
 * Resolves GL and EGL functions by trying a name with a fixed series of suffixes, and chooses
 * which GLES library to open. A lookup first settles between pure and non-pure loading, opens the
 * library once if needed, refuses the disabled names, and then returns the first address found.
 * The choice of library reads a tag from a configuration file and falls back to two fixed names.
 * The file's path is process-wide and guarded by a mutex.
 */
#include "geo/render/kavri/portgfx/proc_lookup.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "geo/render/kavri/base/logging.h"

namespace kavri {
namespace portgfx {
namespace {

constexpr char kSite[] = "geo/render/kavri/portgfx/visual_egl";

const char* const kDebugMarkerNames[] = {"glInsertEventMarker", "glPushGroupMarker",
                                         "glPopGroupMarker"};
const char* const kDisabledNames[] = {"glBindVertexArray", "glDeleteVertexArrays",
                                      "glGenVertexArrays", "glIsVertexArray"};
// Order is priority: the empty suffix comes first, so the plain name wins over any variant.
const char* const kSuffixes[] = {"", "OES", "APPLE", "ARB", "EXT", "KHR", "NV"};

// Compares whole names. The callers pass `size` as a literal, which must change together with the
// table.
bool IsOneOf(const char* name, const char* const* table, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (std::strcmp(name, table[i]) == 0) return true;
  }
  return false;
}

bool BeginsWith(const char* name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return n != 0 && std::strncmp(name, prefix, n) == 0;
}

// Without slashes or dots a tag such as "a/b" is refused, so the tag cannot add a directory to the
// library name.
bool IsSafeTag(const std::string& tag) {
  if (tag.empty()) return false;
  for (char c : tag) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_';
    if (!ok) return false;
  }
  return true;
}

// Allocated once and never destroyed, like the path below, so both remain usable during static
// destruction.
std::mutex& ConfigPathMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}
std::string& ConfigPath() {
  static std::string* path = new std::string("/system/lib/egl/egl.cfg");
  return *path;
}

}  // namespace

void* LookUpProcAddress(const char* name, uint32_t flags, const ProcLookupSystem& system,
                        ProcLookupState* state) {
  if (name == nullptr) return nullptr;
  bool pure = (flags & kProcAddressPure) != 0;
  if (IsOneOf(name, kDebugMarkerNames, 3)) {
    base::LogMessage(kSite, __LINE__, port::kInfo).stream()
        << "Forcing non-pure loading for EXT_debug_label functions.";
    pure = false;
  }
  if (!pure) {
    // Once per process, even when several threads make their first non-pure
    // lookup together.
    std::call_once(state->opened, [&] {
      base::LogMessage(kSite, __LINE__, port::kWarning).stream()
          << "Non-pure loading is deprecated on Orvane.  To enable pure "
          << "loading, pass kProcAddressPure to GetProcAddress.";
      state->library = system.open_gles_library();
    });
  }
  // Tested after the opening above, so a non-pure lookup of a disabled name still opens the
  // library. Suffixed names such as "glBindVertexArrayOES" are not in the table and pass.
  if (IsOneOf(name, kDisabledNames, 4)) {
    base::LogMessage(kSite, __LINE__, port::kInfo).stream()
        << "disabling \"" << name << "\" for this EGL implementation";
    return nullptr;
  }
  const bool is_egl = BeginsWith(name, "egl");
  for (const char* suffix : kSuffixes) {
    const std::string candidate = std::string(name) + suffix;
    void* address = nullptr;
    if (pure) {
      address = system.egl_get_proc_address(candidate.c_str());
    } else {
      address = system.library_symbol(state->library, candidate.c_str());
      // For a gl name the library acts as a filter: a candidate it lacks is not asked of EGL.
      // Names starting with "egl" go on, since the library need not export them.
      if (address == nullptr && !is_egl) continue;
      if ((flags & kProcAddressLibrarySymbol) == 0) {
        // Replaces the library's address even when EGL answers null; the loop then moves on to the
        // next suffix.
        address = system.egl_get_proc_address(candidate.c_str());
      }
    }
    if (address != nullptr) return address;
  }
  return nullptr;
}

std::string TaggedGlesLibraryName(std::istream& config) {
  char buffer[256];
  while (true) {
    config.getline(buffer, sizeof buffer);
    // An empty line still counts its newline, so a count of 0 with a failed stream means the end
    // of the input.
    if (config.gcount() == 0 && !config) break;  // nothing more to read
    // A full buffer without a newline sets failbit; unless it is cleared, the next getline would
    // read nothing. The rest of the line is then parsed as a line of its own.
    if (config.fail() && !config.eof()) config.clear();  // a piece of a longer line
    std::istringstream line(buffer);
    int first = 0;
    int second = 0;
    std::string tag;
    line >> first >> second >> tag;
    // Both integers and the tag must parse: "x y gpu" fails at the first integer and "0 1" at the
    // missing tag.
    if (!line.fail() && !line.bad() && !tag.empty() && tag != "orvane" && IsSafeTag(tag)) {
      return "libGLESv2_" + tag + ".so";
    }
    if (config.eof()) break;
  }
  return "";
}

void* OpenGlesLibrary(const std::string& config_path, void* (*open)(const char* name)) {
  void* library = nullptr;
  std::ifstream config(config_path);
  if (config.is_open()) {
    const std::string name = TaggedGlesLibraryName(config);
    if (!name.empty()) library = open(name.c_str());
  }
  // Reached when the file cannot be opened, no line qualifies, or the named library fails to open.
  if (library == nullptr) library = open("libGLESv2_orvane.so");
  if (library == nullptr) library = open("libGLESv2.so");
  return library;
}

void SetEglConfigPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(ConfigPathMutex());
  ConfigPath() = path;
}

std::string GetEglConfigPath() {
  std::lock_guard<std::mutex> lock(ConfigPathMutex());
  return ConfigPath();
}

}  // namespace portgfx
}  // namespace kavri
