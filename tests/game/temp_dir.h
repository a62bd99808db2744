// A fresh folder per test, removed afterwards, and a capture of log lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log.h"

namespace umbra::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "umbrakin-test-XXXXXX").string();
    // mkdtemp fills in the X characters in pattern's own buffer and makes the folder, so pattern
    // holds the real path afterwards; on failure root_ stays empty.
    root_ = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    data_ = root_ / "umbrakin";
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, and the
    // empty check skips the case where no folder was made.
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  // The per-user data directory (not created); its parent is the root.
  const std::filesystem::path& data() const { return data_; }
  const std::filesystem::path& root() const { return root_; }
  std::string data_str() const { return data_.string(); }

  void write(const std::filesystem::path& path, const std::string& bytes) const {
    // An ofstream makes no folders, so missing parents are created first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path data_;
};

class LogCapture {
 public:
  LogCapture() {
    set_log_sink([this](bool, const std::string& line) { lines.push_back(line); });
  }
  // The sink holds this object's address, so it must be replaced before lines is destroyed.
  ~LogCapture() { set_log_sink({}); }
  bool any_contains(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace umbra::testing
