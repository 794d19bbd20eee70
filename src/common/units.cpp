/*
 * Text units write lines to a stdio stream, keep them in a memory buffer, or drop them when
 * closed. Every unit links itself into a global list when it is built, so that flushAllUnits can
 * reach all of them. Writes to an owned output are checked, and any failure ends the run through
 * writeFailed. While a LineCapture scope is set on a thread, every putLine that thread makes is
 * kept with its unit and current item instead of being written. LineCapture::write later sends
 * those lines out item by item and hands back the lines of a stop.
 */
#include "common/units.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/stop.hpp"

namespace tamos {

namespace {
// Head of the registry: the constructor pushes each unit at the front and the destructor unlinks
// it.
TextUnit *g_units = nullptr;
constexpr size_t kBufBytes = 1 << 20;
// Per thread, so a capture set on one worker never takes the lines of another.
thread_local LineCapture *t_capture = nullptr;
} // namespace

TextUnit::TextUnit() {
  next_ = g_units;
  if (g_units) g_units->prev_ = this;
  g_units = this;
}

TextUnit::~TextUnit() {
  close();
  if (prev_)
    prev_->next_ = next_;
  else
    g_units = next_;
  if (next_) next_->prev_ = prev_;
}

namespace {

// A stream on the descriptor of an opened file; null (the descriptor closed, the reason in `why`)
// when it cannot be made.
std::FILE *streamOf(const OpenedFile &opened, const char *mode, std::string &why, int &err) {
  // The reason and error are copied even when the descriptor is good, so a refusal reported by
  // openInput or openOutput reaches whyNot.
  why = opened.why;
  err = opened.err;
  if (opened.fd < 0) return nullptr;
  std::FILE *f = ::fdopen(opened.fd, mode);
  if (f == nullptr) {
    err = errno;
    // On an fdopen failure the descriptor is closed here, because no stream took it over.
    why = std::strerror(err);
    ::close(opened.fd);
  }
  return f;
}

} // namespace

bool TextUnit::openRead(const std::string &path) {
  close();
  f_ = streamOf(openInput(path), "rb", whyNot_, errNot_);
  if (!f_) return false;
  owned_ = true;
  std::setvbuf(f_, nullptr, _IOFBF, kBufBytes);
  return true;
}

bool TextUnit::openWrite(const std::string &path, const OutputRules &rules) {
  close();
  return openWrite(openOutput(path, rules), path);
}

bool TextUnit::openWrite(const OpenedFile &opened, const std::string &path) {
  close();
  f_ = streamOf(opened, "wb", whyNot_, errNot_);
  if (!f_) return false;
  owned_ = true;
  writing_ = true;
  name_ = path;
  std::setvbuf(f_, nullptr, _IOFBF, kBufBytes);
  return true;
}

bool TextUnit::openScratch() {
  close();
  // In the working directory, unlinked at once: the file lives as long as the stream.
  char name[] = "tamos-scratch-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) {
    errNot_ = errno;
    whyNot_ = std::strerror(errNot_);
    return false;
  }
  unlink(name);
  f_ = fdopen(fd, "w+b");
  if (!f_) {
    errNot_ = errno;
    whyNot_ = std::strerror(errNot_);
    ::close(fd);
    return false;
  }
  owned_ = true;
  scratch_ = true;
  writing_ = true;
  name_ = "the scratch deck";
  std::setvbuf(f_, nullptr, _IOFBF, kBufBytes);
  return true;
}

void TextUnit::attach(std::FILE *f) {
  close();
  f_ = f;
  owned_ = false;
}

void TextUnit::capture() {
  close();
  capturing_ = true;
  buf_.clear();
}

void TextUnit::close() {
  if (f_) {
    if (writing_) {
      errno = 0;
      // ferror is tested first so that an error from an earlier buffered write is reported even
      // when the flush succeeds.
      if (std::ferror(f_) || std::fflush(f_) != 0) writeFailed(errno);
      std::FILE *f = f_;
      // Cleared before fclose, so that writeFailed, which closes f_ when it is set, does not close
      // this stream a second time.
      f_ = nullptr;
      errno = 0;
      if (std::fclose(f) != 0) writeFailed(errno);
    } else if (owned_) {
      std::fclose(f_);
    } else {
      // An attached stream is only flushed and is left open for its owner.
      std::fflush(f_);
    }
  }
  f_ = nullptr;
  owned_ = false;
  writing_ = false;
  scratch_ = false;
  capturing_ = false;
  lines_ = 0;
}

void TextUnit::putLine(std::string_view line) {
  // A capture on this thread takes the line even when the unit is closed or capturing itself.
  if (LineCapture *c = t_capture) {
    c->keep(this, line);
    return;
  }
  if (capturing_) {
    buf_.append(line);
    buf_.push_back('\n');
    return;
  }
  if (!f_) return;
  errno = 0;
  fwrite_unlocked(line.data(), 1, line.size(), f_);
  putc_unlocked('\n', f_);
  // Unowned streams (the screen) are flushed after each line.
  if (!owned_) fflush_unlocked(f_);
  if (writing_ && ferror_unlocked(f_)) writeFailed(errno);
}

// Ends the run: a listing, model file or status file that silently lost lines would let a run
// report success with its record incomplete. The unit is given up first, so that the stop's own
// flush of the open files does not come back here.
void TextUnit::writeFailed(int err) {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  owned_ = writing_ = capturing_ = false;
  std::string line = " ** file error: cannot write the file " + name_;
  if (err != 0) line += std::string(" (") + std::strerror(err) + ")";
  stopRunWithCure(StopTo::both, line, fileCure(err, name_, true));
}

