#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/temp_folder.h"

using namespace umbra;
namespace fs = std::filesystem;
using files::Path;

namespace {

// The shared temp folder, plus restoring the environment and the write fault.
class FilesTest : public umbra::testing::TempFolderTest {
 protected:
  FilesTest() : TempFolderTest("umbrakin-files") {}
  void TearDown() override {
    files::set_write_fault(files::WriteFault::None);
    files::set_opener_program("");
    for (auto& [name, value] : saved_env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // A test may have locked the folder; unlock it so it can be removed.
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    TempFolderTest::TearDown();
  }
  // Sets an environment variable for this test only.
  void set_env(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_env.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset_env(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_env.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    unsetenv(name.c_str());
  }
  std::vector<std::string> names_in(const Path& folder) {
    std::vector<std::string> out;
    for (auto& p : files::list_files(folder, {.extensions = {}, .include_hidden = true})) out.push_back(p.filename().string());
    return out;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
};

TEST_F(FilesTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
  Path target = root / "profile.json";
  ASSERT_TRUE(files::atomic_write(target, std::string_view("first")));
  ASSERT_TRUE(files::atomic_write(target, std::string_view("second, longer")));
  EXPECT_EQ(files::read_text(target), "second, longer");
  EXPECT_EQ(names_in(root), std::vector<std::string>{"profile.json"});
  EXPECT_TRUE(log.empty());
}

TEST_F(FilesTest, AtomicWriteFailureAtAnyStageKeepsOldFileAndRemovesTemporary) {
  const files::WriteFault stages[] = {files::WriteFault::Create, files::WriteFault::Write, files::WriteFault::Sync,
                                      files::WriteFault::Rename};
  Path target = root / "settings.cfg";
  ASSERT_TRUE(files::atomic_write(target, std::string_view("[settings]\nmute=false\n")));
  for (auto stage : stages) {
    SCOPED_TRACE(int(stage));
    log.clear();
    files::set_write_fault(stage);
    EXPECT_FALSE(files::atomic_write(target, std::string_view("[settings]\nmute=true\nvsync=false\n")));
    EXPECT_EQ(files::read_text(target), "[settings]\nmute=false\n");
    EXPECT_EQ(names_in(root), std::vector<std::string>{"settings.cfg"});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("settings.cfg"), std::string::npos) << log[0];
  }
  // The fault is used up: the next write goes through.
  EXPECT_TRUE(files::atomic_write(target, std::string_view("new")));
  EXPECT_EQ(files::read_text(target), "new");
}

TEST_F(FilesTest, AtomicWriteMakesMissingFoldersButFailsCleanlyUnderAFile) {
  ASSERT_TRUE(files::atomic_write(root / "umbrakin" / "music" / "a.json", std::string_view("x")));
  EXPECT_EQ(files::read_text(root / "umbrakin" / "music" / "a.json"), "x");
  EXPECT_TRUE(log.empty());

  ASSERT_TRUE(files::atomic_write(root / "plain", std::string_view("file")));
  EXPECT_FALSE(files::atomic_write(root / "plain" / "a.json", std::string_view("x")));
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(files::read_text(root / "plain"), "file");
}

// A real (not injected) failure at the last step: a folder sits at the target.
TEST_F(FilesTest, AtomicWriteWhoseRenameFailsLeavesTargetAndNoTemporary) {
  Path target = root / "occupied";
  ASSERT_TRUE(files::atomic_write(target / "inner.txt", std::string_view("keep")));
  EXPECT_FALSE(files::atomic_write(target, std::string_view("new")));
  EXPECT_EQ(files::read_text(target / "inner.txt"), "keep");
  EXPECT_TRUE(names_in(root).empty()) << names_in(root).front();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(FilesTest, AtomicWriteIntoReadOnlyFolderKeepsOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  Path target = root / "run_save.json";
  ASSERT_TRUE(files::atomic_write(target, std::string_view("old")));
  fs::permissions(root, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_FALSE(files::atomic_write(target, std::string_view("new")));
  fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(files::read_text(target), "old");
  EXPECT_EQ(names_in(root), std::vector<std::string>{"run_save.json"});
}

TEST_F(FilesTest, UserDataDirFollowsXdgDataHomeAndIsNotCreatedByAsking) {
  set_env("XDG_DATA_HOME", root.string());
  EXPECT_EQ(files::user_data_dir(), root / "umbrakin");
  EXPECT_EQ(files::user_data_path("profile.json"), root / "umbrakin" / "profile.json");
  EXPECT_EQ(files::former_data_dir(), root / "Vestigon");
  EXPECT_FALSE(files::exists(root / "umbrakin"));
  ASSERT_TRUE(files::ensure_user_data_dir());
  EXPECT_TRUE(files::is_dir(root / "umbrakin"));
}

TEST_F(FilesTest, UserDataDirFallsBackToHomeWithoutUsableXdgDataHome) {
  set_env("HOME", (root / "home").string());
  for (const char* value : {"", "relative/path"}) {
    SCOPED_TRACE(value);
    set_env("XDG_DATA_HOME", value);
    EXPECT_EQ(files::user_data_dir(), root / "home" / ".local" / "share" / "umbrakin");
  }
  unset_env("XDG_DATA_HOME");
  EXPECT_EQ(files::user_data_dir(), root / "home" / ".local" / "share" / "umbrakin");
}

TEST_F(FilesTest, SystemMusicDirReadsUserDirsThenMusicThenNone) {
  Path home = root / "home";
  Path config = root / "config";
  ASSERT_TRUE(files::make_dirs(home));
  ASSERT_TRUE(files::make_dirs(config));
  set_env("HOME", home.string());
  set_env("XDG_CONFIG_HOME", config.string());

  EXPECT_EQ(files::system_music_dir(), std::nullopt);

  ASSERT_TRUE(files::make_dirs(home / "Music"));
  EXPECT_EQ(files::system_music_dir(), home / "Music");

  ASSERT_TRUE(files::atomic_write(config / "user-dirs.dirs",
                                  std::string_view("# written by xdg-user-dirs-update\n"
                                                   "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                   "XDG_MUSIC_DIR=\"$HOME/Tunes and Songs\"\n")));
  // The named folder does not exist yet: the plain Music folder is used.
  EXPECT_EQ(files::system_music_dir(), home / "Music");
  ASSERT_TRUE(files::make_dirs(home / "Tunes and Songs"));
  EXPECT_EQ(files::system_music_dir(), home / "Tunes and Songs");

  ASSERT_TRUE(files::make_dirs(root / "abs"));
  ASSERT_TRUE(files::atomic_write(config / "user-dirs.dirs",
                                  "XDG_MUSIC_DIR=\"" + (root / "abs").string() + "\"\n"));
  EXPECT_EQ(files::system_music_dir(), root / "abs");
}

TEST_F(FilesTest, ListFilesSortsFiltersByExtensionAndSkipsFoldersAndHidden) {
  for (const char* name : {"b.mp3", "a.OGG", "c.wav", "notes.txt", ".hidden.mp3", "mp3"})
    ASSERT_TRUE(files::atomic_write(root / name, std::string_view("x")));
  ASSERT_TRUE(files::make_dirs(root / "folder.mp3"));

  auto names = [](const std::vector<Path>& paths) {
    std::vector<std::string> out;
    for (auto& p : paths) out.push_back(p.filename().string());
    return out;
  };
  EXPECT_EQ(names(files::list_files(root, {.extensions = {".mp3", ".ogg"}})),
            (std::vector<std::string>{"a.OGG", "b.mp3"}));
  EXPECT_EQ(names(files::list_files(root, {.extensions = {".mp3", ".ogg"}, .include_hidden = false, .ignore_case = false})),
            std::vector<std::string>{"b.mp3"});
  EXPECT_EQ(names(files::list_files(root)),
            (std::vector<std::string>{"a.OGG", "b.mp3", "c.wav", "mp3", "notes.txt"}));
  EXPECT_EQ(names(files::list_dirs(root)), std::vector<std::string>{"folder.mp3"});
  EXPECT_TRUE(files::list_files(root / "missing").empty());
}

TEST_F(FilesTest, CopyDeleteRenameSizeAndTime) {
  Path a = root / "a.json";
  Path b = root / "b.json";
  ASSERT_TRUE(files::atomic_write(a, std::string_view("alpha")));
  EXPECT_EQ(files::file_size(a), 5u);
  auto t = files::modified_time(a);
  ASSERT_TRUE(t.has_value());
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  EXPECT_LE(std::abs(*t - now.count()), 5);

  ASSERT_TRUE(files::copy_file(a, b));
  EXPECT_EQ(files::read_text(b), "alpha");
  ASSERT_TRUE(files::atomic_write(b, std::string_view("beta")));
  EXPECT_FALSE(files::copy_file(a, b, /*overwrite=*/false));
  EXPECT_EQ(files::read_text(b), "beta");
  EXPECT_FALSE(files::copy_file(root / "missing", b));
  EXPECT_EQ(files::read_text(b), "beta");

  ASSERT_TRUE(files::rename_file(b, root / "c.json"));
  EXPECT_FALSE(files::exists(b));
  EXPECT_EQ(files::read_bytes(root / "c.json"), (std::vector<uint8_t>{'b', 'e', 't', 'a'}));

  EXPECT_TRUE(files::delete_file(a));
  EXPECT_FALSE(files::exists(a));
  EXPECT_TRUE(files::delete_file(a)) << "a missing file is already gone";
  EXPECT_EQ(files::read_text(a), std::nullopt);
  EXPECT_EQ(files::file_size(a), std::nullopt);
  EXPECT_EQ(files::modified_time(a), std::nullopt);
  EXPECT_EQ(files::read_text(root), std::nullopt) << "a folder is not a file";
  ASSERT_EQ(mkfifo((root / "pipe.json").c_str(), 0600), 0);
  EXPECT_EQ(files::read_text(root / "pipe.json"), std::nullopt) << "a pipe is refused, not waited on";
}

TEST_F(FilesTest, ResourceRootHonoursOverrideElseFindsTheBuildCopy) {
  unset_env("UMBRAKIN_RESOURCES");
  Path found = files::resource_root();
  EXPECT_TRUE(files::is_dir(found / "fonts")) << found;
  set_env("UMBRAKIN_RESOURCES", root.string());
  EXPECT_EQ(files::resource_root(), root);
  EXPECT_EQ(files::resource_path("audio/sfx"), root / "audio" / "sfx");
}

// Reports a developer build writes must outlive the build folder.
TEST_F(FilesTest, DeveloperRootIsTheSourceFolderElseTheOverride) {
  unset_env("UMBRAKIN_RESOURCES");
  Path dev = files::developer_root();
  EXPECT_TRUE(files::exists(dev / "CMakeLists.txt")) << dev;
  EXPECT_TRUE(files::exists(dev / "src" / "platform" / "files.h")) << dev;
  EXPECT_NE(fs::weakly_canonical(dev), fs::weakly_canonical(files::resource_root()));
  set_env("UMBRAKIN_RESOURCES", root.string());
  EXPECT_EQ(files::developer_root(), root);
}

// The opener gets the address as one argument, shell characters untouched.
TEST_F(FilesTest, OpenUrlPassesOneArgumentWithoutAShellAndRefusesOtherSchemes) {
  Path out = root / "opened.txt";
  Path script = root / "fake-open";
  ASSERT_TRUE(files::atomic_write(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out.string() + "'\n"));
  fs::permissions(script, fs::perms::owner_all);
  files::set_opener_program(script.string());

  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "https://a b.com",
                          "http:/missing-slash", "https://", "example.com"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(files::open_url(bad));
  }
  EXPECT_FALSE(files::exists(out));

  std::string url = "HTTPS://example.com/portfolio/games/umbrakin/history/?a=1&b=$(id);x#v0.1.0";
  ASSERT_TRUE(files::open_url(url));
  for (int i = 0; i < 200 && !files::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(files::read_text(out), "1|" + url);

  EXPECT_FALSE(files::open_in_file_manager(root / "missing"));
}

}  // namespace
