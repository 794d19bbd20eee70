// Time-history reader: one history from a named file or from the caller's input.
#include <cstdio>
#include <string>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "dynamic/dynamic.hpp"

namespace tamos {

namespace {

constexpr int kNameCols = 60;

// Where the data of a history come from, for the messages of a stop.
struct Source {
  TextUnit &unit;
  std::string what; // "the time-history file NAME" or "the time-history input"
};

std::string where(const Source &src, const Card &card) {
  return " of line " + std::to_string(card.line) + " of " + src.what;
}

// The next line of the source, or a stop when the input ends.
void nextLine(Source &src, Card &card) {
  if (!src.unit.getCard(card))
    stopRun(StopTo::both, {" ** error ** end of " + src.what + " inside a time history"});
}

// The next line that is not a comment ("$" in column 1).
void nextDataLine(Source &src, Card &card) {
  do nextLine(src, card);
  while (card.col(1) == '$');
}

[[noreturn]] void badField(const Source &src, const Card &card, int col, int width) {
  char head[64];
  std::snprintf(head, sizeof head, " ** input error: the field in columns %d-%d", col,
                col + width - 1);
  std::string text(card.view());
  text.resize(static_cast<std::size_t>(lentrim(text, static_cast<int>(text.size()))));
  stopRun(StopTo::both, {std::string(head) + where(src, card) + " does not convert", text});
}

std::int32_t intField(const Source &src, const Card &card, int col, int width) {
  std::int32_t v = 0;
  if (!tryInt(card, col, width, v)) badField(src, card, col, width);
  return v;
}

double realField(const Source &src, const Card &card, int col, int width, int implied) {
  double v = 0;
  if (!tryReal(card, col, width, v, implied)) badField(src, card, col, width);
  return v;
}

// Value k (1..8) of a data line: ten columns, four implied decimals.
double dataValue(const Source &src, const Card &card, int k) {
  return realField(src, card, 10 * (k - 1) + 1, 10, 4);
}

} // namespace

void rdthis(std::int32_t &nhist, std::int32_t &ntime, std::int32_t &nval, Span<std::int32_t> htab,
            Span<double> times, Span<double> values, Span<std::int32_t> hids, TextUnit &in,
            std::int32_t &nerr) {
  Source caller{in, "the time-history input"};
  Card card;
  nextLine(caller, card);
  const std::int32_t id = intField(caller, card, 1, 10);
  const std::string name(
      card.cols(11, 10 + kNameCols)
          .substr(0, static_cast<std::size_t>(lentrim(card.cols(11, 10 + kNameCols), kNameCols))));

  TextUnit file; // closed when it goes out of scope
  if (!name.empty() && !file.openRead(name))
    stopRun(StopTo::both,
            {" ** file error: cannot open the time-history file " + name + ": " + file.whyNot()});
  Source src = name.empty() ? caller : Source{file, "the time-history file " + name};

  nextDataLine(src, card);
  std::int32_t npts = intField(src, card, 6, 5);
  const std::int32_t kind = intField(src, card, 11, 5);
  double scale = realField(src, card, 21, 10, 0);
  const double t1 = realField(src, card, 31, 10, 0);
  const double t2 = realField(src, card, 41, 10, 0);
  if (scale <= 0.0) scale = 1.0;

  if (npts < 0 && (kind == 0 || kind == 1)) {
    fput(listing(), "(' ** error ** time history',i10,': negative number of points',i10)", id,
         npts);
    ++nerr;
    npts = 0; // read as a history without points
  }
  // Data lines and the words the history needs in each table.
  const std::int32_t perLine = kind == 0 ? 8 : 4;
  const std::int32_t lines = kind == 0 || kind == 1 ? (npts - 1) / perLine + 1 : 0;
  const std::int64_t h = static_cast<std::int64_t>(nhist) + 1;
  std::int64_t timeEnd = 0, valueEnd = 0;
  if (kind == 0) {
    timeEnd = ntime + 1LL;
    valueEnd = nval + static_cast<std::int64_t>(npts);
  } else if (kind == 1) {
    timeEnd = valueEnd = nval + static_cast<std::int64_t>(npts);
  } else {
    timeEnd = ntime + 2LL;
    valueEnd = nval + 1LL;
  }
  if (hids.size() < h || htab.size() < 3 * (h + 1) || times.size() < timeEnd ||
      values.size() < valueEnd) {
    fput(listing(), "(' ** error ** time history',i10,': no room in the history tables')", id);
    ++nerr;
    for (std::int32_t l = 1; l <= lines; ++l) nextDataLine(src, card);
    return;
  }

  nhist = static_cast<std::int32_t>(h);
  hids(h) = id;
  htab(3 * h - 2) = kind;
  htab(3 * h - 1) = ntime;
  htab(3 * h) = nval;

  if (kind == 0) {
    times(++ntime) = t1;
    for (std::int32_t l = 1; l <= lines; ++l) {
      nextDataLine(src, card);
      const std::int32_t count = l < lines ? 8 : (npts - 1) % 8 + 1;
      for (std::int32_t k = 1; k <= count; ++k) values(++nval) = dataValue(src, card, k) * scale;
    }
    if (t1 <= 0.0) {
      ++nerr;
      lput(listing(), " ** dt has negative or zero value **");
    }
  } else if (kind == 1) {
    for (std::int32_t l = 1; l <= lines; ++l) {
      nextDataLine(src, card);
      const std::int32_t pairs = l < lines ? 4 : (npts - 1) % 4 + 1;
      const std::int32_t v = nval;
      for (std::int32_t k = 1; k <= pairs; ++k) {
        times(v + k) = dataValue(src, card, 2 * k - 1);
        values(v + k) = dataValue(src, card, 2 * k) * scale;
      }
      nval = v + pairs;
      ntime = nval;
    }
  } else {
    times(++ntime) = t1;
    times(++ntime) = t2;
    values(++nval) = scale;
  }
  htab(3 * h + 2) = ntime;
  htab(3 * h + 3) = nval;
}

} // namespace tamos
