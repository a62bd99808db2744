// Fresh folders in the system's temporary folder for tests, removed
// afterwards: a fixture that also captures every log line written while the
// test runs, and a plain scoped folder for tests without the fixture.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

namespace umbra::testing {

// A new, empty folder named "<prefix>-XXXXXX"; empty when none could be made.
inline files::Path make_temp_folder(const std::string& prefix) {
  std::error_code ec;
  files::Path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? files::Path(pattern) : files::Path();
}

// A fresh folder for as long as the object lives.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const std::string& prefix = "umbrakin-test") : path_(make_temp_folder(prefix)) {}
  ~ScopedTempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
  const files::Path& path() const { return path_; }

 private:
  files::Path path_;
};

class TempFolderTest : public ::testing::Test {
 protected:
  // prefix names the folder, so a leftover one says which suite made it.
  explicit TempFolderTest(std::string prefix = "umbrakin-test") : prefix_(std::move(prefix)) {}

  void SetUp() override {
    root = make_temp_folder(prefix_);
    ASSERT_FALSE(root.empty());
    set_log_sink([this](bool, const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    set_log_sink({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  files::Path root;
  std::vector<std::string> log;

 private:
  std::string prefix_;
};

}  // namespace umbra::testing
