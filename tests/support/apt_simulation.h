// apt's simulation of an install (`apt-get -s`), which touches none of the machine's packages:
// what it would install and remove, on this machine or on one whose dpkg status is a file of
// the test's own (an empty one: a machine with nothing installed).
//
// For each package it installs, apt's simulation looks at every package it knows: over the whole
// archive, a fresh machine's install of a few hundred packages takes seconds. Each simulation is
// given instead a copy of the machine's lists cut to the packages its request can reach through
// any relation, with the installed and the base packages; apt's answer stays the same, in a
// fraction of the time.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace testing_support {

// One package's entry (stanza) in a list in deb822's form: a Packages list, a dpkg status file,
// a .deb's control fields.
struct ListEntry {
  std::string package;
  std::vector<std::string> related;   // the names in its relation fields and its Provides
  std::vector<std::string> provides;  // the names in its Provides alone
  bool base = false;  // Essential, Protected, Important or of Priority required: apt may take it
                      // unasked
  size_t start = 0, size = 0;  // where its text lies in its list
};

// The package names of one relation field's value ("a (>= 1) | b:any, c [amd64]" gives a, b, c).
inline std::vector<std::string> relationNames(std::string_view value) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at < value.size()) {
    const size_t next = std::min(value.find_first_of(",|", at), value.size());
    const std::string_view choice = value.substr(at, next - at);
    const size_t begin = choice.find_first_not_of(" \t\n");
    if (begin != std::string_view::npos)
      names.emplace_back(choice.substr(begin, choice.find_first_of(" \t\n(:[<", begin) - begin));
    at = next + 1;
  }
  return names;
}

// The entries of a list in deb822's form; a field's value may go on over lines that start with
// a space or a tab.
inline std::vector<ListEntry> readEntries(std::string_view text) {
  const std::string_view relations[] = {"Depends",  "Pre-Depends", "Recommends",
                                        "Suggests", "Enhances",    "Conflicts",
                                        "Breaks",   "Replaces",    "Provides"};
  std::vector<ListEntry> entries;
  ListEntry entry;
  std::string_view field, value;
  const auto endField = [&] {
    if (field == "Package") {
      const std::vector<std::string> name = relationNames(value);
      if (!name.empty()) entry.package = name[0];
    }
    for (const std::string_view relation : relations) {
      if (field != relation) continue;
      for (const std::string& name : relationNames(value)) {
        entry.related.push_back(name);
        if (field == "Provides") entry.provides.push_back(name);
      }
    }
    const bool yes = value.find("yes") != std::string_view::npos;
    if ((field == "Essential" || field == "Protected" || field == "Important") && yes)
      entry.base = true;
    if (field == "Priority" && value.find("required") != std::string_view::npos) entry.base = true;
    field = value = {};
  };
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.empty()) {
      endField();
      if (!entry.package.empty()) {
        entry.size = at - entry.start;
        entries.push_back(std::move(entry));
      }
      entry = ListEntry{};
      entry.start = end + 1;
    } else if (line[0] == ' ' || line[0] == '\t') {
      if (!field.empty()) {
        const size_t start = static_cast<size_t>(value.data() - text.data());
        value = text.substr(start, end - start);
      }
    } else {
      endField();
      const size_t colon = std::min(line.find(':'), line.size());
      field = line.substr(0, colon);
      value = line.substr(std::min(colon + 1, line.size()));
    }
    at = end + 1;
  }
  return entries;
}

// The machine's package lists, read once, from which each simulation takes its own cut copy.
class AptLists {
 public:
  // Adds one list, known to apt by `name` in its lists folder.
  void add(const std::string& name, std::string text) {
    List list{name, std::move(text), {}};
    list.entries = readEntries(list.text);
    for (size_t i = 0; i < list.entries.size(); ++i) {
      const ListEntry& entry = list.entries[i];
      entries_[entry.package].push_back({lists_.size(), i});
      if (entry.base) base_.insert(entry.package);
      for (const std::string& provided : entry.provides) providers_[provided].insert(entry.package);
    }
    lists_.push_back(std::move(list));
  }

