// A program copied for another user to run, with its sanitizer's suppressions and reports, so
// that a test running it as that user does not depend on where the checkout lies.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/temp_dir.h"

namespace testing_support {

// A program of the build, and what it reads, copied into `folder` for another user to run: the
// checkout may lie in a home that only its owner enters (root's, or a new user's on Debian 12).
// Under ThreadSanitizer the suppressions go with it, its reports are written in `folder` (in a
// sub-folder that the user owns), and reportsBack() brings them where the run looks for them.
class ProgramCopy {
 public:
  // `folder` must be one the user may enter; `uid` and `gid` are the user's.
  ProgramCopy(const TempDir& folder, const std::string& program, uid_t uid, gid_t gid)
      : folder_(folder), uid_(uid), gid_(gid) {
    namespace fs = std::filesystem;
    std::error_code error;
    program_ = folder.file(fs::path(program).filename().string());
    fs::copy_file(program, program_, error);
    fs::permissions(program_, fs::perms(0755), error);
    if (error) program_.clear();
    const char* options = std::getenv("TSAN_OPTIONS");
    if (options == nullptr) return;
    // Flags are separated as the sanitizers' own parser separates them.
    std::string flag;
    for (const char* c = options;; ++c) {
      if (*c != '\0' && std::strchr(" ,:\t\n", *c) == nullptr) {
        flag += *c;
        continue;
      }
      if (!flag.empty())
        sanitizerOptions_ += (sanitizerOptions_.empty() ? "" : " ") + adapted(flag);
      flag.clear();
      if (*c == '\0') break;
    }
  }
  // The copy, to run; "" when the program could not be copied.
  const std::string& program() const { return program_; }
  // TSAN_OPTIONS for the copy alone ("" when the run sets none): this process keeps its own.
  const std::string& sanitizerOptions() const { return sanitizerOptions_; }

  // After the run: the copy's sanitizer reports, where the run's own go.
  void reportsBack() const {
    if (reportsTo_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_.file("reports"), error)) {
      // "report.PID" becomes "PREFIX.PID".
      const std::string name = entry.path().filename().string();
      fs::copy_file(entry.path(), reportsTo_ + name.substr(std::strlen("report")), error);
    }
  }

 private:
  std::string adapted(const std::string& flag) {
    namespace fs = std::filesystem;
    const auto value = [&](const char* name) {
      const std::string prefix = std::string(name) + "=";
      return flag.compare(0, prefix.size(), prefix) == 0 ? flag.substr(prefix.size()) : "";
    };
    if (const std::string from = value("suppressions"); !from.empty()) {
      std::error_code error;
      fs::copy_file(from, folder_.file("tsan.supp"), error);
      return "suppressions=" + folder_.file("tsan.supp");
    }
    if (const std::string to = value("log_path"); !to.empty() && to != "stdout" && to != "stderr") {
      fs::create_directories(folder_.file("reports"));
      if (chown(folder_.file("reports").c_str(), uid_, gid_) != 0) return flag;
      reportsTo_ = to;
      return "log_path=" + folder_.file("reports/report");
    }
    return flag;
  }

  const TempDir& folder_;
  uid_t uid_;  // who owns the reports' folder
  gid_t gid_;
  std::string program_;
  std::string sanitizerOptions_;
  std::string reportsTo_;  // the log_path prefix of the run, "" when none
};

}  // namespace testing_support
