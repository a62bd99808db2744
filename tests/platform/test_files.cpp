/*
 * Exercises the files functions on real files in a temporary folder: atomic writes, size-limited
 * reads, listing, copying, folder lookup, opening addresses and clearing up after ended writers.
 * The tests share one fixture, which supplies root as the folder to work in and log as the
 * captured log lines, so a test can check both what is on disk and what was reported. Write faults
 * and the opener program are set through free functions and would outlive a single test, so
 * TearDown clears them. Tests that change permissions or environment variables depend on the
 * fixture too, because both affect whatever runs next in the same process.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    // A fault that was armed but not consumed would otherwise make the next test's first write
    // fail.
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
    // With the error_code overload a failure lands in ec instead of being thrown, so the base
    // TearDown still runs.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    TempFolderTest::TearDown();
  }
  // Sets an environment variable for this test only.
  void set_env(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied into a std::string before setenv runs, because the pointer from
    // getenv may not stay valid once the environment changes. nullopt records a variable that was
    // absent, which is not the same as one set to an empty string.
    saved_env.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset_env(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_env.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    unsetenv(name.c_str());
  }
  // Lists plain names with hidden files included. The temporary files of atomic_write start with a
  // dot, so a leftover would go unnoticed without include_hidden. Folders are not in the result.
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
  // The exact one-element list is the real check for leftovers: a forgotten temporary file would
  // show up as a second name.
  EXPECT_EQ(names_in(root), std::vector<std::string>{"profile.json"});
  EXPECT_TRUE(log.empty());
}

// Injects a failure at four points of the write in turn. Whichever step fails, the caller must see
// false, the old content, no extra file and exactly one log line that names the target.
TEST_F(FilesTest, AtomicWriteFailureAtAnyStageKeepsOldFileAndRemovesTemporary) {
  const files::WriteFault stages[] = {files::WriteFault::Create, files::WriteFault::Write, files::WriteFault::Sync,
                                      files::WriteFault::Rename};
  Path target = root / "settings.cfg";
  ASSERT_TRUE(files::atomic_write(target, std::string_view("[settings]\nmute=false\n")));
  for (auto stage : stages) {
    SCOPED_TRACE(int(stage));
    // Cleared on each pass so that the size check below counts only this stage's message.
    log.clear();
    // A fault serves one write and is then gone, so it has to be armed again for each stage.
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

  // "plain" is a regular file, so no folder of that name can be made to hold a.json. The write
  // must report this once and leave the file in the way untouched.
  ASSERT_TRUE(files::atomic_write(root / "plain", std::string_view("file")));
  EXPECT_FALSE(files::atomic_write(root / "plain" / "a.json", std::string_view("x")));
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(files::read_text(root / "plain"), "file");
}

// A real (not injected) failure at the last step: a folder sits at the target.
TEST_F(FilesTest, AtomicWriteWhoseRenameFailsLeavesTargetAndNoTemporary) {
  Path target = root / "occupied";
  // Writing inner.txt creates "occupied" as its parent folder. A regular file cannot be renamed
  // over a folder, so the write below gets as far as its temporary file and then fails.
  ASSERT_TRUE(files::atomic_write(target / "inner.txt", std::string_view("keep")));
  EXPECT_FALSE(files::atomic_write(target, std::string_view("new")));
  EXPECT_EQ(files::read_text(target / "inner.txt"), "keep");
  // names_in leaves folders out, so root counts as empty although "occupied" is still there. The
  // call to front() is evaluated only if the expectation fails, which means there is at least one
  // name to show.
  EXPECT_TRUE(names_in(root).empty()) << names_in(root).front();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(FilesTest, AtomicWriteIntoReadOnlyFolderKeepsOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  Path target = root / "run_save.json";
  ASSERT_TRUE(files::atomic_write(target, std::string_view("old")));
  // The folder's write bit governs creating and renaming entries, not writing to a file that
  // already exists. Code that overwrote the target in place could therefore succeed here and lose
  // "old".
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
  // This has to come before ensure_user_data_dir(), which does create the folder; the path queries
  // above must only compute names.
  EXPECT_FALSE(files::exists(root / "umbrakin"));
  ASSERT_TRUE(files::ensure_user_data_dir());
  EXPECT_TRUE(files::is_dir(root / "umbrakin"));
}

TEST_F(FilesTest, UserDataDirFallsBackToHomeWithoutUsableXdgDataHome) {
  // The folder root/home is never created in this test, so the fallback path is built from the
  // variable alone.
  set_env("HOME", (root / "home").string());
  // The XDG base directory rules treat an empty value like an unset one and call for relative
  // paths to be ignored, so both must lead to the fallback under HOME.
  for (const char* value : {"", "relative/path"}) {
    SCOPED_TRACE(value);
    set_env("XDG_DATA_HOME", value);
    EXPECT_EQ(files::user_data_dir(), root / "home" / ".local" / "share" / "umbrakin");
  }
  unset_env("XDG_DATA_HOME");
  EXPECT_EQ(files::user_data_dir(), root / "home" / ".local" / "share" / "umbrakin");
}

// Builds up the sources step by step, so the order of the calls matters: each new folder or config
// file changes the answer, and each expectation shows which source wins at that point.
TEST_F(FilesTest, SystemMusicDirReadsUserDirsThenMusicThenNone) {
  Path home = root / "home";
  Path config = root / "config";
  ASSERT_TRUE(files::make_dirs(home));
  ASSERT_TRUE(files::make_dirs(config));
  set_env("HOME", home.string());
  set_env("XDG_CONFIG_HOME", config.string());

  // Neither a config file nor a Music folder exists yet, so there is nothing to offer.
  EXPECT_EQ(files::system_music_dir(), std::nullopt);

  ASSERT_TRUE(files::make_dirs(home / "Music"));
  EXPECT_EQ(files::system_music_dir(), home / "Music");

  // The sample file holds a comment line, an entry for another folder and a quoted value with
  // $HOME and spaces. The reader has to skip the first two and expand the third to home / "Tunes
  // and Songs".
  ASSERT_TRUE(files::atomic_write(config / "user-dirs.dirs",
                                  std::string_view("# written by xdg-user-dirs-update\n"
                                                   "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                   "XDG_MUSIC_DIR=\"$HOME/Tunes and Songs\"\n")));
  // The named folder does not exist yet: the plain Music folder is used.
  EXPECT_EQ(files::system_music_dir(), home / "Music");
  ASSERT_TRUE(files::make_dirs(home / "Tunes and Songs"));
  // Music still exists at this point, so this result shows that the configured folder takes
  // priority over it.
  EXPECT_EQ(files::system_music_dir(), home / "Tunes and Songs");

  // A value without $HOME is taken as an absolute path, even when it lies outside the home folder.
  ASSERT_TRUE(files::make_dirs(root / "abs"));
  ASSERT_TRUE(files::atomic_write(config / "user-dirs.dirs",
                                  "XDG_MUSIC_DIR=\"" + (root / "abs").string() + "\"\n"));
  EXPECT_EQ(files::system_music_dir(), root / "abs");
}

TEST_F(FilesTest, ListFilesSortsFiltersByExtensionAndSkipsFoldersAndHidden) {
  // The names cover the edge cases: an upper-case extension, a hidden file that would match the
  // filter, and a file called "mp3" that has no extension at all.
  for (const char* name : {"b.mp3", "a.OGG", "c.wav", "notes.txt", ".hidden.mp3", "mp3"})
    ASSERT_TRUE(files::atomic_write(root / name, std::string_view("x")));
  // A folder with a matching extension must stay out of list_files and appear in list_dirs
  // instead.
  ASSERT_TRUE(files::make_dirs(root / "folder.mp3"));

  auto names = [](const std::vector<Path>& paths) {
    std::vector<std::string> out;
    for (auto& p : paths) out.push_back(p.filename().string());
    return out;
  };
  // ignore_case is not given here, yet a.OGG matches ".ogg", so ignoring case is the default. The
  // call below turns it off and loses that file.
  EXPECT_EQ(names(files::list_files(root, {.extensions = {".mp3", ".ogg"}})),
            (std::vector<std::string>{"a.OGG", "b.mp3"}));
  EXPECT_EQ(names(files::list_files(root, {.extensions = {".mp3", ".ogg"}, .include_hidden = false, .ignore_case = false})),
            std::vector<std::string>{"b.mp3"});
  // Without extensions every visible file passes, and the expected order is by name. Hidden files
  // stay out unless asked for.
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
  // modified_time counts seconds since the Unix epoch. Five seconds of slack absorb coarse file
  // timestamps and a slow run.
  EXPECT_LE(std::abs(*t - now.count()), 5);

  ASSERT_TRUE(files::copy_file(a, b));
  EXPECT_EQ(files::read_text(b), "alpha");
  // Gives b content that differs from a, so that a refused copy which still wrote something would
  // be noticed.
  ASSERT_TRUE(files::atomic_write(b, std::string_view("beta")));
  EXPECT_FALSE(files::copy_file(a, b, /*overwrite=*/false));
  EXPECT_EQ(files::read_text(b), "beta");
  // A missing source must fail before the destination is touched; opening b for writing first
  // would have emptied it.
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
  // Opening a pipe for reading normally blocks until a writer appears. If read_text stopped
  // checking the file type, this line would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((root / "pipe.json").c_str(), 0600), 0);
  EXPECT_EQ(files::read_text(root / "pipe.json"), std::nullopt) << "a pipe is refused, not waited on";
}