void TextUnit::putCard(const Card &card, int width) {
  char out[kCardCols + 24];
  std::memcpy(out, card.text, static_cast<size_t>(width));
  std::memset(out + width, ' ', static_cast<size_t>(kCardCols - width));
  int n = kCardCols;
  if (scratch_)
    n += std::snprintf(out + kCardCols, 24, "%12lld", static_cast<long long>(card.line));
  putLine(std::string_view(out, static_cast<size_t>(n)));
}

int TextUnit::getChar() {
  return getc_unlocked(f_);
}

bool TextUnit::getCard(Card &card) {
  if (!f_) return false;
  int c = getChar();
  if (c == EOF) return false;
  // Cards are numbered from 1 after each open or rewind.
  ++lines_;
  int n = 0;
  char tail[24];
  int nt = 0;
  while (c != EOF && c != '\n') {
    // Characters past column 160 go to tail, up to 23 of them; any beyond that are dropped.
    if (n < kCardCols)
      card.text[n++] = static_cast<char>(c);
    else if (nt < 23)
      tail[nt++] = static_cast<char>(c);
    c = getChar();
  }
  if (n > 0 && n < kCardCols && card.text[n - 1] == '\r') --n; // a line end written as CR LF
  std::memset(card.text + n, ' ', static_cast<size_t>(kCardCols - n));
  card.line = lines_;
  // On a scratch unit the tail holds the deck line number that putCard wrote. strtoll skips its
  // leading blanks, so "           7" yields 7.
  if (scratch_ && nt > 0) {
    tail[nt] = '\0';
    card.line = std::strtoll(tail, nullptr, 10);
  }
  return true;
}

void TextUnit::rewind() {
  if (f_) {
    // Flushing first makes the written lines of a scratch unit readable after the rewind.
    std::fflush(f_);
    std::rewind(f_);
  }
  lines_ = 0;
}

void TextUnit::flush() {
  // Nothing is flushed while a capture is set on the calling thread.
  if (!f_ || t_capture != nullptr) return;
  errno = 0;
  if (std::fflush(f_) != 0 && writing_) writeFailed(errno);
}

bool TextUnit::failed() const {
  return f_ && std::ferror(f_);
}

TextUnit &screen() {
  static TextUnit u;
  // The comma expression runs attach only once, on the first call.
  static bool init = (u.attach(stdout), true);
  (void)init;
  return u;
}

TextUnit &listing() {
  static TextUnit u;
  return u;
}

namespace {

class ScreenAndListing final : public LineSink {
public:
  void putLine(std::string_view line) override {
    screen().putLine(line);
    listing().putLine(line);
  }
};

} // namespace

LineSink &screenAndListing() {
  static ScreenAndListing both;
  return both;
}

LineCapture::Scope::Scope(LineCapture &c) {
  t_capture = &c;
}

LineCapture::Scope::~Scope() {
  t_capture = nullptr;
}

LineCapture *LineCapture::active() {
  return t_capture;
}

void LineCapture::release() {
  t_capture = nullptr;
}

void LineCapture::keep(TextUnit *unit, std::string_view line) {
  text_.append(line);
  // Only the end offset is stored. A line's text starts where the previous line's ends, so text_
  // holds the lines joined without separators.
  lines_.push_back({unit, item_, text_.size()});
}

void LineCapture::keepStop(int where, std::string_view line) {
  text_.append(line);
  lines_.push_back({nullptr, item_, text_.size()});
  stopHere(where);
}

void LineCapture::stopHere(int where) {
  stopItem_ = item_;
  stopWhere_ = where;
}

void LineCapture::clear() {
  lines_.clear();
  text_.clear();
  first_ = 0;
  // item_ is kept. A stopItem_ of -1 means that no stop is held.
  stopItem_ = -1;
}

std::int64_t LineCapture::nextItem(std::int64_t from) const {
  std::int64_t next = -1;
  // The lines before first_ are already written. Because items increase, the first match is the
  // smallest item at or after from.
  for (std::size_t i = first_; i < lines_.size(); ++i)
    if (lines_[i].item >= from) {
      next = lines_[i].item;
      break;
    }
  // The stop's item counts even when that item has no lines of its own.
  if (stopItem_ >= from && (next < 0 || stopItem_ < next)) next = stopItem_;
  return next;
}

bool LineCapture::write(std::int64_t k, Stop &stop) {
  // first_ moves past every line up to item k. Lines of earlier items that were never asked for
  // are passed over.
  for (; first_ < lines_.size() && lines_[first_].item <= k; ++first_) {
    const Line &l = lines_[first_];
    if (l.item < k) continue; // an item that is not written (after the end of the work)
    const std::size_t begin = first_ == 0 ? 0 : lines_[first_ - 1].end;
    const std::string_view text(text_.data() + begin, l.end - begin);
    if (l.unit != nullptr)
      l.unit->putLine(text);
    else
      stop.lines.emplace_back(text);
  }
  // The lines of the stop item have just been written, and the stop is reported only now.
  if (k != stopItem_) return false;
  stop.where = stopWhere_;
  return true;
}

void flushAllUnits() {
  // Closed units do nothing in flush, so the whole list can be walked.
  for (TextUnit *u = g_units; u; u = u->next_) u->flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

} // namespace tamos
