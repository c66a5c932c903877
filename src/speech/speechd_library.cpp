/*
 * Looks up the client library's functions in a local table and copies it out only when complete,
 * so a failed load leaves the caller's table untouched.
 */
#include "speech/speechd_library.h"

#include <dlfcn.h>

namespace speech {

namespace {

template <typename Function>
bool find(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

}  // namespace

bool loadSpeechd(const char* libraryName, SpeechdFunctions& functions) {
  // RTLD_NOW makes an unresolved function symbol fail here, not at a later call from the worker.
  void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) return false;
  SpeechdFunctions found;
  const bool complete =
      find(handle, "spd_open2", found.open2) && find(handle, "spd_say", found.say) &&
      find(handle, "spd_set_language", found.setLanguage) && find(handle, "spd_close", found.close);
  // RTLD_NODELETE keeps the code mapped; dlclose only drops this handle's count.
  dlclose(handle);
  if (!complete) return false;
  functions = found;
  return true;
}

}  // namespace speech
