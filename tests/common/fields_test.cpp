#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/fields.hpp"
#include "common/units.hpp"

namespace tamos {
namespace {

struct IntCase {
  const char *field;
  bool ok;
  std::int32_t value;
};

TEST(FieldReader, IntegerFields) {
  const IntCase cases[] = {
      {"         7", true, 7},
      {"7         ", true, 7},
      {"  12 3    ", true, 123},
      {"          ", true, 0},
      {"-       42", true, -42},
      {"+ 7       ", true, 7},
      {"    -0    ", true, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      // A sign alone is not a number.
      {"   -      ", false, 0},
      {"         +", false, 0},
      {"2147483648", false, 0},
      {"9999999999", false, 0},
      {"1.5       ", false, 0},
      {"7-        ", false, 0},
      {"  1e3     ", false, 0},
      {"--5       ", false, 0},
  };
  for (const auto &c : cases) {
    std::int32_t v = -999;
    EXPECT_EQ(parseInt(c.field, v), c.ok) << "[" << c.field << "]";
    if (c.ok) {
      EXPECT_EQ(v, c.value) << "[" << c.field << "]";
    }
  }
}

struct RealCase {
  const char *field;
  int implied;
  bool ok;
  double value;
  bool scaled = false; // the implied decimals were applied (the card readers warn about it)
};

TEST(FieldReader, RealFields) {
  const RealCase cases[] = {
      // With a decimal point the field reads as written, whatever the implied decimals.
      {"    1000.0", 0, true, 1000.0},
      {"    1000.0", 4, true, 1000.0},
      {"  1 2 . 5 ", 0, true, 12.5},
      {"       .25", 7, true, 0.25},
      // Without a point the implied decimals apply.
      {"        15", 0, true, 15.0},
      {"        15", 4, true, 0.0015, true},
      {"   1234567", 7, true, 0.1234567, true},
      {"     -2500", 4, true, -0.25, true},
      // Exponent forms: E or D in either case, a bare sign, blanks ignored.
      {"    2.05e5", 0, true, 205000.0},
      {"    2.05E5", 4, true, 205000.0},
      {"    1.5d-3", 0, true, 0.0015},
      {"    1.5D+3", 0, true, 1500.0},
      {"    2.05+5", 0, true, 205000.0},
      {"    1.5-03", 0, true, 0.0015},
      {"  1.5e 3  ", 0, true, 1500.0},
      // The implied decimals scale the mantissa of an exponent form written without a point.
      {"      15E2", 4, true, 0.15, true},
      {"      15E2", 0, true, 1500.0},
      // Only a blank field reads 0.
      {"          ", 4, true, 0.0},
      {"", 0, true, 0.0},
      {"      -0.0", 0, true, 0.0},
      // A field without a digit in its mantissa is not a number, with or without the implied
      // decimals.
      {"    -     ", 0, false, 0},
      {"         +", 7, false, 0},
      {"         .", 0, false, 0},
      {"   -  .   ", 4, false, 0},
      {"        e5", 0, false, 0},
      {"      -.E4", 0, false, 0},
      {"      +D-3", 0, false, 0},
      {"       .+5", 0, false, 0},
      // Fields that do not convert.
      {"    1.5E  ", 0, false, 0},
      {"   1.2.3  ", 0, false, 0},
      {"     abc  ", 0, false, 0},
      {"   1.5x   ", 0, false, 0},
      {"  1.5e+400", 0, false, 0},
  };
  for (const auto &c : cases) {
    double v = -999;
    bool scaled = !c.scaled;
    EXPECT_EQ(parseReal(c.field, c.implied, v, &scaled), c.ok)
        << "[" << c.field << "] d=" << c.implied;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << "[" << c.field << "] d=" << c.implied;
      EXPECT_EQ(scaled, c.scaled) << "[" << c.field << "] d=" << c.implied;
    }
  }
}

TEST(FieldReader, RealFieldIsCorrectlyRounded) {
  // The field is converted as one decimal number, not digit by digit.
  double v = 0;
  ASSERT_TRUE(parseReal("0.1", 0, v));
  EXPECT_EQ(v, 0.1);
  ASSERT_TRUE(parseReal("        15", 4, v));
  EXPECT_EQ(v, 0.0015);
  ASSERT_TRUE(parseReal(" 123456789", 7, v));
  EXPECT_EQ(v, 12.3456789);
}

Card cardOf(const std::string &text) {
  Card c;
  c.setBlank();
  std::memcpy(c.text, text.data(), text.size());
  return c;
}

TEST(FieldReader, CardColumnsAndCursor) {
  //                    1234567890123456789012345678901234567890
  const Card c = cardOf("         1        -1       0.3         5");
  EXPECT_EQ(intAt(c, 1, 10), 1);
  EXPECT_EQ(intAt(c, 11, 10), -1);
  EXPECT_DOUBLE_EQ(realAt(c, 21, 10), 0.3);
  EXPECT_DOUBLE_EQ(realAt(c, 31, 10, 4), 0.0005);
  FieldCursor f(c);
  EXPECT_EQ(f.i(10), 1);
  EXPECT_EQ(f.i(10), -1);
  EXPECT_DOUBLE_EQ(f.r(10), 0.3);
  f.skip(9);
  EXPECT_EQ(f.i(1), 5);
  EXPECT_EQ(f.column(), 41);
}

TEST(FieldReaderDeathTest, FieldThatDoesNotConvertStopsWithItsPlace) {
  Card c = cardOf("         1       abc");
  c.line = 57;
  // The message goes to the screen, which the death test reads on the error stream.
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        intAt(c, 11, 10);
      },
      testing::ExitedWithCode(2), "columns 11-20 of line 57 of the deck text file");
}

