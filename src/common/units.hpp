// Text units: the screen, the listing and the run's text files, reached the same way by every
// routine. A unit can also capture its lines in memory, which the tests use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/card.hpp"
#include "common/runfiles.hpp"

namespace tamos {

// Receives whole output lines (records) without their line ends.
class LineSink {
public:
  virtual void putLine(std::string_view line) = 0;

protected:
  ~LineSink() = default;
};

class TextUnit final : public LineSink {
public:
  TextUnit();
  ~TextUnit();
  TextUnit(const TextUnit &) = delete;
  TextUnit &operator=(const TextUnit &) = delete;

  // A regular file (openInput).
  bool openRead(const std::string &path);
  // Created or emptied, as openOutput opens it under `rules`. A line that cannot be written (a full
  // device, an I/O error), here or when the unit is flushed or closed, stops the run with the
  // file's name and the reason.
  bool openWrite(const std::string &path, const OutputRules &rules = {});
  // The same for an output that the caller opened and checked (`opened`, from openOutput, named
  // `path`): the unit owns its descriptor from here on.
  bool openWrite(const OpenedFile &opened, const std::string &path);
  // Why the last openRead or openWrite failed, said after the file's name and a colon ("it is a
  // named pipe (fifo), not a regular file", or the system's reason).
  const std::string &whyNot() const { return whyNot_; }
  // The system's error number of that failure; 0 when the file was refused (not a regular file).
  int errNot() const { return errNot_; }
  // An unnamed file that disappears when it is closed. Each line carries the deck line number
  // of its card after column 160, so that cards read back still know where they came from.
  bool openScratch();
  // An already open stream that the unit does not own (the screen). Each line is flushed as it
  // is written, so that a screen sent to a file or a pipe shows the run's progress as it goes.
  void attach(std::FILE *f);
  void capture(); // lines are kept in memory (tests)
  void close();
  bool isOpen() const { return f_ != nullptr || capturing_; }

  void putLine(std::string_view line) override;
  void putCard(const Card &card, int width = kCardCols); // first `width` columns, blank padded
  // Reads the next line as a card: short lines are padded with blanks, long ones cut at 160.
  // Returns false at the end of the file.
  bool getCard(Card &card);
  void rewind();
  void flush();
  bool failed() const; // a read or write error happened

  std::int64_t linesRead() const { return lines_; }
  const std::string &captured() const { return buf_; }
  void clearCaptured() { buf_.clear(); }

private:
  int getChar();
  [[noreturn]] void writeFailed(int err);
  std::FILE *f_ = nullptr;
  bool owned_ = false;
  bool writing_ = false; // an owned file opened for writing: its writes are checked
  std::string name_;
  std::string whyNot_;
  int errNot_ = 0;
  bool scratch_ = false;
  bool capturing_ = false;
  std::string buf_;
  std::int64_t lines_ = 0;
  TextUnit *next_ = nullptr; // registry of every unit, for the flush of an immediate stop
  TextUnit *prev_ = nullptr;
  friend void flushAllUnits();
};

TextUnit &screen();
TextUnit &listing();
// The screen and the listing together: each line written to it goes to the screen and to the
// listing. A message that the user must read wherever they look (a warning, an error) is written
// to it once.
LineSink &screenAndListing();
void flushAllUnits();

// The lines that one thread writes to the text units while the capture is set on it (LineCapture
// ::Scope), kept in memory instead of written, each with the unit it was written to and the item
// (an element or a block of elements) that the thread was working on. Work shared out among
// threads writes its lines afterwards in the order of its items, as one thread would have written
// them. An immediate stop on a capturing thread is kept too (stopRun): its lines, and where they
// go, close the item that stopped.
class LineCapture {
public:
  // Sets the capture on the calling thread for the life of the scope; scopes do not nest.
  class Scope {
  public:
    explicit Scope(LineCapture &c);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
  };
  // The capture set on the calling thread, or none.
  static LineCapture *active();
  // Takes the capture off the calling thread: a stop that must not allocate (memoryStop) writes its
  // lines to the units at once.
  static void release();

  // The lines that follow belong to item k (items are taken in increasing order).
  void item(std::int64_t k) { item_ = k; }
  void keep(TextUnit *unit, std::string_view line);
  // The immediate stop of the current item: its lines go to the screen, the listing or both
  // (`where` as StopTo), once the item's lines are written.
  void keepStop(int where, std::string_view line);
  void stopHere(int where);

  void clear();
  bool empty() const { return lines_.empty() && stopItem_ < 0; }
  // The first item at or after `from` that has lines or the stop, or -1 for none.
  std::int64_t nextItem(std::int64_t from) const;
  // The lines of a stop, and where they go.
  struct Stop {
    int where = 0;
    std::vector<std::string> lines;
  };
  // Writes the lines of item k to their units; returns true when the item ended in the stop,
  // whose lines are then left in `stop` (not written).
  bool write(std::int64_t k, Stop &stop);

private:
  struct Line {
    TextUnit *unit; // nullptr: a line of the stop
    std::int64_t item;
    std::size_t end; // its text ends here in text_
  };
  std::vector<Line> lines_;
  std::string text_;
  std::size_t first_ = 0; // lines before it have been written
  std::int64_t item_ = 0;
  std::int64_t stopItem_ = -1;
  int stopWhere_ = 0;
};

} // namespace tamos
