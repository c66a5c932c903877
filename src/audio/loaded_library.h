// The libraries the layer loads at run time rather than links (libpulse, libpipewire, libdbus,
// ALSA's): each loaded at its first use and kept for the rest of the process.
#pragma once

namespace audio::detail {

// A library loaded by its file name, as dlopen takes it ("libpulse.so.0"), with its own
// symbols only (RTLD_LOCAL). Once loaded it is never closed: the plugins libpipewire loads stay
// bound to it, and a library that is mapped again for each stream or call costs its load each
// time.
class LoadedLibrary {
 public:
  // The library `fileName`, loaded at the first call that finds it and the same for every call
  // after; an empty one where it cannot be loaded, and a later call tries again (a library
  // installed while the game runs is found). Safe from any thread.
  static LoadedLibrary get(const char* fileName);

  bool loaded() const { return handle_ != nullptr; }
  // Points `function` at the library's symbol `name`; false, with `function` null, where the
  // library lacks it or none was loaded.
  template <typename Function>
  bool find(const char* name, Function& function) const {
    function = reinterpret_cast<Function>(symbol(name));
    return function != nullptr;
  }

 private:
  void* symbol(const char* name) const;
  void* handle_ = nullptr;
};

}  // namespace audio::detail

// The members of a struct of a library's calls: a pointer for each call that `LIST` names (an
// X-macro: LIST(X) is X(name) for each, as the library's header declares it), and load(),
// which finds them all in the library `fileName`: true when it is loaded and has every one.
#define DEDALE_LIBRARY_CALLS(LIST, fileName)                                                      \
  LIST(DEDALE_LIBRARY_POINTER)                                                                    \
  bool load() {                                                                                   \
    const ::audio::detail::LoadedLibrary library = ::audio::detail::LoadedLibrary::get(fileName); \
    bool found = library.loaded();                                                                \
    LIST(DEDALE_LIBRARY_FIND)                                                                     \
    return found;                                                                                 \
  }
#define DEDALE_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define DEDALE_LIBRARY_FIND(name) found = library.find(#name, name) && found;