  size_t entryCount() const {
    size_t count = 0;
    for (const List& list : lists_) count += list.entries.size();
    return count;
  }

  // Every name that `roots` reach: the roots and the base packages, every name in the entries of
  // a reached name, and its providers. A package that only conflicts with, breaks or depends on a
  // reached one is left out: it is neither installed (the installed ones are roots) nor asked for.
  std::set<std::string> reachable(const std::vector<std::string>& roots) const {
    std::set<std::string> reached;
    std::vector<std::string> next(roots.begin(), roots.end());
    next.insert(next.end(), base_.begin(), base_.end());
    while (!next.empty()) {
      const std::string name = next.back();
      next.pop_back();
      if (!reached.insert(name).second) continue;
      const auto own = entries_.find(name);
      if (own != entries_.end()) {
        for (const Place& place : own->second) {
          const ListEntry& entry = lists_[place.list].entries[place.entry];
          next.insert(next.end(), entry.related.begin(), entry.related.end());
        }
      }
      const auto naming = providers_.find(name);
      if (naming != providers_.end())
        next.insert(next.end(), naming->second.begin(), naming->second.end());
    }
    return reached;
  }

  // Writes into `folder` (made, with its partial/) each list with only the entries of `names`,
  // under its name without its compression, and a copy of each release file.
  bool writeCut(const std::set<std::string>& names, const std::string& folder) const {
    std::error_code error;
    std::filesystem::create_directories(folder + "/partial", error);
    if (error) return false;
    for (const List& list : lists_) {
      std::ofstream out(folder + "/" + list.name, std::ios::binary);
      for (const ListEntry& entry : list.entries) {
        if (names.count(entry.package) != 0)
          out << list.text.substr(entry.start, entry.size) << "\n";
      }
      if (!out) return false;
    }
    for (const std::string& release : releases_) {
      std::filesystem::copy_file(
          release, folder + "/" + std::filesystem::path(release).filename().string(), error);
      if (error) return false;
    }
    return true;
  }

  // Reads the lists apt uses here, each decompressed by apt's own helper, and notes its release
  // files. False, with `why`, when apt cannot simulate here.
  bool load(std::string& why) {
    std::string output;
    if (runShellCommand("command -v apt-get", output) != 0) {
      why = "apt-get is not there to simulate an install";
      return false;
    }
    if (runShellCommand("apt-config shell D Dir::State::lists/d | sed \"s/^D='//; s/'$//\"",
                        output) != 0) {
      why = "apt-config does not say where apt's lists are: " + output;
      return false;
    }
    const std::string folder = output.substr(0, output.find('\n'));
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
      if (!file.is_regular_file()) continue;
      const std::string name = file.path().filename().string();
      const std::string plain = withoutCompression(name);
      if (endsWith(plain, "_Packages")) {
        const CommandOutput list =
            runShellCommand("/usr/lib/apt/apt-helper cat-file '" + file.path().string() + "'");
        if (list.status != 0) {
          why = "apt-helper cannot read " + file.path().string() + ": " + list.err;
          return false;
        }
        add(plain, list.out);
      } else if (name.find("Release") != std::string::npos) {
        releases_.push_back(file.path().string());
      }
    }
    if (entryCount() == 0) {
      why = "apt has no package lists to simulate an install with (apt-get update makes them)";
      return false;
    }
    return true;
  }

 private:
  struct List {
    std::string name, text;
    std::vector<ListEntry> entries;
  };
  struct Place {
    size_t list, entry;
  };

  static bool endsWith(std::string_view name, std::string_view end) {
    return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
  }
  static std::string withoutCompression(const std::string& name) {
    for (const std::string_view extension : {".lz4", ".gz", ".xz", ".zst", ".bz2", ".lzma"}) {
      if (endsWith(name, extension)) return name.substr(0, name.size() - extension.size());
    }
    return name;
  }

  std::vector<List> lists_;
  std::map<std::string, std::vector<Place>> entries_;       // each package's entries, in every list
  std::map<std::string, std::set<std::string>> providers_;  // the packages that provide a name
  std::set<std::string> base_;
  std::vector<std::string> releases_;  // paths of the lists folder's release files
};