// A field that does not convert because of a character that the echo of its card does not show
// as it is (a form feed, a typographic minus copied from a document) once stopped the run with no
// word of that character. oddChar names the first such character, its column and its cure.
TEST(FieldReader, OddCharacterOfAFieldIsNamed) {
  struct Case {
    const char *name;
    std::string text; // columns 1 on
    int col, width;
    std::string line; // "" when the field holds nothing odd
  };
  const std::string minus = "\xe2\x88\x92"; // U+2212, three bytes
  const Case cases[] = {
      {"a letter shows in the echo", "      1x0.", 1, 10, ""},
      {"a form feed", " \f-10000.", 1, 10,
       " ** column 2 holds a form feed (character code 12), which no number has and the card"
       " above may show as a blank or not at all: delete it"},
      {"a tab", "\t  5.", 1, 10, " ** column 1 holds a tab (character code 9)"},
      {"a minus sign", "  " + minus + "10000.", 1, 10,
       " ** column 3 holds the character U+2212 (minus sign), outside ASCII: its 3 bytes of UTF-8"
       " (e2 88 92) take a column each, so the fields after it stand 2 columns to the right; write"
       " the hyphen-minus - in its place"},
      {"a minus sign begun in the field before", "        1" + minus + "5.", 11, 10,
       " ** column 10 holds the character U+2212 (minus sign)"},
      {"a no-break space", "\xc2\xa0 12.5", 1, 10,
       " ** column 1 holds the character U+00A0 (no-break space), outside ASCII: its 2 bytes of"
       " UTF-8 (c2 a0) take a column each, so the fields after it stand 1 column to the right;"
       " write a blank in its place"},
      {"a character of no look-alike", "   \xc3\xa9", 1, 10,
       " ** column 4 holds the character U+00E9, outside ASCII: its 2 bytes of UTF-8 (c3 a9) take"
       " a column each, so the fields after it stand 1 column to the right; write the field in"
       " plain ASCII"},
      {"a byte that is no UTF-8", "  \xff 1.", 1, 10,
       " ** column 3 holds the byte 0xff, outside ASCII (and not a character of UTF-8), which no"
       " number has: write the field in plain ASCII"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = oddChar(cardOf(c.text), c.col, c.width);
    if (c.line.empty())
      EXPECT_EQ(got, "");
    else
      EXPECT_EQ(got.substr(0, c.line.size()), c.line) << got;
  }
}

TEST(FieldReaderDeathTest, OddCharacterIsNamedWhenTheRunStops) {
  Card c = cardOf("         1        \xe2\x88\x92"
                  "10.");
  c.line = 29;
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        realAt(c, 11, 10);
      },
      testing::ExitedWithCode(2), "column 19 holds the character U\\+2212 \\(minus sign\\)");
}

struct RangeCase {
  std::int32_t from, to, step;
  ToDefault rule;
  std::int64_t items;
};

TEST(FieldReader, RangeTriples) {
  const RangeCase cases[] = {
      {1, 0, 0, ToDefault::whenZero, 1},
      {1, 10, 3, ToDefault::whenZero, 4},
      {1, 10, 4, ToDefault::whenZero, 3},
      {10, 1, -1, ToDefault::whenZero, 10},
      {5, 1, 1, ToDefault::whenZero, 0},
      {7, -5, 0, ToDefault::whenNotPositive, 1},
      {7, -5, 0, ToDefault::whenZero, 0},
      {3, 0, 2, ToDefault::whenNotPositive, 1},
      {101, 103, 0, ToDefault::whenNotPositive, 3},
  };
  for (const auto &c : cases) {
    Range r = makeRange(c.from, c.to, c.step, c.rule);
    EXPECT_EQ(r.items(), c.items) << c.from << " " << c.to << " " << c.step;
  }
  Range r = makeRange(1, 10, 3, ToDefault::whenZero);
  EXPECT_EQ(r.id(3), 10);
  EXPECT_EQ(makeRange(5, 1, 1, ToDefault::whenZero).count, -3);
}

} // namespace
} // namespace tamos
