#include "audio/loaded_library.h"

#include <dlfcn.h>

#include <map>
#include <string>

#include "audio/annotated_mutex.h"

namespace audio::detail {

namespace {

// The libraries loaded so far, by file name. Made at the first load and never freed, like the
// libraries it names, so that it outlives every thread that may still load one.
struct Loaded {
  Mutex lock;
  std::map<std::string, void*> handles GUARDED_BY(lock);
};

Loaded& everyLoaded() {
  static Loaded* const all = new Loaded;
  return *all;
}

}  // namespace

LoadedLibrary LoadedLibrary::get(const char* fileName) {
  Loaded& all = everyLoaded();
  MutexLock hold(all.lock);
  LoadedLibrary library;
  const auto found = all.handles.find(fileName);
  if (found != all.handles.end()) {
    library.handle_ = found->second;
    return library;
  }
  library.handle_ = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (library.handle_ != nullptr) all.handles.emplace(fileName, library.handle_);
  return library;
}

void* LoadedLibrary::symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace audio::detail