struct SimulatedInstall {
  int status = -1;                           // apt-get's exit status
  std::set<std::string> installed, removed;  // the packages of its Inst and Remv lines
  std::string output;
};

// The names an install request starts from: each package named (a .deb file by its control
// fields), and each package of the dpkg status with what it names.
inline std::vector<std::string> requestRoots(const std::vector<std::string>& packages,
                                             const std::string& dpkgStatus) {
  std::vector<std::string> roots;
  const auto addEntries = [&roots](const std::string& text) {
    for (const ListEntry& entry : readEntries(text)) {
      roots.push_back(entry.package);
      roots.insert(roots.end(), entry.related.begin(), entry.related.end());
    }
  };
  for (const std::string& p : packages) {
    if (p.find('/') != std::string::npos) {
      addEntries(runShellCommand("dpkg-deb -f '" + p + "'").out + "\n");
    } else {
      roots.push_back(p.substr(0, p.find_first_of("=/:")));
    }
  }
  std::string status = dpkgStatus;
  if (status.empty()) {
    runShellCommand("apt-config shell S Dir::State::status/f | sed \"s/^S='//; s/'$//\"", status);
    status = status.substr(0, status.find('\n'));
  }
  addEntries(readWholeFile(status) + "\n");
  return roots;
}

// `apt-get -s install` of `packages` (names, or paths of .deb files), with recommends when
// `recommends`; `dpkgStatus`, when given, stands for the machine's installed packages. apt reads
// the lists cut for this request, and no binary cache, so that nothing of the machine's is
// written.
inline SimulatedInstall simulateInstall(const AptLists& lists,
                                        const std::vector<std::string>& packages, bool recommends,
                                        const std::string& dpkgStatus = "") {
  SimulatedInstall s;
  TempDir world;
  const std::string cut = world.file("lists");
  if (!lists.writeCut(lists.reachable(requestRoots(packages, dpkgStatus)), cut)) {
    s.output = "the cut lists could not be written into " + cut;
    return s;
  }
  std::string command = "apt-get -s -o Dir::State::lists='" + cut +
                        "/' -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= ";
  if (!recommends) command += "--no-install-recommends ";
  if (!dpkgStatus.empty()) command += "-o Dir::State::status='" + dpkgStatus + "' ";
  command += "install";
  for (const std::string& p : packages) command += " '" + p + "'";
  s.status = runShellCommand(command, s.output);
  std::istringstream lines(s.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string action, package;
    if (!(words >> action >> package)) continue;
    if (action == "Inst") s.installed.insert(package);
    if (action == "Remv") s.removed.insert(package);
  }
  return s;
}

struct InstallRequest {
  std::vector<std::string> packages;
  bool recommends = false;
  std::string dpkgStatus;  // "" for this machine's
};

// The simulations of all `requests` at once, each in a thread of its own, in their order.
inline std::vector<SimulatedInstall> simulateAtOnce(const AptLists& lists,
                                                    const std::vector<InstallRequest>& requests) {
  std::vector<SimulatedInstall> results(requests.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < requests.size(); ++i) {
    threads.emplace_back([&lists, &requests, &results, i] {
      results[i] = simulateInstall(lists, requests[i].packages, requests[i].recommends,
                                   requests[i].dpkgStatus);
    });
  }
  for (std::thread& thread : threads) thread.join();
  return results;
}

}  // namespace testing_support