TEST_F(FilesTest, ResourceRootHonoursOverrideElseFindsTheBuildCopy) {
  // Removes a value that may come from the environment of whoever runs the tests, so that the
  // search itself is exercised.
  unset_env("UMBRAKIN_RESOURCES");
  Path found = files::resource_root();
  EXPECT_TRUE(files::is_dir(found / "fonts")) << found;
  set_env("UMBRAKIN_RESOURCES", root.string());
  // root has no fonts folder, so the override is returned as given without a look at its contents.
  EXPECT_EQ(files::resource_root(), root);
  EXPECT_EQ(files::resource_path("audio/sfx"), root / "audio" / "sfx");
}

// Reports a developer build writes must outlive the build folder.
TEST_F(FilesTest, DeveloperRootIsTheSourceFolderElseTheOverride) {
  unset_env("UMBRAKIN_RESOURCES");
  Path dev = files::developer_root();
  EXPECT_TRUE(files::exists(dev / "CMakeLists.txt")) << dev;
  EXPECT_TRUE(files::exists(dev / "src" / "platform" / "files.h")) << dev;
  // Both sides are resolved first, because two spellings of the same folder, for example through a
  // link or "..", would compare as different paths.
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

  // Covers other schemes, a space inside the address, a single slash, an empty host and a missing
  // scheme.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "https://a b.com",
                          "http:/missing-slash", "https://", "example.com"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(files::open_url(bad));
  }
  EXPECT_FALSE(files::exists(out));

  // The upper-case scheme shows that its case does not matter. The characters &, $( ), ; and #
  // would each be interpreted by a shell, so their arrival unchanged shows that none was involved.
  std::string url = "HTTPS://example.com/portfolio/games/umbrakin/history/?a=1&b=$(id);x#v0.1.0";
  ASSERT_TRUE(files::open_url(url));
  // open_url does not hand back the script's result, so the test polls for the output file: up to
  // 200 waits of 10 ms, about two seconds.
  for (int i = 0; i < 200 && !files::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The shell creates the output file before printf fills it, so the file can exist while still
  // empty. The short pause lets the text arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(files::read_text(out), "1|" + url);

  EXPECT_FALSE(files::open_in_file_manager(root / "missing"));
}

}  // namespace

