// The figures that README.md states for the limits of the model checks, held to the values the
// checks use (src/analysis/checks/limits.hpp): a limit changed without its documentation, or a
// figure of the documentation changed without its limit, fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/checks/limits.hpp"

namespace tamos {
namespace {

// One statement of the README: its words, whitespace as one blank, with the figure between
// braces, and the limit that figure states.
struct Stated {
  // The value the checks use, taken from the limits header; where the README counts in machine
  // precisions it is the limit divided by kEps, and where the README gives a negative bound it is
  // the negated limit.
  double limit;
  // The README text with exactly one figure in braces; the test uses the first '{' and the first
  // '}', so the words around the figure must not contain either brace, and they must already have
  // single blanks, because only the README is collapsed.
  const char *words;
};

// Every limit with each place where the README gives its figure. Figures are as the README writes
// them: a number to the digits it shows (a listing line's 2.5E-01 as much as 0.25), or a word.
const Stated kStated[] = {
    {kZeroPivot, "when its pivot is {1e-20} or less in magnitude"},
    {kShearBeamShare, "whose shear strain is above {0.25} of the rotation at its nodes"},
    {kShearBeamSlender, "12 E I / (G A L^2) below {0.1}, gets"},
    {kShearBeamSlender, "so below 0.12 where that is below {0.1}: the limit is twice that"},
    {kShearBeamFloor, "strains and rotations below {1e-9} of the largest of the model's elastic"},
    {kShearBeamsNamed, "elements (see /prop in docs/cards.md)\", {three} elements named"},
    {kZeroPivot, "where its diagonal term before the factorization was above {1e-20}"},
    {kUnbalanceLinear, "elements' forces and the load there): above {1e-3} of it the screen"},
    {kUnbalanceLinear, "D is above {1.0E-03} times what its elements' forces and loads come to"},
    {kUnbalanceFloor, "but at least {a fifth} of the most that a degree of freedom of the same"},
    {kUnbalanceFloor, "at least {0.2} of the most a dof of its part carries"},
    {kUnbalanceIncrement, "Above {0.25} of it, the screen and the listing get"},
    {kUnbalanceIncrement, "D is above {2.5E-01} times what it carries S"},
    {kRoundingFloor, "What rounding leaves of a node's forces, {1e-12} of its stiffness"},
    {kEvaluationRounding / kEps, "and that rounds too: {128} times the machine precision of the"},
    {kBackwardError, "The solution carries its loads when r is nowhere above {1e-6} of s."},
    {kBackwardError, "keeps its load: its residual is above {1e-6} of the elements' forces"},
    {kBackwardError, "r is above {1e-6} of s at a degree of freedom and the model shows"},
    {kBackwardError, "Where r is above {1e-6} of s and the model shows no mechanism"},
    {kResidualRounding, "r counts only above {1e-8} of |K| x there"},
    {kResidualRounding, "at that degree of freedom ({1e-8} of its elements' forces or of its"},
    {kResidualRounding, "Loads and reactions below {1e-8} of the magnitudes of the part's"},
    {kEvaluationRounding / kEps, "plus {128} times the machine precision"},
    {kForceStands, "its elements' forces stand above {1e-9} of the largest of the model's"},
    {kEvaluationRounding / kEps, "the residual there counts only above {128} times the"},
    {kEvaluationRounding, "times the machine precision ({2.8e-14}) of the magnitudes"},
    {kNoisePivot, "a pivot fell below {1e-8} of the diagonal term its equation had"},
    {kNoisePivot, "or a pivot below {1e-8} of its diagonal lies in the connected part"},
    {kMechanism, "keep moving the solution by {0.1} of itself or more"},
    {kMechanism, "that the step moves by {0.1} of its value or more"},
    {kMechanism, "at the degrees of freedom it moves by {0.1} of their value or more"},
    {kMechanism, "moves its degree of freedom by {0.1} or more of how far"},
    {kDigits, "with a move between {1e-4} and 0.1 of the solution"},
    {kMechanism, "with a move between 1e-4 and {0.1} of the solution"},
    {kDigits, "of the node's degrees of freedom by {1e-4} or more of the most it moves"},
    {kStepDeforms, "From {1e-6} on, the line is instead"},
    {kStepDeforms, "departs from a rigid motion by more than {1e-6} of how far it moves"},
    {kElementRounding / kEps, "stays at the rounding of the element's terms, {128} machine"},
    {kElementRounding / kEps, "is held to the {128} machine epsilons above"},
    {kZeroShare, "except where that value is below {1e-4} of the largest translation"},
    {kSettled, "only where the step settles it, by at most {1e-6} of its solution"},
    {kSettled, "when a correction moves the solution there by at most {1e-6} of itself"},
    {kSettled, "(its correction is at most {1e-6} of the solution"},
    {kRefinementGain, "while each correction there is at most {half} the one before"},
    {kRefinementSteps, "the one before, up to {8} steps"},
    {kRefinementSteps, "the largest magnitude of each) or {8} steps have run"},
    {kOvershoot, "reversed and above {half} its work on the old one"},
    {kOvershoot, "is below minus {half} of that at its end"},
    {kDofUnbalance, "keeps at one free degree of freedom more than {1e-3} of the loads"},
    {kWholeUnbalance, "more than {1e-6} of them, the solution is refined"},
    {kLostLoad, "forces there come to less than {1e-6} of the load"},
    {kRoundedPivot, "a pivot of that factorization below {1e-13} of its diagonal"},
    {-kRoundedPivot, "Negative pivots count beyond rounding: below {-1e-13} of the diagonal"},
    {-kPivotEnergyRounding, "and below {-1.8e-15} of the energy that the magnitudes"},
    {kNoReaction, "takes a reaction above {1e-6} of what the elements' forces at it come to"},
    {kStaticsCouple, "and it is allowed up to {1e-3} of the moments of the part's loads"},
    {kStaticsMiss, "and any force, is allowed up to {1e-6}: rounding leaves far less"},
    {kPivotsMoved, "(its logarithm by {1e-3} or more"},
    {kPivotsFell, "the logarithm of each node's pivots, by {0.1} or more: a tie that stiffens"},
    {kSlopeSpread, "or where those three slopes differ by more than a factor of {8}"},
    {kSlopeSpread, "the slopes stay within a factor of {8}"},
    {kLanczosSteps, "{four} steps of the Lanczos process"},
    {kBifurcationNear, "has A formed and factorized where it is {0.25} or more"},
    {kBifurcationWatch, "a share of {0.0625} would have reached 0.25"},
    {kBifurcationNear, "a share of 0.0625 would have reached {0.25}"},
    {kAlongPath, "(a cosine of {0.9} or more in the energy of that tangent"},
    {kPathRefinements, "of it and then up to {three} halvings of where it rises least"},
    {kLargeDisplacement, "that moves by more than {half} the size of the part"},
    {kLargeDisplacement, "warning ** beyond {0.50} of it the answer of small displacements"},
};

// Collapses every run of whitespace, line breaks included, to one blank, so that a sentence
// wrapped across README lines still matches the single-line words of kStated.
std::string oneBlank(const std::string &text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The value of a figure as the README writes it, and the significant digits it shows (a word
// states its value exactly).
struct Figure {
  double value = 0.0;
  int digits = 0; // 0: exact
};

// Words map to exact values with 0 digits; any other figure is parsed by strtod and its
// significant digits are counted from the mantissa.
Figure figure(const std::string &f) {
  if (f == "a fifth") return {0.2, 0};
  if (f == "half") return {0.5, 0};
  if (f == "three") return {3.0, 0};
  if (f == "four") return {4.0, 0};
  // digits starts at 0 here and is replaced below, after the mantissa's digits are counted.
  Figure out{std::strtod(f.c_str(), nullptr), 0};
  // The digits of the mantissa, leading zeros dropped.
  std::string mantissa = f.substr(0, f.find_first_of("eE"));
  // Only decimal digits are kept, so a sign and a point are skipped: "-1e-13" gives "1", and
  // "2.5E-01" gives "25".
  std::string digits;
  for (const char c : mantissa)
    if (c >= '0' && c <= '9') digits += c;
  // Leading zeros are not significant, but trailing ones are: "0.50" gives "050", then "50", so 2
  // digits and a limit of 0.5 to two places. A figure made only of zeros loses every digit and so
  // is compared exactly.
  digits.erase(0, digits.find_first_not_of('0'));
  out.digits = static_cast<int>(digits.size());
  return out;
}

// Whether a limit rounded to the digits of a figure is the figure.
bool states(const Figure &f, double limit) {
  // Words, and figures with no nonzero digit, must equal the limit exactly; "half" against 0.51
  // fails.
  if (f.digits == 0) return f.value == limit;
  // A zero limit has no magnitude to scale by (log10 of 0 is minus infinity), so it only matches a
  // figure of zero.
  if (limit == 0.0) return f.value == 0.0;
  // The unit is the place of the figure's last digit at the limit's own magnitude. For 1e-6 (1
  // digit) against 1.4e-6, floor(log10) is -6 and the unit is 1e-6; the limit rounds to 1e-6 and
  // matches, while 1.6e-6 rounds to 2e-6 and fails. std::abs lets a negative limit such as -1e-13
  // take the unit 1e-13.
  const double unit =
      std::pow(10.0, std::floor(std::log10(std::abs(limit))) - (f.digits - 1)); // last digit
  // The limit is rounded to a whole number of units and compared with the figure. The slack of
  // 1e-9 of a unit only absorbs the rounding of pow and the product; a figure off by one in its
  // last digit fails.
  return std::abs(f.value - std::round(limit / unit) * unit) <= 1e-9 * unit;
}

TEST(Limits, EveryFigureTheReadmeStatesIsTheLimitTheChecksUse) {
  // The README is looked for one directory above the path given by TAMOS_DOCS; if it is missing,
  // the whole test stops before any figure is checked.
  std::ifstream in(std::string(TAMOS_DOCS) + "/../README.md");
  ASSERT_TRUE(in) << "README.md not found";
  std::ostringstream whole;
  whole << in.rdbuf();
  // The README is collapsed once; each entry is then a substring search over it.
  const std::string readme = oneBlank(whole.str());
  for (const Stated &s : kStated) {
    const std::string words = s.words;
    const std::size_t open = words.find('{'), close = words.find('}');
    // An entry without a brace pair, or with '}' before '{', is a fault of the table, not of the
    // README, and it stops the test.
    ASSERT_TRUE(open != std::string::npos && close > open) << words;
    const std::string fig = words.substr(open + 1, close - open - 1);
    // The words are searched for with the braces dropped: "below {0.1}, gets" is looked for as
    // "below 0.1, gets".
    const std::string text = words.substr(0, open) + fig + words.substr(close + 1);
    // The match is exact in case and punctuation, so an edit to the README's wording fails here
    // just as a changed figure does.
    EXPECT_NE(readme.find(text), std::string::npos) << "README.md no longer says: " << text;
    // This runs even when the text was not found, so a stale entry can report two failures.
    EXPECT_TRUE(states(figure(fig), s.limit))
        << "README.md says " << fig << " where the limit is " << s.limit << ": " << text;
  }
}

// The figures are read as a reader reads them: to the digits written, and no further.
TEST(Limits, AFigureStatesALimitToTheDigitsItShows) {
  // Each row gives a figure as written, a limit, and whether the figure should state that limit
  // under the rounding rule of states.
  const struct {
    const char *fig;
    double limit;
    bool states;
  } cases[] = {
      {"1e-6", 1e-6, true},
      {"1e-6", 1.4e-6, true},
      {"1e-6", 1.6e-6, false},
      {"2.8e-14", 128 * kEps, true},
      {"2.9e-14", 128 * kEps, false},
      {"0.50", 0.5, true},
      {"2.5E-01", 0.25, true},
      {"1.0E-03", 1e-3, true},
      {"a fifth", 0.2, true},
      {"half", 0.5, true},
      {"half", 0.51, false},
      {"-1e-13", -1e-13, true},
      {"8", 8, true},
      {"8", 9, false},
  };
  // Each row goes through figure and states together, as the README test does, so the digit
  // counting and the rounding are checked as one.
  for (const auto &c : cases) EXPECT_EQ(states(figure(c.fig), c.limit), c.states) << c.fig;
}

} // namespace
} // namespace tamos
