// Sequential binary record files: each record is written as a 4-byte length (bytes of data),
// the data and the same length again, all little-endian. A record goes to the file in one
// system call, so every record written is in the file even when the run stops at once.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace tamos {

// x rounded to single precision as the result files store it: to nearest, and a magnitude below
// the smallest normal single is stored as zero (the run's flush-to-zero arithmetic).
inline float toSingle(double x) {
  const float f = static_cast<float>(x);
  return std::fpclassify(f) == FP_SUBNORMAL ? std::copysign(0.0f, f) : f;
}

class RecordFile {
public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile &) = delete;
  RecordFile &operator=(const RecordFile &) = delete;

  // Creates the file, or empties an existing one, as openOutput opens it (a regular file of one
  // name, not reached through a symbolic link). False when it cannot be opened (whyNot says why).
  bool create(const std::string &path);
  // Opens an existing regular file for reading (openInput). False when it cannot be opened.
  bool openRead(const std::string &path);
  // Why the last create or openRead failed, said after the file's name and a colon.
  const std::string &whyNot() const { return whyNot_; }
  // The system's error number of that failure; 0 when the file was refused (not a regular file).
  int errNot() const { return errNot_; }
  bool isOpen() const { return fd_ >= 0; }
  const std::string &path() const { return path_; }

  // Writes one record of nbytes bytes. A write that fails stops the run.
  void write(const void *data, std::int64_t nbytes);
  // Reads the next record into data: exactly nbytes bytes are taken from its start and the rest
  // of the record is skipped. A record shorter than nbytes, or a read that fails, stops the run.
  void read(void *data, std::int64_t nbytes);
  // Closes the file (nothing when it is not open). A failure stops the run.
  void close();

private:
  [[noreturn]] void fail(const char *what) const;
  int fd_ = -1;
  std::string path_;
  std::string whyNot_;
  int errNot_ = 0;
};

} // namespace tamos
