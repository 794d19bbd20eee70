// The termination line: the screen gives, after an error, the code's reason and usual cure from
// the table of termination codes; the listing keeps the termination line alone.
#include <gtest/gtest.h>

#include <string>

#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "control/control.hpp"

namespace tamos {
namespace {

struct Ended {
  std::string screen, listing;
};

Ended ended(std::int32_t ierr, bool analysis) {
  screen().capture();
  listing().capture();
  termin(ierr, RunClock{}, analysis);
  Ended e{screen().captured(), listing().captured()};
  screen().close();
  listing().close();
  return e;
}

TEST(Termination, TheScreenSaysWhyAndWhatCuresIt) {
  struct Case {
    std::int32_t ierr;
    bool analysis;
    TermKind kind;
    TermCode code;
  } cases[] = {
      {3, false, TermKind::inputCount, TermCode::normal},
      {3, true, TermKind::analysisCount, TermCode::normal},
      {9999, true, TermKind::fixed, TermCode::noConvergence}, // a code, not a count
      {2222, true, TermKind::fixed, TermCode::restartMissing},
      {-1, false, TermKind::fixed, TermCode::storage},
      {-5, true, TermKind::fixed, TermCode::cellJacobian},
      {-9, true, TermKind::fixed, TermCode::stressReversal},
  };
  for (const Case &c : cases) {
    const TermRow *row = termRow(c.ierr, c.analysis);
    ASSERT_NE(row, nullptr) << c.ierr;
    EXPECT_EQ(row->kind, c.kind) << c.ierr;
    EXPECT_EQ(row->code, c.code) << c.ierr;
    const Ended e = ended(c.ierr, c.analysis);
    const std::string code = std::to_string(c.ierr);
    const std::string line = " ** error code" + std::string(6 - code.size(), ' ') + code + ": " +
                             std::string(row->reason) + "\n";
    EXPECT_NE(e.screen.find(" Error termination ** error code="), std::string::npos) << c.ierr;
    EXPECT_NE(e.screen.find(line), std::string::npos) << e.screen;
    EXPECT_NE(e.screen.find(" ** usual cure: " + std::string(row->cure) + " (docs/codes.md)\n"),
              std::string::npos)
        << e.screen;
    EXPECT_EQ(e.listing.find(std::string(row->reason)), std::string::npos) << e.listing;
  }
  // Every fixed code has its row; the reason after -5 and -9 quotes the listing's message.
  for (const TermRow &r : kTermCodes) {
    if (r.kind == TermKind::fixed) {
      EXPECT_EQ(termRow(code(r.code), true), &r) << r.label;
    }
  }
  EXPECT_NE(termRow(-5, true)->reason.find("determinant is too small to calculate the reverse"),
            std::string_view::npos);
  EXPECT_NE(termRow(-9, true)->reason.find("larger than smax"), std::string_view::npos);
  EXPECT_EQ(termRow(-6, true), nullptr); // no code
}

// A count of six digits or more once ran into the text (" ** error code199744: ..."), and one of
// seven would print as asterisks: such a code gets the room it needs, and every code that fits
// keeps its six columns.
TEST(Termination, ACodeTooWideForItsColumnsGetsItsRoom) {
  const struct {
    std::int32_t ierr;
    const char *listed, *reason;
  } cases[] = {
      {3, "code=     3\n", " ** error code     3: "},
      {99999, "code= 99999\n", " ** error code 99999: "},
      {199744, "code=199744\n", " ** error code 199744: "},
      {1234567, "code=1234567\n", " ** error code 1234567: "},
  };
  for (const auto &c : cases) {
    const Ended e = ended(c.ierr, false);
    EXPECT_NE(e.listing.find(std::string(" Error termination ** error ") + c.listed),
              std::string::npos)
        << e.listing;
    EXPECT_NE(e.screen.find(c.reason), std::string::npos) << e.screen;
  }
}

TEST(Termination, ANormalEndHasNoReason) {
  const Ended e = ended(0, true);
  EXPECT_NE(e.screen.find(" Normal termination "), std::string::npos);
  EXPECT_EQ(e.screen.find(" ** "), std::string::npos) << e.screen;
}

} // namespace
} // namespace tamos
