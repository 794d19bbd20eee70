// The files of a run by name: those run.dat names, and those the run writes beside the deck text
// file; and how the run opens them: regular files only (a listing may be the null device), never
// waiting on what is no file, and no output over one of the run's own files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamos {

// The files of a run as run.dat names them, relative to the working directory, trailing blanks
// dropped: the deck file, the masked deck file, the listing, and the deck text file made from the
// deck file's name. A name that is not known (a run not set up from run.dat) is empty.
struct RunFiles {
  std::string deck, masked, listing, deckText;
};

// What the run appends to the deck text file name for each file it writes beside it: the model
// file, the step list of the result files, the block files of the result set in slot order
// (slots 2 to 12; slot 4 has none) and the status file.
inline constexpr std::string_view kModelFileSuffix = ".in";
inline constexpr std::string_view kStepListSuffix = ".lid";
inline constexpr std::array<const char *, 11> kBlockFileSuffixes = {
    ".dis", ".rld", nullptr, ".frc", ".eps", ".sig", ".sta", ".nsp", ".sgs", ".ess", ".unb"};
inline constexpr std::string_view kStatusFileSuffix = ".sts";

// All of them, in that order.
inline constexpr std::array<std::string_view, 13> kDeckTextSuffixes = [] {
  std::array<std::string_view, 13> all{};
  std::size_t n = 0;
  all[n++] = kModelFileSuffix;
  all[n++] = kStepListSuffix;
  for (const char *block : kBlockFileSuffixes)
    if (block != nullptr) all[n++] = block;
  all[n++] = kStatusFileSuffix;
  return all;
}();

// How the messages name the file that the run writes beside the deck text file with `suffix` (one
// of kDeckTextSuffixes, or "" for the deck text file itself): "the deck text file", "the model
// file", "the result file", "the status file".
std::string_view deckTextFileKind(std::string_view suffix);

// The identity of a file on the file system: its device and inode.
struct FileId {
  std::uint64_t dev = 0, ino = 0;
  bool operator==(const FileId &) const = default;
};

// A file of the run that no output may be, with how the messages name it ("the deck file d.dat").
struct RunFile {
  FileId id;
  std::string named;
};

// The devices that an output may be. A device is no file: it may wait for ever (a terminal, a
// named pipe's reader) or destroy what it holds (a disk). The null device takes every write at
// once and keeps nothing; the full device refuses every write at once, as a full disk does.
enum class Devices {
  none,
  discarding // /dev/null and /dev/full
};

// What the file of `st` is when it is no regular file, said after its name ("is a named pipe
// (fifo), not a regular file"); empty for a regular file and for a device that `devices` lets
// through.
std::string notRegular(const struct stat &st, Devices devices);

// A file opened for the run: its descriptor, or -1 with the reason.
struct OpenedFile {
  int fd = -1;
  int err = 0;     // the system's error number of an open that failed; 0 when the file was refused
  std::string why; // why not, said after the name and a colon ("it is a named pipe (fifo), not
                   // a regular file", or the system's reason)
  FileId id;       // the file opened
};

// Opens an input for reading: a regular file, reached through symbolic links. A name that leads to
// something else (a named pipe, a device, a directory, a socket) is refused before it is opened
// for reading, so that the run never waits on it nor reads without end.
OpenedFile openInput(const std::string &name);

// How an output is opened.
struct OutputRules {
  bool follow = false;                    // a symbolic link is written through (else refused)
  Devices devices = Devices::none;        // the devices it may be
  std::span<const RunFile> notOneOf = {}; // the run's files that it must not be
  mode_t mode = 0666;                     // of a file made new (less the process's umask)
  bool empty = true; // an existing file is emptied once it is known to be one the run may write
};

// Opens an output for writing, empty (unless `rules` keeps what it holds, for the caller to check
// more and empty it): an existing regular file of one name, or a new one. Refused,
// before anything in it changes: a name that leads to no regular file (a named pipe, a device
// that `rules` does not let through, a directory, a socket), a symbolic link unless `rules`
// follows links, a file of more than one name (a hard link: another name of it may be another
// run's file), and one of the files `rules` names (by device and inode). It is never opened so
// that the open waits.
OpenedFile openOutput(const std::string &name, const OutputRules &rules = {});

// What to do about a file `name` that the run cannot open or write (`writing`) for the system's
// reason `err`, as the line that follows the message naming the file and the reason: the limit of
// the process or the permission it lacks, and how to give it. Empty when the reason says it all
// (a full device, a name that does not exist).
std::string fileCure(int err, const std::string &name, bool writing);

// The path that writing through `name` reaches: the name itself or, when it is a symbolic link
// (through any number of links), the path that the last link holds, whether that exists or not.
std::string writtenPath(const std::string &name);

} // namespace tamos
