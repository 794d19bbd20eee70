// Expected renderings in this file are what gfortran prints for the same layout and items
// (checked with small Fortran programs), not output of the formatter itself.
#include "common/fortfmt.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace tamos {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

class Lines final : public LineSink {
public:
  void putLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

template <class... Args> std::string listed(const Args &...args) {
  Lines out;
  lput(out, args...);
  EXPECT_EQ(out.lines.size(), 1u) << "list-directed output is one record";
  return out.lines.empty() ? std::string() : out.lines.front();
}

struct RealCase {
  const char *layout;
  double value;
  const char *expected;
};

void expectAll(std::span<const RealCase> cases) {
  for (const RealCase &c : cases)
    EXPECT_EQ(fstr(c.layout, c.value), c.expected) << c.layout << " of " << c.value;
}

// A layout written with several items: the joined records against gfortran's.
struct Written {
  const char *layout;
  std::string got;
  const char *expected;
};
#define ROW(layout, expected, ...)                                                                 \
  Written {                                                                                        \
    layout, fstr(layout __VA_OPT__(, ) __VA_ARGS__), expected                                      \
  }

void expectAll(std::span<const Written> cases) {
  for (const Written &c : cases) EXPECT_EQ(c.got, c.expected) << c.layout;
}

TEST(FortFmtReal, FixedPoint) {
  // Rounding is half to even on the exact binary value (9.995 is just below the half, 99.995
  // just above; 0.25 and 2.5 are exact halves); the zero before the point goes first when the
  // width is tight but is kept for d == 0; a negative value rounding to zero keeps its sign.
  // With kP the value is multiplied by 10^k exactly (1P of 0.35 is 3., not 4.).
  const RealCase cases[] = {
      {"(f6.3)", -0.0001, "-0.000"},
      {"(f6.3)", 0.0, " 0.000"},
      {"(f6.3)", -0.0, "-0.000"},
      {"(f5.3)", 0.5, "0.500"},
      {"(f4.3)", 0.5, ".500"},
      {"(f4.3)", -0.5, "****"},
      {"(f5.3)", -0.5, "-.500"},
      {"(f10.3)", 6000.0, "  6000.000"},
      {"(f10.3)", -12345.6789, "-12345.679"},
      {"(f6.2)", 9.995, "  9.99"},
      {"(f6.2)", 99.995, "100.00"},
      {"(f6.2)", 999.995, "******"},
      {"(f4.1)", 0.25, " 0.2"},
      {"(f4.1)", 0.75, " 0.8"},
      {"(f4.0)", 2.5, "  2."},
      {"(f2.0)", 0.4, "0."},
      {"(f1.0)", 0.4, "*"},
      {"(f3.0)", -0.6, "-1."},
      {"(f2.0)", -0.2, "**"},
      {"(f3.1)", -0.04, "-.0"},
      {"(f10.3)", 1e+20, "**********"},
      {"(f30.3)", 1e+20, "     100000000000000000000.000"},
      {"(f0.3)", -12345.6789, "-12345.679"},
      {"(f0.3)", 0.5, ".500"},
      {"(f20.15)", 0.1, "   0.100000000000000"},
      {"(1p,f10.3)", 1.5, "    15.000"},
      {"(-1p,f10.3)", 1.5, "     0.150"},
      {"(3pf10.3)", 1.2345678, "  1234.568"},
      {"(1pf4.0)", 0.35, "  3."},
      {"(-3pf6.1)", 1250.0, "   1.2"},
      {"(-3pf6.1)", 1350.0, "   1.4"},
      {"(-3pf6.1)", 12.0, "   0.0"},
      {"(-3pf6.1)", -62.0, "  -0.1"},
  };
  expectAll(cases);
}

TEST(FortFmtReal, ExponentForms) {
  // Mantissa below one (or k digits before the point under kP), the optional leading zero,
  // rounding carries into the exponent, three-digit exponents without the letter, Ee widths
  // and their overflow, D in place of E.
  const RealCase cases[] = {
      {"(e12.4)", 162000.0, "  0.1620E+06"},
      {"(e12.4)", -162000.0, " -0.1620E+06"},
      {"(e12.4)", 0.0, "  0.0000E+00"},
      {"(e12.4)", -0.0, " -0.0000E+00"},
      {"(e10.4)", 162000.0, "0.1620E+06"},
      {"(e9.4)", 162000.0, ".1620E+06"},
      {"(e10.4)", -162000.0, "-.1620E+06"},
      {"(e12.4)", 0.0125, "  0.1250E-01"},
      {"(e10.3)", 0.99995, " 0.100E+01"},
      {"(e8.1)", 0.25, " 0.2E+00"},
      {"(e7.1)", -0.5, "-.5E+00"},
      {"(e6.1)", -0.5, "******"},
      {"(e12.4)", 1e+100, "  0.1000+101"},
      {"(e10.4)", 1e+100, "0.1000+101"},
      {"(e12.4)", 1e-100, "  0.1000E-99"},
      {"(e12.4)", 9.99999e+98, "  0.1000+100"},
      {"(e12.4)", 1e-300, "  0.1000-299"},
      {"(e12.4e3)", 162000.0, " 0.1620E+006"},
      {"(e12.4e1)", 162000.0, "   0.1620E+6"},
      {"(e12.4e1)", 0.0162, "   0.1620E-1"},
      {"(e12.4e2)", 1e-300, "************"},
      {"(e12.4e4)", 0.0, "0.0000E+0000"},
      {"(d12.4)", 162000.0, "  0.1620D+06"},
      {"(d12.4)", 1e+100, "  0.1000+101"},
      {"(1pd11.4)", 2e-05, " 2.0000D-05"},
      {"(1p,d11.4)", -2e-05, "-2.0000D-05"},
      {"(1p,d10.4)", -2e-05, "**********"},
      {"(1pe12.4)", 2e-05, "  2.0000E-05"},
      {"(2pe12.4)", 2e-05, "  20.000E-06"},
      {"(5pe12.4)", 2e-05, "  20000.E-09"},
      {"(-1pe12.4)", 2e-05, "  0.0200E-03"},
      {"(-3pe12.4)", 2e-05, "  0.0002E-01"},
      {"(1pe12.4)", 0.0, "  0.0000E+00"},
      {"(2pe12.4)", 0.0, "  00.000E+00"},
      {"(1pe12.4)", 9.99996, "  1.0000E+01"},
      {"(-1pe12.4)", 9.99996, "  0.0100E+03"},
      {"(1pe8.0)", 2.5, "  2.E+00"},
  };
  expectAll(cases);
}

// The digits of F and E editing are the C library's exact conversion (printf's %f and %e):
// random values of every magnitude, exact halves among them, at every number of digits, against
// snprintf with a field wide enough that no layout rule of the formatter applies.
TEST(FortFmtReal, DigitsAreThoseOfPrintfForRandomValues) {
  std::mt19937_64 g(21);
  std::uniform_int_distribution<int> expo(-99, 99), digits(0, 17);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::uniform_int_distribution<std::int64_t> odd(0, 999);
  char want[128];
  int checked = 0;
  for (int i = 0; i < 40000; ++i) {
    const int d = digits(g);
    double x = unit(g) * std::pow(10.0, expo(g));
    if (i % 4 == 1) x = static_cast<double>(2 * odd(g) + 1) / 2.0 / std::pow(10.0, d % 6); // halves
    if (i % 4 == 2) x = static_cast<double>(2 * odd(g) + 1) / 1024.0;                      // exact
    if (i % 2 == 1) x = -x;
    // E editing with one digit before the point: printf's "%#.de" with the letter E (the point
    // is always there).
    const std::string e = "(1pe40." + std::to_string(d) + ")";
    std::snprintf(want, sizeof want, "%#40.*e", d, x);
    for (char &c : want)
      if (c == 'e') c = 'E';
    EXPECT_EQ(fstr(e.c_str(), x), want) << e << " of " << x;
    // F editing, for values whose fixed rendering fits the field.
    if (std::fabs(x) < 1e20) {
      const std::string f = "(f60." + std::to_string(d) + ")";
      std::snprintf(want, sizeof want, "%#60.*f", d, x);
      EXPECT_EQ(fstr(f.c_str(), x), want) << f << " of " << x;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 40000);
}

TEST(FortFmtReal, GeneralForm) {
  // F form followed by 4 blanks (Ee: e + 2) when 0.1 <= |x| < 10^d after rounding to d
  // significant digits, E form otherwise; the boundaries, zero, the scale factor (ignored in the
  // F form) and asterisks for the whole field when the F form does not fit. 0.95 under G10.1 is
  // decided the way gfortran does it, in binary: it is taken as 0.95 and goes to F10.0.
  const RealCase cases[] = {
      {"(g12.4)", 7884.6, "   7885.    "},
      {"(g12.4)", -7884.6, "  -7885.    "},
      {"(g12.4)", 9999.96, "  0.1000E+05"},
      {"(g12.4)", 0.0, "   0.000    "},
      {"(g12.4)", -0.0, "  -0.000    "},
      {"(g12.4)", 0.1, "  0.1000    "},
      {"(g12.4)", 0.09999, "  0.9999E-01"},
      {"(g12.4)", 0.099995, "  0.1000    "},
      {"(g12.4)", 0.099994, "  0.9999E-01"},
      {"(g12.4)", 9999.5, "  0.1000E+05"},
      {"(g12.4)", 9999.49, "   9999.    "},
      {"(g12.4)", 1.0, "   1.000    "},
      {"(g12.4)", -0.5, " -0.5000    "},
      {"(g12.4)", 123.456, "   123.5    "},
      {"(g12.4)", 1e-05, "  0.1000E-04"},
      {"(g12.4)", 10000000000.0, "  0.1000E+11"},
      {"(g12.4)", 1e+100, "  0.1000+101"},
      {"(g10.1)", 0.95, "    1.    "},
      {"(g10.2)", 0.0625, "  0.62E-01"},
      {"(g12.1)", 1.5, "      2.    "},
      {"(g12.4e3)", 7884.6, "  7885.     "},
      {"(g12.4e3)", 9999.96, " 0.1000E+005"},
      {"(1pg12.4)", 7884.6, "   7885.    "},
      {"(1pg12.4)", 9999.5, "  9.9995E+03"},
      {"(1pg12.4)", 1e-05, "  1.0000E-05"},
      {"(2pg12.4)", 100000.0, "  10.000E+04"},
      {"(g6.2)", 1.0, "******"},
      {"(g6.2)", 0.0, ".0    "},
      {"(g5.1)", 0.0, "*****"},
      {"(g7.2)", 12.0, "12.    "},
  };
  expectAll(cases);
}

TEST(FortFmtReal, InfinityAndNaN) {
  const RealCase cases[] = {
      {"(f6.3)", kInf, "   Inf"},
      {"(f6.3)", -kInf, "  -Inf"},
      {"(f3.3)", -kInf, "***"},
      {"(f4.3)", -kInf, "-Inf"},
      {"(f2.3)", kInf, "**"},
      {"(f8.3)", kInf, "Infinity"},
      {"(f8.3)", -kInf, "    -Inf"},
      {"(f9.3)", -kInf, "-Infinity"},
      {"(e12.4)", kNaN, "         NaN"},
      {"(f2.1)", kNaN, "**"},
      {"(g12.4)", kInf, "    Infinity"},
      {"(e12.4)", -kInf, "   -Infinity"},
      {"(f0.3)", kInf, "Inf"},
  };
  expectAll(cases);
}

TEST(FortFmtReal, FloatItemsDecideGInSinglePrecision) {
  // The float nearest 0.9995 equals the single precision bound of G10.3 and goes to the F form
  // with two decimals; the same value as a double stays below the bound.
  float f = 0.9995f;
  EXPECT_EQ(fstr("(g10.3)", Span<float>(&f, 1)), "  1.00    ");
  EXPECT_EQ(fstr("(g10.3)", f), "  1.00    ");
  EXPECT_EQ(fstr("(g10.3)", static_cast<double>(f)), " 0.999    ");
  // F and E print the exact value of the float.
  EXPECT_EQ(fstr("(f20.15)", 0.1f), "   0.100000001490116");
}

TEST(FortFmtInt, IntegerEditing) {
  struct Case {
    const char *layout;
    std::int64_t value;
    const char *expected;
  };
  const Case cases[] = {
      {"(i8)", 123456789, "********"},
      {"(i9)", 123456789, "123456789"},
      {"(i5)", -1234, "-1234"},
      {"(i4)", -1234, "****"},
      {"(i5)", 0, "    0"},
      {"(i1)", 0, "0"},
      {"(i5.3)", 7, "  007"},
      {"(i5.3)", -7, " -007"},
      {"(i3.3)", -7, "***"},
      {"(i5.5)", 123, "00123"},
      {"(i5.0)", 0, "     "},
      {"(i5.0)", 3, "    3"},
      {"(i0)", -42, "-42"},
      {"(i25)", kInt64Min, "     -9223372036854775808"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fstr(c.layout, c.value), c.expected) << c.layout << " of " << c.value;
}

// A layout that widens its integers writes one that its field cannot hold in full, and the rest
// of the line after it; every other one, and every real, as the plain layout does.
TEST(FortFmtInt, WidenedIntegersAreWrittenInFull) {
  struct Case {
    const char *layout;
    std::int64_t value;
    const char *expected;
  };
  const Case cases[] = {
      {"('n=',i5,'|')", 100000, "n=100000|"},     {"('n=',i5,'|')", 99999, "n=99999|"},
      {"('n=',i5,'|')", 7, "n=    7|"},           {"('n=',i5,'|')", -12345, "n=-12345|"},
      {"(i5.3,'|')", 123456, "123456|"},          {"(i5.3,'|')", 7, "  007|"},
      {"(i10,'|')", 12884901888, "12884901888|"}, {"(i25)", kInt64Min, "     -9223372036854775808"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fstr(Format(c.layout, IntOverflow::widen), c.value), c.expected)
        << c.layout << " of " << c.value;
  // The next field starts after the number: a progress line keeps its words.
  EXPECT_EQ(fstr(Format("(' increments=',i5,'/',i5)", IntOverflow::widen), 1, 100000),
            " increments=    1/100000");
  EXPECT_EQ(fstr("(i5,f5.1)", 100000, 1234.5), "**********");
  EXPECT_EQ(fstr(Format("(i5,f5.1)", IntOverflow::widen), 100000, 1234.5), "100000*****");
}

TEST(FortFmtText, TextEditing) {
  // Aw right-justifies a shorter text and keeps the leftmost w characters of a longer one.
  struct Case {
    const char *layout;
    const char *value;
    const char *expected;
  };
  const Case cases[] = {
      {"(a5)", "ab", "   ab"},     {"(a2)", "abcdef", "ab"}, {"(a6)", "abcdef", "abcdef"},
      {"(a)", "abcdef", "abcdef"}, {"(a3)", "", "   "},      {"('[',a,']')", "", "[]"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fstr(c.layout, c.value), c.expected) << c.layout << " of '" << c.value << "'";
}

TEST(FortFmtLayout, Positioning) {
  // X, T, TL and TR move within the record; positions nothing was written to at the end of the
  // record add no blanks, but writing there (even an empty text) fills the gap.
  const Written cases[] = {
      ROW("(a,5x)", "abc", "abc"),
      ROW("(a,5x,a)", "abc     d", "abc", "d"),
      ROW("(1x,i3,5x)", "   5", 5),
      ROW("(a,5x,' x')", "abc      x", "abc"),
      ROW("(a,t10,a)", "abc      d", "abc", "d"),
      ROW("(a,t2,a)", "aXcdef", "abcdef", "X"),
      ROW("(a,tl2,a)", "abcdXf", "abcdef", "X"),
      ROW("(a,tl10,a)", "Xbcdef", "abcdef", "X"),
      ROW("(a,tr3,a)", "abcdef   X", "abcdef", "X"),
      ROW("(a,t20)", "abcdef", "abcdef"),
      ROW("(a,5x,tl3,a)", "abc  d", "abc", "d"),
      ROW("(a,tl4,2x,a)", "abcdXf", "abcdef", "X"),
      ROW("(a,t1,'..',a)", "..Xdef", "abcdef", "X"),
      ROW("(a,t10,a,t2,4x,a)", "abc  e   dd", "abc", "dd", "e"),
      ROW("(a,t9,a)", "abcdef  ", "abcdef", ""),
      ROW("(a,4x,a)", "abcdef    ", "abcdef", ""),
      ROW("(a,'   ',5x)", "abcdef   ", "abcdef"),
  };
  expectAll(cases);
}

TEST(FortFmtLayout, RecordsTextsAndEndOfItems) {
  // '/' ends a record; when the items run out, output stops at the next data edit descriptor
  // or ':', texts before it are still written; a layout without items writes up to its first
  // data edit descriptor.
  const Written cases[] = {
      ROW("(i3/)", "  5\n", 5),
      ROW("(i3//i3)", "  5\n\n  6", 5, 6),
      ROW("(i3,2/i3)", "  5\n\n  6", 5, 6),
      ROW("(/' after blank')", "\n after blank"),
      ROW("(2(i3,/))", "  5\n", 5),
      ROW("(i3,:,/)", "  5", 5),
      ROW("(i3)", ""),
      ROW("(' header text')", " header text"),
      ROW("(' it''s', \" a \"\"q\"\"\")", " it's a \"q\""),
      ROW("(i3,3('ab'))", ""),
      ROW("('abc',2x)", "abc"),
      ROW("(3('ab'))", "ababab"),
      ROW("(' hdr',i3,' next',i3)", " hdr  1 next", 1),
      ROW("(' hdr',i3,:,' next',i3)", " hdr  1", 1),
      ROW("(5HHELLO,i3)", "HELLO  4", 4),
      ROW("(5H A B ,i3)", " A B   4", 4),
  };
  expectAll(cases);
}

TEST(FortFmtLayout, Reversion) {
  // Items left at the end of the layout start a new record from the last top-level group (with
  // its repeat count), or from the start when there is none.
  const Written cases[] = {
      ROW("(3i5)", "    1    2    3\n    4    5    6\n    7", 1, 2, 3, 4, 5, 6, 7),
      ROW("(1x,2(i3,i4))", "   1   2  3   4\n  5   6  7", 1, 2, 3, 4, 5, 6, 7),
      ROW("(1x,(i2,i2))", "  1 2\n 3 4\n 5 6\n 7", 1, 2, 3, 4, 5, 6, 7),
      ROW("(1x,2(1x,i3),/,(1x,3i3))", "    1   2\n   3  4  5\n   6  7", 1, 2, 3, 4, 5, 6, 7),
      ROW("(1x,i2,2(i3,1x,3(i2)),a)", "  1  2  3 4 5  6  7", 1, 2, 3, 4, 5, 6, 7),
      ROW("(' hdr',3(1x,i2,'/'),' end')", " hdr  1/  2/  3/ end\n  4/", 1, 2, 3, 4),
      ROW("(1x,a,2(i3,i3),a)", " x  1  2  3  4z", "x", 1, 2, 3, 4, "z"),
  };
  expectAll(cases);
}

TEST(FortFmtLayout, ScaleFactorStaysInForce) {
  const Written cases[] = {
      ROW("(2p,2f10.3)", "   150.000   250.000", 1.5, 2.5),
      ROW("(1p,e12.4,f10.3)", "  1.2346E+00    12.346", 1.2345678, 1.2345678),
      ROW("(1p,e12.4,0p,f10.3)", "  1.2346E+00     1.235", 1.2345678, 1.2345678),
      ROW("(1p,e12.4,/,f10.3)", "  1.2346E+00\n    12.346", 1.2345678, 1.2345678),
      ROW("(1p,e12.4,(f10.3))", "  1.2346E+00    12.346\n    15.000", 1.2345678, 1.2345678, 1.5),
  };
  expectAll(cases);
}

TEST(FortFmtLayout, SpellingOfTheLayout) {
  // Either case, blanks anywhere outside texts (they do not end a number: "2I5 3X" is 2I53X),
  // commas optional between descriptors.
  const Written cases[] = {
      ROW("(1X, A, I5)", " x    2", "x", 2),
      ROW("(1x a i5)", " x    2", "x", 2),
      ROW("(2I5 ,  3X, A)", "    1    2   x", 1, 2, "x"),
      ROW("(i 5)", "    7", 7),
      ROW("(f10 . 3)", "     1.500", 1.5),
      ROW("(1P E12.4 F8.3)", "  1.5000E+00  15.000", 1.5, 1.5),
      ROW("(I3X)", "  1", 1),
      ROW("(X,I3)", "   1", 1),
      ROW("(I3 /I3)", "  1\n  2", 1, 2),
      ROW("(1PE12.4E3)", " 1.5000E+000", 1.5),
  };
  expectAll(cases);
  EXPECT_EQ(fstr("(2I5 3X,A)", 1, 2, "x"),
            std::string(52, ' ') + "1" + std::string(52, ' ') + "2 x");
}

TEST(FortFmtLayout, RecordCounts) {
  // An empty record is still a line: the joined strings above cannot tell one empty line from
  // none.
  struct Case {
    const char *layout;
    std::size_t lines;
  };
  for (const Case &c : {Case{"(i3)", 1}, Case{"(i3/)", 2}, Case{"(i3,:,/)", 1}, Case{"(i3//i3)", 3},
                        Case{"(3(i3))", 1}}) {
    Lines out;
    fput(out, c.layout, 5);
    EXPECT_EQ(out.lines.size(), c.lines) << c.layout;
  }
  Lines none;
  fput(none, "(i3)");
  EXPECT_EQ(none.lines, std::vector<std::string>{""});
}

TEST(FortFmtItems, ArraysAndScalarsAcrossRuns) {
  const std::int32_t a[] = {1, 2, 3};
  const std::vector<double> x = {1.5, -2.25};
  const std::int64_t big[] = {10000000000};
  const std::vector<float> f = {0.5f};
  Span<const std::int32_t> none;
  EXPECT_EQ(fstr("(4i3)", Span<const std::int32_t>(a), 4, none, 5, 6), "  1  2  3  4\n  5  6");
  EXPECT_EQ(fstr("(1x,a,2f6.2)", "x", Span<const double>(x)), " x  1.50 -2.25");
  EXPECT_EQ(fstr("(i12,f5.1)", std::span<const std::int64_t>(big), Span<const float>(f)),
            " 10000000000  0.5");
  EXPECT_EQ(fstr("(' n=',i2)", none), " n=");
  long long ll = -3;
  EXPECT_EQ(fstr("(i3,a)", ll, std::string("s")), " -3s");
}

TEST(FortFmtItems, ParsedFormatIsReusable) {
  static const Format row("(1x,a,i5)");
  Lines out;
  fput(out, row, "a", 1);
  fput(out, row, "b", 22);
  fput(out, row, "c", 333, "d", 4);
  EXPECT_EQ(out.lines, (std::vector<std::string>{" a    1", " b   22", " c  333", " d    4"}));
}

// A layout built to fit (the result tables): a number that the edit would leave as asterisks
// keeps the columns of its field, a real in the exponent form of 1P,Ew.d with a blank before it
// and the digits that its sign leaves room for, an integer in full; what fits is written as
// Fortran writes it.
TEST(FortFmtFit, WideNumbersKeepTheirColumns) {
  const auto fit = [](const char *layout, auto... v) {
    return fstr(layout, v...) + " | " + [&] {
      StringSink out;
      fput(out, Format(layout, Overflow::fit), v...);
      return out.take();
    }();
  };
  EXPECT_EQ(fit("(f12.2)", 1.0e8), "100000000.00 | 100000000.00");
  EXPECT_EQ(fit("(f12.2)", -1.0e8), "************ |  -1.0000E+08");
  EXPECT_EQ(fit("(f12.2)", -123456789.5), "************ |  -1.2346E+08");
  EXPECT_EQ(fit("(f12.2)", 9.87654e12), "************ |  9.87654E+12");
  EXPECT_EQ(fit("(f12.2)", 1.0e100), "************ |  1.00000+100");
  EXPECT_EQ(fit("(f7.2)", -1.0e5), "******* | -1.E+05");
  EXPECT_EQ(fit("(f8.1)", 123456789.0), "******** |  1.2E+08");
  EXPECT_EQ(fit("(f6.2)", 1.0e5), "****** | ******");
  EXPECT_EQ(fit("(f2.0)", kInf), "** | **");
  EXPECT_EQ(fit("(f12.2)", -0.004), "       -0.00 |        -0.00");
  EXPECT_EQ(fit("(i8,f12.2)", 123456789, 1.5), "********        1.50 | 123456789        1.50");
  EXPECT_EQ(fit("(2i3)", -100, 7), "***  7 | -100  7");
}

TEST(FortFmtList, ListDirected) {
  // A blank before every item except a text that follows a text; integers in 11 columns;
  // doubles with 17 significant digits, floats with 9.
  struct Case {
    std::string got;
    const char *expected;
  };
#define LROW(expected, ...)                                                                        \
  Case {                                                                                           \
    listed(__VA_ARGS__), expected                                                                  \
  }
  const Case cases[] = {
      LROW("           5", 5),
      LROW("          -5   123456789", -5, 123456789),
      LROW(" -2147483648", std::int32_t(-2147483647 - 1)),
      LROW("   1.5000000000000000     ", 1.5),
      LROW("   0.0000000000000000     ", 0.0),
      LROW("  -0.0000000000000000     ", -0.0),
      LROW("  -1.5000000000000000     ", -1.5),
      LROW("   1.0000000000000001E-005", 1e-5),
      LROW("   1.0000000000000000E+020", 1e20),
      LROW("  -1.0000000000000000E+020", -1e20),
      LROW("  0.10000000000000001     ", 0.1),
      LROW("   8.9999999999999997E-002", 0.09),
      LROW("  0.33333333333333331     ", 1.0 / 3.0),
      LROW("   1000000000000000.0     ", 1e15),
      LROW("   10000000000000000.     ", 1e16),
      LROW("   1.0000000000000000E+017", 1e17),
      LROW("   1.0000000000000001E+300", 1e300),
      LROW("                  Infinity                 -Infinity                       NaN", kInf,
           -kInf, kNaN),
      LROW(" abc           5 defghi   1.5000000000000000      x", "abc", 5, "def", "ghi", 1.5, "x"),
      LROW(" ab", "a", "b"),
      LROW("           5   1.5000000000000000     ", 5, 1.5),
      LROW("   1.50000000    ", 1.5f),
      LROW("   0.00000000    ", 0.0f),
      LROW("   9.99999975E-06", 1e-5f),
      LROW("  0.100000001    ", 0.1f),
      LROW("   100000000.    ", 1e8f),
      LROW("   1.00000000E+09", 1e9f),
      LROW("   1.50000000     x   0.00000000    ", 1.5f, "x", 0.0f),
      LROW("         Infinity", float(kInf)),
      LROW(""),
  };
#undef LROW
  for (const Case &c : cases) EXPECT_EQ(c.got, c.expected);
  // Integers that need more than 11 columns get them (gfortran would use 20 for 8-byte ones).
  EXPECT_EQ(listed(std::int64_t{9223372036854775807}), " 9223372036854775807");
}

TEST(FortFmtDeathTest, MalformedLayoutsAbort) {
  for (const char *bad :
       {"i5", "(i5", "(i5))", "(q5)", "(f10)", "(e0.3)", "(i3,)", "(,i3)", "('abc)", "(3'x')",
        "(0i3)", "(t0)", "(i3.4)", "(-2x)", "(5Habc)", "(a0)", "(e12.4e0)"}) {
    EXPECT_DEATH(Format{bad}, "bad output format") << bad;
  }
}

TEST(FortFmtDeathTest, ItemOfTheWrongKindIsAProgrammingError) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked by assertions in debug builds";
#else
  EXPECT_DEATH(fstr("(i5)", 1.5), "integer item");
  EXPECT_DEATH(fstr("(f5.1)", 3), "real item");
  EXPECT_DEATH(fstr("(g12.4)", 3), "real item");
  EXPECT_DEATH(fstr("(a)", 3), "text item");
  EXPECT_DEATH(fstr("(i5)", "x"), "integer item");
  EXPECT_DEATH(fstr("(-4pe12.4)", 1.0), "scale factor");
  EXPECT_DEATH(fstr("('x')", 1), "no data edit descriptor");
#endif
}

} // namespace
} // namespace tamos
