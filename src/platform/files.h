// Files and system places: the read-only resource root, the per-user data
// directory, the system music folder, and small whole-file operations.
//
// Every operation reports failure through its result (false, nullopt, empty)
// and never throws. Store files are written with atomic_write, so a crash or a
// full disk mid-write leaves the previous file whole. Places are worked out
// from the environment at each call (cheap), so a test that points
// XDG_DATA_HOME somewhere else is honoured at once. Nothing here creates a
// file or folder except the writing operations themselves.
//
// Threads: every function may be called from any thread; the test hooks at
// the bottom are for single-threaded tests only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace umbra::files {

using Path = std::filesystem::path;

// --- places ---------------------------------------------------------------

// Read-only game files: $UMBRAKIN_RESOURCES when set, else the "resources"
// folder next to the executable, else the build tree's copy; in a browser the
// files packed with the page, at /resources.
Path resource_root();
Path resource_path(std::string_view relative);
// Where a developer build writes files for its developers to keep (reports):
// $UMBRAKIN_RESOURCES when set, else the source folder the build was made
// from while it is on disk (a build folder is thrown away), else the
// resource root.
Path developer_root();

// $XDG_DATA_HOME/umbrakin, else ~/.local/share/umbrakin. Not created here.
Path user_data_dir();
Path user_data_path(std::string_view name);
// Creates the per-user directory (with parents) when a store first writes.
bool ensure_user_data_dir();

// The desktop's music folder: XDG_MUSIC_DIR from user-dirs.dirs, else ~/Music;
// nullopt when that folder does not exist.
std::optional<Path> system_music_dir();

// The game's former per-user folder ("Vestigon" beside user_data_dir()); just
// the path, it may not exist.
Path former_data_dir();

// --- queries ----------------------------------------------------------------

bool exists(const Path& path);
bool is_dir(const Path& path);
bool is_file(const Path& path);
// Seconds since the Unix epoch of the last change.
std::optional<int64_t> modified_time(const Path& path);
std::optional<uint64_t> file_size(const Path& path);

struct ListOptions {
  // Endings with the dot (".mp3"); empty lists all.
  std::vector<std::string> extensions;
  bool include_hidden = false;  // names starting with '.'
  bool ignore_case = true;      // ".mp3" also matches "SONG.MP3"
};
// Regular files directly inside `folder`, sorted by name; empty when the
// folder is missing or unreadable.
std::vector<Path> list_files(const Path& folder, const ListOptions& options = {});
// Subfolders directly inside `folder`, sorted by name.
std::vector<Path> list_dirs(const Path& folder);

// --- whole-file reads --------------------------------------------------------

// Why a whole-file read gave nothing.
enum class ReadError : uint8_t { None, Missing, Permission, TooLarge, NotAFile, Io, NoMemory };
// A few words for a log line: "permission denied", "larger than 4 MB", ...
// (the limit is named when the error is TooLarge).
std::string read_error_text(ReadError error, uint64_t max_bytes = 0);

// The largest file a whole-file read takes unless told otherwise.
inline constexpr uint64_t DEFAULT_READ_LIMIT = uint64_t(1) << 30;

// nullopt when missing, unreadable, not a regular file, or larger than
// `max_bytes` (checked before anything is allocated, so a huge or sparse file
// costs nothing); `error` says which. No log: callers know what a missing file
// means. Never throws, also not when memory runs out.
std::optional<std::string> read_text(const Path& path, uint64_t max_bytes = DEFAULT_READ_LIMIT,
                                     ReadError* error = nullptr);
std::optional<std::vector<uint8_t>> read_bytes(const Path& path, uint64_t max_bytes = DEFAULT_READ_LIMIT,
                                               ReadError* error = nullptr);

// --- changes ----------------------------------------------------------------

// Writes a temporary file beside `path`, syncs it, renames it over `path` and
// syncs the folder. On any failure the temporary file is removed, the old file
// is untouched, one line is logged and the result is false. A missing folder
// is created first, so the per-user directory appears with the first write.
// When `path` is a symbolic link the link stays and its target is replaced
// (the temporary file then lives beside the target).
bool atomic_write(const Path& path, std::span<const uint8_t> bytes);
bool atomic_write(const Path& path, std::string_view text);

// Removes the temporary files that atomic_write left in `folder` when its
// process was killed mid-write: only names of atomic_write's own form whose
// process no longer runs. Returns how many went.
int remove_stale_temp_files(const Path& folder);

// Moves a file the game cannot read out of the way, so the next write does
// not destroy what the player had: renamed to "<name>.unreadable-<stamp>"
// (with "-2", "-3", ... when taken). Through a symbolic link the link's target
// is moved and the link stays. The new path, or nullopt when the file is
// missing or could not be moved (then it must not be overwritten either).
std::optional<Path> keep_aside(const Path& path, std::string_view stamp);

// Creates a folder and its missing parents; true when it exists afterwards.
bool make_dirs(const Path& folder);
// Copies a regular file (atomically at the destination). With overwrite off an
// existing destination is left alone and the result is false.
bool copy_file(const Path& from, const Path& to, bool overwrite = true);
// Removes a file or an empty folder; true when it is gone afterwards (a missing
// path counts as gone).
bool delete_file(const Path& path);
// Renames within one file system, replacing an existing file at `to`.
bool rename_file(const Path& from, const Path& to);
// A new, empty folder under the system's temporary folder whose name starts
// with `prefix`; nullopt (with a log line) when none can be made.
std::optional<Path> make_temp_dir(std::string_view prefix);
// Removes a folder with everything in it; true when it is gone afterwards.
bool delete_tree(const Path& folder);

// --- desktop hand-offs --------------------------------------------------------

// Both start the desktop opener (xdg-open) without a shell, the argument passed
// as one argv entry, and do not wait for it. open_url accepts only http and
// https addresses without spaces or control characters.
bool open_in_file_manager(const Path& folder);
bool open_url(std::string_view url);

// --- test hooks ---------------------------------------------------------------

// The stage at which the next atomic_write pretends to fail (once).
enum class WriteFault : uint8_t { None, Create, Write, Sync, Rename };
void set_write_fault(WriteFault fault);
// Program started by the hand-offs; empty restores "xdg-open".
void set_opener_program(std::string program);

}  // namespace umbra::files
