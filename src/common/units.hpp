// Text units: the screen, the listing and the run's text files, reached the same way by every
// routine. A unit can also capture its lines in memory, which the tests use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/card.hpp"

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

  bool openRead(const std::string &path);
  // Created or overwritten. A line that cannot be written (a full device, an I/O error), here or
  // when the unit is flushed or closed, stops the run with the file's name and the reason.
  bool openWrite(const std::string &path);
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
void flushAllUnits();

} // namespace tamos
