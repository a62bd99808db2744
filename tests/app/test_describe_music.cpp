// `umbrakin --describe-music`: one JSON line per file, agreeing with what the
// game's own songs ship with in "keys.json"; unreadable files get an "error"
// line and a failing exit status.
#include "app/describe_music.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "game/audio/music.h"
#include "game/temp_dir.h"
#include "platform/files.h"
#include "platform/json_file.h"

namespace umbra {
namespace {

namespace fs = std::filesystem;

// A line that does not parse fails the test and is left out of the result, so the result can be
// shorter than the output. Callers check its size before indexing. The newline after the last
// record adds no empty entry.
std::vector<ordered_json> lines_of(const std::string& text) {
  std::vector<ordered_json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::optional<ordered_json> j = parse_json(line);
    EXPECT_TRUE(j) << line;
    if (j) lines.push_back(*j);
  }
  return lines;
}

// Sorted, so songs[0] is the same file on every run whatever order the directory listing comes in.
std::vector<std::string> generated_songs() {
  std::vector<std::string> songs;
  for (const fs::path& p : files::list_files(files::resource_path(MUSIC_DIR)))
    if (p.extension() == ".ogg") songs.push_back(p.string());
  std::sort(songs.begin(), songs.end());
  return songs;
}

TEST(DescribeMusic, TheGamesOwnSongsAgreeWithTheirKeysFile) {
  std::vector<std::string> songs = generated_songs();
  ASSERT_GE(songs.size(), 6u);
  std::optional<ordered_json> keys = read_json_file(files::resource_path(MUSIC_DIR) / "keys.json");
  ASSERT_TRUE(keys);

  std::ostringstream out;
  EXPECT_EQ(describe_music(songs, out), 0);
  std::vector<ordered_json> lines = lines_of(out.str());
  // Stops the test here on a mismatch, because the loop pairs lines[i] with songs[i] and would
  // read past the end of a shorter result.
  ASSERT_EQ(lines.size(), songs.size());
  for (size_t i = 0; i < songs.size(); ++i) {
    const ordered_json& line = lines[i];
    std::string name = fs::path(songs[i]).filename().string();
    SCOPED_TRACE(name);
    EXPECT_EQ(line["file"], songs[i]);
    EXPECT_FALSE(line.contains("error"));
    const ordered_json& shipped = (*keys)[name];
    EXPECT_EQ(line["key"]["root"], shipped["root"]);
    EXPECT_EQ(line["key"]["mode"], shipped["mode"]);
    EXPECT_TRUE(line["key"]["name"].is_string());
    EXPECT_NE(line["key"]["name"], "unknown");
    EXPECT_TRUE(line["key"]["shift"].is_number_integer());
    // Lengths may differ by up to 0.05: 120.04 against 120.00 passes, 120.06 does not.
    EXPECT_NEAR(line["track"]["length"].get<double>(), shipped["length"].get<double>(), 0.05);
    // The library's record, as the soundtrack list has it.
    Track record = MusicLibrary::describe_file(songs[i]);
    EXPECT_EQ(line["track"]["title"], record.title);
    EXPECT_EQ(line["track"]["artist"], record.artist);
    EXPECT_EQ(line["track"]["album"], record.album);
    EXPECT_EQ(line["track"]["contexts"], ordered_json(record.contexts));
    EXPECT_EQ(line["track"]["bosses"], ordered_json(record.bosses));
    EXPECT_TRUE(line["tag"].is_object());
  }
}

TEST(DescribeMusic, UnreadableFilesGiveAnErrorLineAndFail) {
  testing::TempDir dir;
  fs::path junk = dir.root() / "junk [Menu].mp3";
  // Starts with the letters of an MP3 tag and carries the extension, so neither is enough for the
  // file to count as a song.
  dir.write(junk, "ID3 but nothing like a song");
  std::vector<std::string> songs = generated_songs();
  ASSERT_FALSE(songs.empty());
  // The good song comes last: its line shows that earlier failures do not end the run, and the
  // status of 1 that a later success does not clear them.
  std::vector<std::string> asked = {(dir.root() / "missing.ogg").string(), junk.string(), songs[0]};
  std::ostringstream out;
  EXPECT_EQ(describe_music(asked, out), 1);
  std::vector<ordered_json> lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(lines[size_t(i)]["file"], asked[size_t(i)]);
    EXPECT_TRUE(lines[size_t(i)]["error"].is_string());
    // The three objects are present but empty beside an error, so a reader can look them up on
    // every line.
    for (const char* k : {"track", "tag", "key"}) EXPECT_EQ(lines[size_t(i)][k], ordered_json::object()) << k;
  }
  EXPECT_FALSE(lines[2].contains("error"));
}

TEST(DescribeMusic, TheProgramPrintsALinePerFileWithoutAWindow) {
  // Finds the program beside the running test binary, so the working directory does not matter; it
  // has to be built into that directory first.
  fs::path exe = fs::read_symlink("/proc/self/exe").parent_path() / "umbrakin";
  ASSERT_TRUE(fs::exists(exe));
  std::vector<std::string> songs = generated_songs();
  ASSERT_GE(songs.size(), 2u);
  // The arguments go into a shell command as they are, so callers put quotes around song paths.
  // Error output is discarded, leaving only the JSON lines to count.
  auto run = [&](const std::string& args, int& status) {
    // No display at all: the command must not need one.
    std::string cmd = "env -u DISPLAY SDL_VIDEODRIVER=none '" + exe.string() + "' --describe-music " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // This is the raw wait status, not the exit code; callers unpack it with WEXITSTATUS.
    status = pclose(p);
    return text;
  };
  int status = -1;
  std::string text = run("'" + songs[0] + "' '" + songs[1] + "'", status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(lines_of(text).size(), 2u);
  text = run("'" + songs[0] + "' /no/such/song.ogg", status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(lines_of(text).size(), 2u);
}

}  // namespace
}  // namespace umbra