namespace {

// A file of `size` bytes that takes no room on disk.
void make_sparse(const Path& path, uint64_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // An ASSERT macro returns only from the function it stands in, which must be void. A failure
  // here ends the helper, while the calling test carries on.
  ASSERT_GE(fd, 0);
  // Growing a file with ftruncate leaves a hole that reads as zeros: the reported size is the full
  // one although no data was written.
  ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
  ::close(fd);
}

}  // namespace

TEST_F(FilesTest, ReadsRefuseFilesAboveTheLimitWithoutReadingThemAndSayWhy) {
  Path sparse = root / "profile.json";
  make_sparse(sparse, uint64_t(100) << 30);  // what `truncate -s 100G` leaves
  files::ReadError why = files::ReadError::None;
  // 4 << 20 is 4,194,304 bytes, which read_error_text below shows as 4 MB. The size has to be
  // judged before any buffer is made for the content.
  EXPECT_EQ(files::read_text(sparse, uint64_t(4) << 20, &why), std::nullopt);
  EXPECT_EQ(why, files::ReadError::TooLarge);
  EXPECT_EQ(files::read_error_text(why, uint64_t(4) << 20), "larger than the 4 MB limit");
  // The default limit refuses it too, rather than asking for 100 GB.
  EXPECT_EQ(files::read_bytes(sparse, files::DEFAULT_READ_LIMIT, &why), std::nullopt);
  EXPECT_EQ(why, files::ReadError::TooLarge);

  Path exact = root / "exact.cfg";
  ASSERT_TRUE(files::atomic_write(exact, std::string(1000, 'x')));
  // The limit is inclusive: 1000 bytes pass a limit of 1000 and are refused at 999.
  EXPECT_EQ(files::read_text(exact, 1000, &why)->size(), 1000u);
  // why still held TooLarge from the calls above, so a successful read has to set it back to None.
  EXPECT_EQ(why, files::ReadError::None);
  EXPECT_EQ(files::read_text(exact, 999, &why), std::nullopt);
  EXPECT_EQ(why, files::ReadError::TooLarge);

  EXPECT_EQ(files::read_text(root / "absent", 10, &why), std::nullopt);
  EXPECT_EQ(why, files::ReadError::Missing);
  EXPECT_EQ(files::read_text(root, 10, &why), std::nullopt);
  EXPECT_EQ(why, files::ReadError::NotAFile);
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);
  EXPECT_EQ(files::read_text(root / "pipe", 10, &why), std::nullopt);
  EXPECT_EQ(why, files::ReadError::NotAFile);
  // Refused reads are reported through why alone and log nothing, which leaves the wording and the
  // decision to the caller.
  EXPECT_TRUE(log.empty());
}

