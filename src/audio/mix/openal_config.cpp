#include "audio/mix/openal_config.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "audio/audio.h"
#include "audio/loaded_library.h"
#include "audio/server/pipewire_sink.h"
#include "i18n/translation.h"
#include "text/printable.h"

namespace audio {

namespace {

// Our own low-latency configuration: 3 periods of 256 frames, about 16 ms at 48 kHz, and a
// real-time priority for the mixing thread where the system grants one (OpenAL Soft asks for
// none unless told; a refusal leaves the thread as it was). The period alone held with the
// processor twice oversubscribed; the priority is for machines busier than ours.
// OpenAL Soft opens its PulseAudio stream pinned to its first sink unless told otherwise, so
// the desktop's sound settings could not send the game to headphones picked mid-level.
constexpr const char* LowLatencyConfig =
    "[general]\nperiod_size = 256\nperiods = 3\nrt-prio = 1\n"
    "[pulse]\nallow-moves = true\n";

// ALSA's error handler: where it would print the file, line and function of a complaint.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

// A configuration file is a few lines; a larger one is no configuration (a link to
// /dev/zero or a log), and OpenAL Soft would read it whole.
constexpr off_t MaxConfigBytes = 1 << 20;

std::string readWholeFile(const std::string& path) {
  if (!detail::configFileProblem(path).empty()) return "";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != '\0' ? std::string(value) : fallback;
}

// The configuration files OpenAL Soft reads, in its own order.
std::vector<std::string> userConfigFiles() {
  std::vector<std::string> files{"/etc/openal/alsoft.conf"};
  std::stringstream dirs(envOr("XDG_CONFIG_DIRS", "/etc/xdg"));
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty()) files.push_back(dir + "/alsoft.conf");
  }
  const std::string home = envOr("HOME", "");
  if (!home.empty()) files.push_back(home + "/.alsoftrc");
  const std::string configHome = envOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
  if (!configHome.empty()) files.push_back(configHome + "/alsoft.conf");
  return files;
}

}  // namespace

