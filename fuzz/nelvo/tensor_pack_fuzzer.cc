// Tensor packs from arbitrary bytes: the reader stays inside the mapping, and
// a pack it accepts hands out tensors whose values all lie in the file.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fatal_escape.h"
#include "fuzz_root.h"
#include "research/sorvik/learning/nelvo/tensor_pack.h"

namespace {

const std::string& PackPath() {
  static const std::string path = FuzzRoot("nelvo_pack_fuzz") + "/pack";
  return path;
}

// After a fatal check inside the constructor: closes the descriptors and
// removes the mappings of the pack file that the jump left behind.
void ReleasePackFile(const std::string& path) {
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(fds)) {
      char link[4096];
      const std::string fd_path = std::string("/proc/self/fd/") + e->d_name;
      const ssize_t n = readlink(fd_path.c_str(), link, sizeof link - 1);
      if (n > 0 && std::string(link, static_cast<size_t>(n)) == path) close(atoi(e->d_name));
    }
    closedir(fds);
  }
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.size() < path.size() || line.compare(line.size() - path.size(), path.size(), path) != 0) {
      continue;
    }
    uintptr_t start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2) {
      munmap(reinterpret_cast<void*>(start), end - start);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = PackPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  volatile float sum = 0;
  const bool read = nelvo_fuzz::RunUntilFatal([&] {
    sorvik::nelvo::TensorPack pack(path);
    for (const std::string& name : pack.GetTensorNames()) {
      const sorvik::nelvo::Tensor<float>* t = pack.GetTensor(name);
      if (t->owns_data() || reinterpret_cast<uintptr_t>(t->data()) % 16 != 0) abort();
      for (int32_t i = 0; i < t->count(); ++i) sum = sum + t->data()[i];
    }
    if (pack.ReleasePages() != 0) abort();
  });
  if (!read) ReleasePackFile(path);
  return 0;
}