TEST_F(FilesTest, ReadsSayWhenPermissionIsDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Path locked = root / "profile.json";
  ASSERT_TRUE(files::atomic_write(locked, std::string_view("{}")));
  // The owner loses read access too, but the file can still be found, so the result must be
  // Permission and not Missing.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  files::ReadError why = files::ReadError::None;
  EXPECT_EQ(files::read_text(locked, 100, &why), std::nullopt);
  EXPECT_EQ(why, files::ReadError::Permission);
  EXPECT_EQ(files::read_error_text(why), "permission denied");
}

TEST_F(FilesTest, AtomicWriteThroughASymbolicLinkReplacesTheTargetAndKeepsTheLink) {
  fs::create_directories(root / "synced");
  Path target = root / "synced" / "real.json";
  ASSERT_TRUE(files::atomic_write(target, std::string_view("old")));
  fs::create_directories(root / "data");
  Path link = root / "data" / "profile.json";
  // A relative link is resolved from the folder that holds it, here root/data, and not from the
  // working directory.
  fs::create_symlink("../synced/real.json", link);  // relative, as a player would make it

  // Renaming a temporary file onto the link's own name would replace the link with a plain file
  // and leave real.json old. The link has to be followed before the rename.
  ASSERT_TRUE(files::atomic_write(link, std::string_view("new")));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), Path("../synced/real.json"));
  EXPECT_EQ(files::read_text(target), "new");
  // No temporary file is left on either side.
  EXPECT_EQ(names_in(root / "synced"), std::vector<std::string>{"real.json"});
  EXPECT_EQ(names_in(root / "data"), std::vector<std::string>{"profile.json"});

  // A chain of links and a dangling link both land on the last name.
  Path second = root / "data" / "second.json";
  // Makes a chain of two: second.json points to profile.json, which points to real.json.
  fs::create_symlink(link, second);
  ASSERT_TRUE(files::atomic_write(second, std::string_view("third")));
  EXPECT_TRUE(fs::is_symlink(second));
  EXPECT_EQ(files::read_text(target), "third");
  Path dangling = root / "data" / "run_save.json";
  // later.json does not exist yet, so the write has to create it where the link points.
  fs::create_symlink(root / "synced" / "later.json", dangling);
  ASSERT_TRUE(files::atomic_write(dangling, std::string_view("made")));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(files::read_text(root / "synced" / "later.json"), "made");

  // A loop cannot be followed; the write replaces the link itself.
  Path loop = root / "data" / "loop";
  fs::create_symlink("loop", loop);
  ASSERT_TRUE(files::atomic_write(loop, std::string_view("broken")));
  EXPECT_FALSE(fs::is_symlink(loop));
  EXPECT_EQ(files::read_text(loop), "broken");
}