namespace {

// The value of `key` in the [general] section of an OpenAL Soft configuration text, the last
// one when it is set twice; empty when unset.
std::string generalValue(const std::string& configText, const std::string& wanted) {
  std::istringstream lines(configText);
  std::string line, found;
  bool general = true;  // keys before any section belong to [general]
  while (std::getline(lines, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    if (line[0] == '[') {
      const auto close = line.find(']');
      const std::string section = line.substr(1, close == std::string::npos ? close : close - 1);
      general = section == "general";
      continue;
    }
    if (!general) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    key.erase(key.find_last_not_of(" \t") + 1);
    std::string value = line.substr(equals + 1);
    value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
    value.erase(value.find_last_not_of(" \t\r") + 1);
    if (key == wanted && !value.empty()) found = value;
  }
  return found;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

bool configSetsPeriod(const std::string& configText) {
  return !generalValue(configText, "period_size").empty() ||
         !generalValue(configText, "periods").empty();
}

bool driversLeadToServer(const std::string& drivers) {
  std::stringstream list(drivers);
  std::string name;
  while (std::getline(list, name, ',')) {
    name = trimmed(name);
    if (name.empty()) continue;
    // "-name" leaves a driver out of OpenAL Soft's own order, which starts with PulseAudio.
    if (name[0] == '-') {
      if (trimmed(name.substr(1)) == "pulse") return false;
      continue;
    }
    return name == "pulse";
  }
  return true;
}

namespace detail {

std::string configFileProblem(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? i18n::tr("introuvable")
                           : i18n::format(i18n::tr("illisible (%s)"), std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return i18n::tr("n'est pas un fichier ordinaire");
  // Opened without blocking, in case a FIFO took the file's place since.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return i18n::format(i18n::tr("illisible (%s)"), std::strerror(errno));
  const bool ordinary = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!ordinary) return i18n::tr("n'est pas un fichier ordinaire");
  if (info.st_size > MaxConfigBytes) {
    return i18n::format(i18n::tr("est trop grand (%lld octets, %lld au plus)"),
                        static_cast<long long>(info.st_size),
                        static_cast<long long>(MaxConfigBytes));
  }
  return "";
}

LowLatencyOverride::LowLatencyOverride() {
  const char* chosen = getenv("ALSOFT_CONF");
  if (chosen != nullptr && chosen[0] == '\0') return;
  if (chosen != nullptr) {
    const std::string problem = configFileProblem(chosen);
    if (problem.empty()) return;
    // OpenAL Soft would wait forever on a FIFO and read a device without end.
    // TRANSLATORS: the file, then why it is not taken.
    std::fprintf(stderr,
                 i18n::tr("ALSOFT_CONF ignoré : %s %s ; le jeu prend sa propre configuration du "
                          "son.\n"),
                 text::quoted(chosen).c_str(), problem.c_str());
    unsetenv("ALSOFT_CONF");
  }
  for (const std::string& file : userConfigFiles()) {
    if (configSetsPeriod(readWholeFile(file))) return;
  }
  const std::string dir = envOr("TMPDIR", "/tmp");
  std::string pattern = dir + "/dedale-alsoft-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return;
  const std::string text = LowLatencyConfig;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written) {
    unlink(pattern.c_str());
    return;
  }
  path_ = pattern;
  setenv("ALSOFT_CONF", path_.c_str(), 1);
}

LowLatencyOverride::~LowLatencyOverride() {
  if (path_.empty()) return;
  unsetenv("ALSOFT_CONF");
  unlink(path_.c_str());
}

PulseDriverLeftOut::PulseDriverLeftOut() {
  const char* user = getenv("ALSOFT_DRIVERS");
  userSet_ = user != nullptr;
  if (userSet_) userValue_ = user;
  // The final comma keeps every other driver, in OpenAL Soft's own order.
  setenv("ALSOFT_DRIVERS", "-pulse,", 1);
}

PulseDriverLeftOut::~PulseDriverLeftOut() {
  if (userSet_) {
    setenv("ALSOFT_DRIVERS", userValue_.c_str(), 1);
  } else {
    unsetenv("ALSOFT_DRIVERS");
  }
}

namespace {

// The drivers the user's alsoft.conf files name: the last file that names them wins, as in
// OpenAL Soft.
std::string driversOfUserFiles() {
  std::string named;
  for (const std::string& file : userConfigFiles()) {
    const std::string value = generalValue(readWholeFile(file), "drivers");
    if (!value.empty()) named = value;
  }
  return named;
}

}  // namespace

ServerDriversLeftOut::ServerDriversLeftOut() {
  if (getenv("ALSOFT_DRIVERS") != nullptr || !driversOfUserFiles().empty()) return;
  // The final comma keeps every other driver, in OpenAL Soft's own order.
  setenv("ALSOFT_DRIVERS", "-pulse,-pipewire,", 1);
  set_ = true;
}

ServerDriversLeftOut::~ServerDriversLeftOut() {
  if (set_) unsetenv("ALSOFT_DRIVERS");
}

bool serverRouteChosen() {
  const char* config = getenv("ALSOFT_CONF");
  if (config != nullptr && config[0] != '\0') return false;
  const char* drivers = getenv("ALSOFT_DRIVERS");
  if (drivers != nullptr) return driversLeadToServer(drivers);
  return driversLeadToServer(driversOfUserFiles());
}

void quietOpenAlLog() {
  if (getenv("ALSOFT_LOGLEVEL") != nullptr) return;
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  quietPipeWireWhereAbsent();
}

void quietAlsa() {
  // Reached at run time, as OpenAL Soft itself reaches ALSA: the layer does not link it.
  int (*setHandler)(AlsaErrorHandler) = nullptr;
  if (LoadedLibrary::get("libasound.so.2").find("snd_lib_error_set_handler", setHandler)) {
    setHandler(dropAlsaError);
  }
}

}  // namespace detail

}  // namespace audio
