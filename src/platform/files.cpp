/*
 * Finds the program's folders, reads and replaces whole files, lists and cleans up folders, and
 * hands folders or web addresses to another program. Reads of text and bytes share one
 * size-limited routine. Writes fill a temporary file beside the target and rename it into place,
 * so the target holds either the old bytes or the new ones. Temporary names carry the writer's
 * process id, which the cleanup reads back to tell leftovers from writes still running. Failures
 * come back as return values, often with a log line. State shared between calls is an armed test
 * fault, a counter for temporary names and the opener program, which a mutex guards.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "platform/web_page.h"

extern char** environ;

namespace umbra::files {
namespace {

namespace fs = std::filesystem;

// Holds at most one armed fault, set by set_write_fault and cleared by the take_fault call that
// matches it.
std::atomic<WriteFault> g_write_fault{WriteFault::None};
// Keeps temporary names distinct when one process writes the same target from several threads at
// once.
std::atomic<uint32_t> g_temp_counter{0};
std::mutex g_opener_mutex;
std::string g_opener_program;

// An unset variable and one set to nothing look the same to callers, so both lead to their
// fallback.
std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// HOME comes first so the environment can redirect it, then the account database, then /tmp, so
// callers always get some path.
Path home_dir() {
  std::string home = env_or_empty("HOME");
  if (!home.empty()) return Path(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return Path(pw->pw_dir);
  return Path("/tmp");
}

#ifndef __EMSCRIPTEN__
// The empty path returned on failure makes resource_root look for a plain "resources" in the
// current folder.
Path executable_dir() {
  std::error_code ec;
  Path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}
#endif

// Answers true once per armed fault. The compare and the reset are one atomic step, so two writers
// can't both take it, and a fault armed for a later stage stays armed while earlier stages ask.
// The local copy is needed because a failed exchange overwrites its first argument.
bool take_fault(WriteFault stage) {
  WriteFault expected = stage;
  return g_write_fault.compare_exchange_strong(expected, WriteFault::None);
}

// atomic_write's temporary files: ".<name>.tmp-<pid>-<counter>".
constexpr std::string_view TEMP_PREFIX = ".";
// atomic_write builds names from these two constants and temp_file_writer parses them, so the two
// functions must change together.
constexpr std::string_view TEMP_INFIX = ".tmp-";

// The process that wrote a temporary file of atomic_write's naming, or
// nullopt for any other name.
std::optional<pid_t> temp_file_writer(std::string_view name) {
  if (name.substr(0, TEMP_PREFIX.size()) != TEMP_PREFIX) return std::nullopt;
  // Searching from the right copes with a target whose own name contains ".tmp-". For
  // ".settings.tmp-412-3" the infix is at 9, the tail is "412-3" and the writer is 412. An infix
  // at 0 or 1 leaves no target name and is refused.
  size_t infix = name.rfind(TEMP_INFIX);
  if (infix == std::string_view::npos || infix <= TEMP_PREFIX.size()) return std::nullopt;
  std::string_view tail = name.substr(infix + TEMP_INFIX.size());  // "<pid>-<counter>"
  size_t dash = tail.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == tail.size()) return std::nullopt;
  // Ten digits are enough for the largest 32-bit pid and the largest 32-bit counter.
  auto digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string_view pid = tail.substr(0, dash);
  if (!digits(pid) || !digits(tail.substr(dash + 1))) return std::nullopt;
  long value = std::strtol(std::string(pid).c_str(), nullptr, 10);
  // Zero and negative ids must not get through: kill() treats them as process groups, not as one
  // process.
  if (value <= 0 || value > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return pid_t(value);
}

// Where writing to `path` must land: the end of its chain of symbolic links
// (relative links count from the link's folder), or `path` itself when it is
// no link or the chain loops.
Path link_target(const Path& path) {
  Path p = path;
  // The hop limit ends a loop of links. A dangling link resolves to its absent target, so a write
  // creates the file there and the link begins to work.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) return p;
    Path target = fs::read_symlink(p, ec);
    if (ec) return p;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return path;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative values, which plain char can give for
  // bytes above 0x7f.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Writes every byte, retrying short writes and interruptions.
bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is still the one from write(), and atomic_write puts it in its log line.
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Makes the rename itself durable: fsync on the file covers its contents, while its new name is
// stored in the folder.
void sync_folder(const Path& folder) {
  // A bare file name has an empty parent path, which means the current folder.
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  // Some file systems refuse to sync a folder; the rename itself has happened,
  // so that is not a failed write.
  ::fsync(dfd);
  ::close(dfd);
}

// Parses one XDG_MUSIC_DIR="..." line of user-dirs.dirs.
std::optional<Path> parse_user_dir_line(std::string_view line, const Path& home) {
  // Matching the key from the first non-blank character also rejects comment lines, since those
  // start with '#'.
  constexpr std::string_view key = "XDG_MUSIC_DIR=";
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  line.remove_prefix(start);
  if (line.substr(0, key.size()) != key) return std::nullopt;
  line.remove_prefix(key.size());
  if (line.size() < 2 || line.front() != '"') return std::nullopt;
  size_t close = line.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(1, close - 1);
  Path dir;
  if (value.substr(0, 5) == "$HOME") {
    // Leading slashes must go before the join, because appending an absolute path replaces the
    // left side: home / "/Tunes" would be just "/Tunes". With them removed, "$HOME/Tunes" becomes
    // the Tunes folder under home.
    std::string_view rest = value.substr(5);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    dir = rest.empty() ? home : home / Path(rest);
  } else if (!value.empty() && value.front() == '/') {
    dir = Path(value);
  } else {
    // Relative values are refused, as nothing here says which folder they would count from.
    return std::nullopt;
  }
  // A user folder set to the home folder itself means "disabled".
  if (dir.lexically_normal() == home.lexically_normal() ||
      dir.lexically_normal() == (home / "").lexically_normal())
    return std::nullopt;
  return dir;
}

bool spawn_detached(const std::string& argument) {
#ifdef __EMSCRIPTEN__
  log_line("Files: can't open %s (a browser starts no programs)", argument.c_str());
  return false;
#else
  std::string program;
  {
    // The name is copied under the lock so that the spawn runs without holding it.
    std::lock_guard lock(g_opener_mutex);
    program = g_opener_program.empty() ? std::string("xdg-open") : g_opener_program;
  }
  std::string arg = argument;
  // The argument goes as a single argv element with no shell between, so spaces and quotes in a
  // path need no escaping.
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error code instead of setting errno, so rc is what gets logged. A
  // zero means the opener started, not that it managed to open anything.
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log_line("Files: can't start %s (%s)", program.c_str(), std::strerror(rc));
    return false;
  }
  // Reap the opener when it ends so it leaves no zombie; the caller never waits.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
#endif
}

}  // namespace

// ------------------------------------------------------------------ places

Path resource_root() {
#ifdef __EMSCRIPTEN__
  // The page packs the resources and mounts them here.
  return Path("/resources");
#else
  // The environment variable wins without a check that the folder exists. After it comes a folder
  // beside the executable, then the build-time folder if one was compiled in. With none of these,
  // the path beside the executable is returned even though it is absent, so later reads report it
  // as missing.
  std::string env = env_or_empty("UMBRAKIN_RESOURCES");
  if (!env.empty()) return Path(env);
  Path beside = executable_dir() / "resources";
  if (is_dir(beside)) return beside;
#ifdef UMBRAKIN_BUILD_RESOURCE_DIR
  return Path(UMBRAKIN_BUILD_RESOURCE_DIR);
#else
  return beside;
#endif
#endif
}

// An absolute argument would replace the root instead of extending it, so callers must pass a
// relative one.
Path resource_path(std::string_view relative) { return resource_root() / Path(relative); }

// Prefers the source tree when it was compiled in and still exists on this machine, otherwise
// falls back to the resources.
Path developer_root() {
  std::string env = env_or_empty("UMBRAKIN_RESOURCES");
  if (!env.empty()) return Path(env);
#ifdef UMBRAKIN_SOURCE_DIR
  if (is_dir(Path(UMBRAKIN_SOURCE_DIR))) return Path(UMBRAKIN_SOURCE_DIR);
#endif
  return resource_root();
}

// Only computes the path. With XDG_DATA_HOME=/data it is /data/umbrakin; with the variable unset
// or relative it lies under .local/share in the home folder.
Path user_data_dir() {
  std::string xdg = env_or_empty("XDG_DATA_HOME");
  // The XDG rules ignore relative paths here.
  if (!xdg.empty() && xdg.front() == '/') return Path(xdg) / "umbrakin";
  return home_dir() / ".local" / "share" / "umbrakin";
}

Path user_data_path(std::string_view name) { return user_data_dir() / Path(name); }

bool ensure_user_data_dir() { return make_dirs(user_data_dir()); }

std::optional<Path> system_music_dir() {
  Path home = home_dir();
  std::string config = env_or_empty("XDG_CONFIG_HOME");
  Path config_dir = (!config.empty() && config.front() == '/') ? Path(config) : home / ".config";
  // A few hundred bytes normally; anything huge is not the desktop's file.
  if (auto text = read_text(config_dir / "user-dirs.dirs", uint64_t(64) << 10)) {
    std::optional<Path> found;
    size_t pos = 0;
    // The <= lets a last line without a newline be read too. Text ending in a newline gives one
    // extra empty line, which the parser rejects, and then pos passes the size and the loop ends.
    while (pos <= text->size()) {
      size_t end = text->find('\n', pos);
      if (end == std::string::npos) end = text->size();
      std::string_view line(text->data() + pos, end - pos);
      if (auto dir = parse_user_dir_line(line, home)) found = dir;  // the last entry wins
      pos = end + 1;
    }
    // A configured folder that does not exist is passed over in favour of the fallback below.
    if (found && is_dir(*found)) return found;
  }
  Path fallback = home / "Music";
  if (is_dir(fallback)) return fallback;
  return std::nullopt;
}

// A sibling of the current data folder, so it follows XDG_DATA_HOME in the same way.
Path former_data_dir() { return user_data_dir().parent_path() / "Vestigon"; }

// ------------------------------------------------------------------ queries

bool exists(const Path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool is_dir(const Path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool is_file(const Path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Whole seconds, so two changes within the same second can't be told apart. A link answers for its
// target.
std::optional<int64_t> modified_time(const Path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return int64_t(st.st_mtim.tv_sec);
}

std::optional<uint64_t> file_size(const Path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return uint64_t(st.st_size);
}

namespace {

// Returns full paths sorted by file name, since the system lists entries in no fixed order. A
// folder that can't be opened gives an empty list, and an error midway keeps what was found so
// far.
std::vector<Path> list_entries(const Path& folder, bool want_dirs, const ListOptions& options) {
  std::vector<Path> out;
  std::vector<std::string> wanted;
  for (auto& e : options.extensions) wanted.push_back(options.ignore_case ? lower(e) : e);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const Path& p = it->path();
    std::string name = p.filename().string();
    if (!options.include_hidden && !name.empty() && name.front() == '.') continue;
    // A separate error code, so an entry whose type can't be read is skipped without ending the
    // whole listing.
    std::error_code type_ec;
    bool dir = it->is_directory(type_ec);
    if (want_dirs ? !dir : !it->is_regular_file(type_ec)) continue;
    if (!want_dirs && !wanted.empty()) {
      std::string lname = options.ignore_case ? lower(name) : name;
      bool match = std::any_of(wanted.begin(), wanted.end(), [&](const std::string& ext) {
        // A plain suffix test, so an extension needs its dot to match as one. With case ignored,
        // "Song.OGG" matches ".ogg", while a file named just ".ogg" does not, because something
        // must come before the suffix.
        return lname.size() > ext.size() && lname.compare(lname.size() - ext.size(), ext.size(), ext) == 0;
      });
      if (!match) continue;
    }
    out.push_back(p);
  }
  std::sort(out.begin(), out.end(), [](const Path& a, const Path& b) { return a.filename() < b.filename(); });
  return out;
}

}  // namespace

std::vector<Path> list_files(const Path& folder, const ListOptions& options) {
  return list_entries(folder, false, options);
}

std::vector<Path> list_dirs(const Path& folder) { return list_entries(folder, true, ListOptions{}); }

// ------------------------------------------------------------------ reads

namespace {

// ENOTDIR counts as missing because a parent in the path is a file, so nothing can exist below it.
// ENXIO is what opening a socket gives, and ELOOP means too many links.
ReadError open_error(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return ReadError::Missing;
    case EACCES:
    case EPERM: return ReadError::Permission;
    case ENXIO:
    case ELOOP: return ReadError::NotAFile;
    case ENOMEM: return ReadError::NoMemory;
    default: return ReadError::Io;
  }
}

// A larger unit is used only when it divides evenly, so the logged limit is exact: 65536 gives "64
// KB" but 1536 gives "1536 bytes".
std::string size_text(uint64_t bytes) {
  constexpr uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024;
  if (bytes >= GB && bytes % GB == 0) return std::to_string(bytes / GB) + " GB";
  if (bytes >= MB && bytes % MB == 0) return std::to_string(bytes / MB) + " MB";
  if (bytes >= KB && bytes % KB == 0) return std::to_string(bytes / KB) + " KB";
  return std::to_string(bytes) + " bytes";
}

// Returns the whole file or nothing, never a part. `error` may be null; otherwise it is set on
// every path, including None on success.
template <class Container>
std::optional<Container> read_whole(const Path& path, uint64_t max_bytes, ReadError* error) {
  auto fail = [error](ReadError why) -> std::optional<Container> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (error) *error = ReadError::None;
  // Non-blocking open so a pipe or device under a store's name cannot hang
  // the caller; only regular files are read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(open_error(errno));
  // Closes the descriptor on every way out, early returns and exceptions included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(ReadError::Io);
  if (!S_ISREG(st.st_mode)) return fail(ReadError::NotAFile);
  // The size is checked before anything is allocated: a sparse 100 GB file
  // must cost nothing.
  if (st.st_size < 0 || uint64_t(st.st_size) > max_bytes) return fail(ReadError::TooLarge);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Container out;
  try {
    // The size from fstat is only a first guess; the loop below reads until read() reports the
    // end.
    out.resize(size_t(st.st_size));
    size_t got = 0;
    for (;;) {
      if (got == out.size()) {
        // The file may have grown since fstat; never past the limit.
        if (out.size() > max_bytes) return fail(ReadError::TooLarge);
        // The buffer may reach one byte past the limit, which is how an oversized file is noticed.
        // With a limit of 100 and a file of exactly 100 bytes, it grows to 101, the next read
        // returns 0 and the file is accepted. If the file has grown, byte 101 arrives, the buffer
        // is full again and the check above answers TooLarge.
        out.resize(size_t(std::min<uint64_t>(uint64_t(out.size()) + 4096, max_bytes + 1)));
      }
      ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + got, out.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(errno == EACCES || errno == EPERM ? ReadError::Permission : ReadError::Io);
      }
      if (n == 0) break;
      got += size_t(n);
    }
    if (got > max_bytes) return fail(ReadError::TooLarge);
    // Cuts off the unused tail, or the missing part when the file shrank after fstat.
    out.resize(got);
  } catch (const std::bad_alloc&) {
    return fail(ReadError::NoMemory);
  } catch (const std::length_error&) {
    return fail(ReadError::NoMemory);
  }
  return out;
}

}  // namespace

// A max_bytes of 0 means the limit is unknown, and the text then names none.
std::string read_error_text(ReadError error, uint64_t max_bytes) {
  switch (error) {
    case ReadError::None: return "no error";
    case ReadError::Missing: return "missing";
    case ReadError::Permission: return "permission denied";
    case ReadError::TooLarge:
      return max_bytes > 0 ? "larger than the " + size_text(max_bytes) + " limit" : std::string("too large");
    case ReadError::NotAFile: return "not a regular file";
    case ReadError::Io: return "read error";
    case ReadError::NoMemory: return "out of memory";
  }
  return "unknown error";
}

std::optional<std::string> read_text(const Path& path, uint64_t max_bytes, ReadError* error) {
  return read_whole<std::string>(path, max_bytes, error);
}

std::optional<std::vector<uint8_t>> read_bytes(const Path& path, uint64_t max_bytes, ReadError* error) {
  return read_whole<std::vector<uint8_t>>(path, max_bytes, error);
}

// ------------------------------------------------------------------ changes

bool atomic_write(const Path& link_or_file, std::span<const uint8_t> bytes) {
  // A player who linked a store elsewhere (a synced folder) keeps the link.
  const Path path = link_target(link_or_file);
  // The temporary file must share the target's folder, because rename() can't cross file systems.
  Path folder = path.parent_path();
  std::string temp_name = std::string(TEMP_PREFIX) + path.filename().string() + std::string(TEMP_INFIX) +
                          std::to_string(::getpid()) + "-" + std::to_string(g_temp_counter.fetch_add(1));
  Path temp = folder / temp_name;

  // `err` is taken by value before close, unlink and the log can change errno. `fd` is -1 when
  // there is no open descriptor to close.
  auto fail = [&](const char* what, int err, int fd) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    log_line("Files: can't write %s (%s: %s)", path.c_str(), what, std::strerror(err));
    return false;
  };

  if (!folder.empty() && !is_dir(folder)) {
    // The per-user folder is made on the first write, not at start.
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The folder's presence decides, not the error code, so a folder made by another process in
    // the meantime is fine.
    if (!is_dir(folder)) {
      log_line("Files: can't write %s (folder: %s)", path.c_str(), ec ? ec.message().c_str() : "not a folder");
      return false;
    }
  }
  if (take_fault(WriteFault::Create)) return fail("create", EACCES, -1);
  // O_EXCL refuses a name that already exists, so this never writes into another writer's file or
  // through a link. On failure the file is not ours, which is why this branch does not go through
  // fail().
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Nothing was created, so there is nothing to remove.
    int err = errno;
    log_line("Files: can't write %s (create: %s)", path.c_str(), std::strerror(err));
    return false;
  }
  if (take_fault(WriteFault::Write)) {
    // Leave a half-written temporary file behind, as a full disk would.
    write_all(fd, bytes.data(), bytes.size() / 2);
    return fail("write", ENOSPC, fd);
  }
  if (!write_all(fd, bytes.data(), bytes.size())) return fail("write", errno, fd);
  if (take_fault(WriteFault::Sync)) return fail("sync", EIO, fd);
  // Must come before the rename. Otherwise a power cut could leave the target's name on a file
  // whose contents never reached the disk.
  if (::fsync(fd) != 0) return fail("sync", errno, fd);
  // A late write error can surface here. The descriptor is passed on as -1 because closing it
  // twice could close one that another thread has just opened.
  if (::close(fd) != 0) return fail("close", errno, -1);
  if (take_fault(WriteFault::Rename)) return fail("rename", EXDEV, -1);
  // The switch itself: readers that already hold the old file open keep the old bytes, and later
  // opens get the new ones. The target takes the temporary file's mode, not the one it had before.
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno, -1);
  sync_folder(folder);
  web::persist_data();
  return true;
}

bool atomic_write(const Path& path, std::string_view text) {
  return atomic_write(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Looks only at the folder itself, not below it, and returns how many files it removed.
int remove_stale_temp_files(const Path& folder) {
  int removed = 0;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::optional<pid_t> writer = temp_file_writer(it->path().filename().string());
    // Names that don't fit the pattern are left alone, and so are this process's own files, which
    // another thread may be writing right now.
    if (!writer || *writer == ::getpid()) continue;
    // A writer that still runs (another copy of the game) keeps its file.
    if (::kill(*writer, 0) == 0 || errno == EPERM) continue;
    std::error_code type_ec;
    // is_regular_file follows links, so the second test is needed to leave links alone.
    if (!it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  if (removed > 0) log_line("Files: removed %d unfinished temporary file(s) from %s", removed, folder.c_str());
  return removed;
}

std::optional<Path> keep_aside(const Path& link_or_file, std::string_view stamp) {
  // Through a link the target is moved, so the link stays and the next write
  // lands beside the kept file.
  const Path path = link_target(link_or_file);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  std::string base = path.string() + ".unreadable-" + std::string(stamp);
  std::string aside = base;
  // rename() would silently replace an earlier kept file, so a free name is searched first: the
  // base name, then "-2", "-3" and so on up to "-999". lstat also counts a dangling link as taken.
  for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) {
    if (n >= 1000) return std::nullopt;
    aside = base + "-" + std::to_string(n);
  }
  if (!rename_file(path, aside)) return std::nullopt;
  return Path(aside);
}

// Succeeds when the folder exists afterwards, whether or not this call made it.
bool make_dirs(const Path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (is_dir(folder)) return true;
  log_line("Files: can't create folder %s (%s)", folder.c_str(), ec ? ec.message().c_str() : "not a folder");
  return false;
}

std::optional<Path> make_temp_dir(std::string_view prefix) {
  std::error_code ec;
  Path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so the buffer must be writable and afterwards holds the
  // real name. The caller has to remove the folder.
  if (!mkdtemp(pattern.data())) {
    log_line("Files: can't make a temporary folder in %s (%s)", base.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  return Path(pattern);
}

// A folder that was never there also counts as deleted.
bool delete_tree(const Path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  return !fs::exists(folder, ec);
}

// The whole file passes through memory, and the copy lands by atomic_write, so a failed copy
// leaves an existing destination as it was. Permissions and times of the source are not carried
// over.
bool copy_file(const Path& from, const Path& to, bool overwrite) {
  if (!overwrite && files::exists(to)) return false;
  auto bytes = read_bytes(from);
  if (!bytes) {
    log_line("Files: can't copy %s (unreadable)", from.c_str());
    return false;
  }
  return atomic_write(to, std::span<const uint8_t>(*bytes));
}

// A file that is already missing counts as success, since only its absence afterwards matters.
bool delete_file(const Path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (!ec && !files::exists(path)) {
    web::persist_data();
    return true;
  }
  log_line("Files: can't delete %s (%s)", path.c_str(), ec ? ec.message().c_str() : "still there");
  return false;
}

// An existing destination file is replaced without asking, and both paths must be on the same file
// system.
bool rename_file(const Path& from, const Path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) {
    web::persist_data();
    return true;
  }
  log_line("Files: can't rename %s to %s (%s)", from.c_str(), to.c_str(), std::strerror(errno));
  return false;
}

// ------------------------------------------------------------------ hand-offs

bool open_in_file_manager(const Path& folder) {
  if (!is_dir(folder)) {
    log_line("Files: can't open %s (not a folder)", folder.c_str());
    return false;
  }
  return spawn_detached(folder.string());
}

bool open_url(std::string_view url) {
  std::string scheme = lower(url.substr(0, url.find(':')));
  bool web = (scheme == "http" || scheme == "https") && url.size() > scheme.size() + 3 &&
             url.substr(scheme.size(), 3) == "://";
  bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    // As signed char, bytes above 0x7f would be negative and count as control characters.
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
  if (!web || !clean) {
    log_line("Files: refusing to open '%.*s' (only http and https addresses)", int(url.size()), url.data());
    return false;
  }
  if constexpr (web::in_browser()) return web::open_in_new_tab(url);
  return spawn_detached(std::string(url));
}

// ------------------------------------------------------------------ test hooks

void set_write_fault(WriteFault fault) { g_write_fault.store(fault); }

// An empty string brings back the default opener. A spawn that has already copied the name is not
// affected.
void set_opener_program(std::string program) {
  std::lock_guard lock(g_opener_mutex);
  g_opener_program = std::move(program);
}

}  // namespace umbra::files
