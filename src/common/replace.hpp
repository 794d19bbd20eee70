// A file that is replaced whole: written under a temporary name beside it, flushed to the device
// and renamed onto it, so that a process that stops on the way (killed, a full device) leaves the
// old file as it was. The check point and the files of tamos-mask are written so.
#pragma once

#include <cstdio>
#include <string>

namespace tamos {

// The file that a name given by the user stands for when it is replaced.
struct ReplaceTarget {
  // The file to rename onto: the name itself, or, when it is a symbolic link (through any number
  // of links), the regular file the links lead to, so that the link stays and leads to the new
  // contents. Empty when the name cannot be replaced.
  std::string path;
  // Why not, said after the name ("is a symbolic link to x, which does not exist"); empty when
  // it can. A name that leads nowhere (a dangling link), round in a loop, to a directory or to
  // something other than a regular file is refused, and so is a file in a directory that does not
  // exist or that this process may not write in (the temporary file is made there).
  std::string refusal;
};
ReplaceTarget replaceTarget(const std::string &name);

// Creates a new file beside `target` that no other file holds, target.PID.tmp, or
// target.PID-K.tmp (K from 1 to 99) when that name is taken. The descriptor, open for reading and
// writing, or -1 with errno.
int createBeside(const std::string &target, std::string &tmp);

// Whether `file` (a name without directory) is one that createBeside gives beside a file named
// `base`; its PID into pid when it is.
bool besideName(const std::string &file, const std::string &base, long long &pid);

// Flushes and closes a file written for replacing, its bytes on the device. False on failure,
// with errno that of the first step that failed.
bool closeWhole(std::FILE *f);

// Flushes the directory that holds `name` to the device, so that a rename in it lasts. Some file
// systems cannot flush a directory; the file itself is on the device by then, so that is no
// failure.
void syncDirectoryOf(const std::string &name);

} // namespace tamos