TEST_F(FilesTest, StaleTemporaryFilesOfDeadWritersAreRemovedAndNothingElse) {
  // A child that has ended gives a process id that no longer runs.
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // process.
  if (dead == 0) ::_exit(0);
  // Until it is reaped, an ended child stays in the process table and its id still looks alive.
  // Waiting for it here is what makes the id count as dead.
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);

  std::string d = std::to_string(dead);
  std::string self = std::to_string(::getpid());
  // The pattern is a dot, the target's name, ".tmp-", the writer's process id, a dash and a
  // number.
  const std::vector<std::string> stale = {".profile.json.tmp-" + d + "-0", ".settings.cfg.tmp-" + d + "-17"};
  // Besides the two running processes, these are near misses of the pattern: a process id that is
  // not a number, a missing last number, no leading dot, and a file that was set aside.
  const std::vector<std::string> kept = {
      ".profile.json.tmp-" + self + "-3",      // this process may be writing it
      ".profile.json.tmp-1-0",                 // pid 1 always runs
      "profile.json", ".profile.json.tmp-x-1", ".profile.json.tmp-" + d, "notes.tmp-" + d + "-1",
      "profile.json.unreadable-20260101-000000",
  };
  for (const auto& n : stale) ASSERT_TRUE(files::atomic_write(root / n, std::string_view("half")));
  for (const auto& n : kept) ASSERT_TRUE(files::atomic_write(root / n, std::string_view("keep")));
  log.clear();

  EXPECT_EQ(files::remove_stale_temp_files(root), 2);
  std::vector<std::string> left = names_in(root);
  std::vector<std::string> want = kept;
  std::sort(want.begin(), want.end());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, want);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("removed 2"), std::string::npos) << log[0];
  // A missing folder counts as nothing to remove, not as an error.
  EXPECT_EQ(files::remove_stale_temp_files(root / "absent"), 0);
}

TEST_F(FilesTest, KeepAsideRenamesWithAFreshNameAndNeverOverwrites) {
  Path file = root / "settings.cfg";
  ASSERT_TRUE(files::atomic_write(file, std::string_view("first")));
  // The stamp is passed in by the caller, so the test can use the same one twice and force a name
  // clash. The second call must then add "-2" instead of replacing the first copy.
  auto a = files::keep_aside(file, "20260102-030405");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->filename(), "settings.cfg.unreadable-20260102-030405");
  ASSERT_TRUE(files::atomic_write(file, std::string_view("second")));
  auto b = files::keep_aside(file, "20260102-030405");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->filename(), "settings.cfg.unreadable-20260102-030405-2");
  EXPECT_EQ(files::read_text(*a), "first");
  EXPECT_EQ(files::read_text(*b), "second");
  EXPECT_FALSE(files::exists(file));
  // The file was moved away by the call before, so there is nothing left to keep.
  EXPECT_EQ(files::keep_aside(file, "x"), std::nullopt);

  // Through a link the target moves beside itself and the link stays for the next write.
  fs::create_directories(root / "synced");
  ASSERT_TRUE(files::atomic_write(root / "synced" / "real.cfg", std::string_view("linked")));
  fs::create_symlink(root / "synced" / "real.cfg", file);
  auto c = files::keep_aside(file, "s");
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, root / "synced" / "real.cfg.unreadable-s");
  EXPECT_EQ(files::read_text(*c), "linked");
  EXPECT_TRUE(fs::is_symlink(file));
  // The link dangles after its target was moved. Writing through it creates real.cfg again, so the
  // player's link goes on working.
  ASSERT_TRUE(files::atomic_write(file, std::string_view("fresh")));
  EXPECT_EQ(files::read_text(root / "synced" / "real.cfg"), "fresh");
}
