// A test fixture that gives each test a fresh folder under /tmp, removed
// afterwards, and captures every log line written while the test runs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"

namespace umbra::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  // prefix names the folder, so a leftover one says which suite made it.
  explicit TempFolderTest(std::string prefix = "umbrakin-test") : prefix_(std::move(prefix)) {}

  void SetUp() override {
    std::string tmpl = "/tmp/" + prefix_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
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
