// The termination codes: the values of the error word `ierr` with which a run ends, and the one
// table that says what each means and what usually cures it.
//
// TAMOS_TERM_CODES below is the table: one row per code, and a row per kind of count. A code's
// row, CODE(name, value, reason, cure), makes the enumerator TermCode::name of that value and its
// entry in kTermCodes: the one message that explains it and its usual cure. A count of errors
// (N > 0) is no single value: its rows, COUNT(kind, label, reason, cure), say at which stage it
// comes. The termination line (termin) reads the rows, and so does the user documentation: the
// build writes the table of docs/codes.md from them (tools/doccodes.cpp), and a test checks it.
//
// A new code is one row here, and the routine that sets it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tamos {

// clang-format off
#define TAMOS_TERM_CODES(CODE, COUNT) \
  CODE(normal, 0, \
       "normal termination: every load case ran to its end", \
       "none") \
  COUNT(inputCount, "N > 0 (before the analysis)", \
        "N input errors: the deck, or the model it makes, is refused; the listing names each error, most with the line of its card", \
        "correct the cards that the listing names (the listing's \"input error count=\" gives N when the deck reader found them)") \
  COUNT(analysisCount, "N > 0 (in the analysis)", \
        "N prestress items that cannot be applied (after \" after psload ierr=\"), or N cells of three-node beams whose Jacobian is not positive; the listing names the elements", \
        "give prestress only to fibre beams, elastic beams and trusses, within their sections; check the geometry and section of the three-node beams named") \
  CODE(storage, -1, \
       "insufficient storage: the model or its analysis needs more of the work areas (or of the factorization's room, or of the take links' history table) than there is; the listing and the screen say how much", \
       "make the model smaller (fewer nodes, elements, cells or load items); a model with a large skyline profile gains from the renumbering (do not turn it off on /debu)") \
  CODE(restartOtherModel, -2, \
       "the restart file named on /rest or /init belongs to another model: its counts, node ids or coordinates are not the deck's", \
       "restart with the deck that wrote the check point, unchanged, or write a new check point") \
  CODE(restartDamaged, -3, \
       "the restart file named on /rest or /init is damaged (its records, its check record or its saved increment); the listing and the screen say what is wrong", \
       "write the check point again with the run that made it") \
  CODE(degenerateElement, -4, \
       "an element's frame is degenerate: its nodes at one place, a zero orientation vector or one along the element, a truss chord shortened to nothing, an axial member's dof word not 1 to 6; the listing and the screen name the element", \
       "correct the element's nodes or its property's orientation vector (/prop, /gpro, /sect), or take smaller increments") \
  CODE(cellJacobian, -5, \
       "the Jacobian of a fibre cell of a two-node beam is not positive (\"determinant is too small to calculate the reverse\"): the element or its section has no extent", \
       "check the element's length and the section's cells (their areas and positions), and the shear modulus of the material (columns 21-30 of /mate)") \
  CODE(nonFinite, -7, \
       "a value that is not finite (not a number, or an infinity) in a solution, a residual, an element's forces or stiffness or a committed state, or a result beyond the single precision of the result files; the listing and the screen name where", \
       "look for a material constant or a load that makes no sense (a zero that a law divides by), or a model that is unstable") \
  CODE(thicknessTangent, -8, \
       "a four-node shell whose layer tangent has no thickness-normal stiffness (a Drucker-Prager layer); the listing and the screen name the element", \
       "check the Drucker-Prager constants of the shell's material, or take smaller increments") \
  CODE(stressReversal, -9, \
       "a trilinear law (types 0, 2, 9) reversed its stress past the other side's yield stress within one increment (\" fatal error incremental stress ... larger than smax\")", \
       "take smaller increments (more of them on /anal), or give the material a law that takes the reversal (types 5, 19, 30)") \
  CODE(ultimateCompression, -10, \
       "a fibre cell of a concrete law (types 1, 2, 3) passed its ultimate compressive strain at the state an increment converged to; the listing names the element", \
       "the section has crushed: the load is beyond the member's capacity, or the ultimate strain (card 2 of /mate) is too small") \
  CODE(ultimateTension, -11, \
       "a fibre cell of a concrete law (types 1, 2, 3) passed its ultimate tensile strain at the state an increment converged to; the listing names the element", \
       "the load is beyond the member's capacity, or the ultimate tensile strain (card 2 of /mate) is too small") \
  CODE(mechanism, -12, \
       "the loads are carried by no element: a linear solution that leaves a load on an equation constrained automatically, that moves along a mechanism that rounding alone holds (refinement steps at a pivot near zero keep moving it and move its elements rigidly), whose pivot was lost to cancellation (the same steps bend its elements: the stiffnesses that meet there differ by about what double precision holds, and the answer is not to be trusted), or that keeps more of what a dof's forces come to than their rounding where the model shows such a mechanism; a nodal force on a dof that no element stiffens (incremental analysis), or enforced displacements that move a mechanism of the model without any force; the step's results are written, and the screen and the listing say where", \
       "support the model where its loads can move it (/supp, six digits per node), and check what should stiffen the dof named: the elements' keywords and moduli, their sections (area, Iy, Iz; the cells of a fibre section across and along; the thickness points and corner thicknesses of a shell); where the screen says a pivot was lost to cancellation, make the stiff member rigid (a rigid link or /ndeq) or bring the contrast below about 1e12") \
  CODE(arcLength, -30, \
       "a load case of the arc length method (method digit 1 on /anal) carries loads other than forces: initial strains, creep, prestress, shell layer stresses or enforced displacements", \
       "give such loads a case of method 0") \
  CODE(restartMissing, 2222, \
       "the restart file named on /rest or /init is not in the working directory", \
       "run the deck that writes the check point (/ckpo) first, in the same directory, or correct the file name") \
  CODE(noConvergence, 9999, \
       "an increment did not converge within the passes allowed (columns 1-10 of /anal), or its last correction, above the work tolerance, carried a fibre cell past its ultimate strain; the listing has each pass's residual", \
       "take smaller increments, allow more passes, or loosen the tolerances (/anal); a load beyond the structure's capacity never converges")
// clang-format on

#define TAMOS_TERM_ENUMERATOR(name, value, reason, cure) name = (value),
#define TAMOS_TERM_NO_ENUMERATOR(kind, label, reason, cure)
enum class TermCode : std::int32_t {
  TAMOS_TERM_CODES(TAMOS_TERM_ENUMERATOR, TAMOS_TERM_NO_ENUMERATOR)
};
#undef TAMOS_TERM_ENUMERATOR
#undef TAMOS_TERM_NO_ENUMERATOR

constexpr std::int32_t code(TermCode t) {
  return static_cast<std::int32_t>(t);
}

// Where a code comes from: a count of errors (N > 0) of the input and set-up stages or of the
// analysis, or one of the fixed codes.
enum class TermKind : std::int8_t { fixed, inputCount, analysisCount };

struct TermRow {
  TermKind kind;
  TermCode code;           // the fixed code (normal for the counts)
  std::string_view name;   // the enumerator's name (empty for the counts)
  std::string_view label;  // the code as the documentation lists it
  std::string_view reason; // the one message that explains it
  std::string_view cure;   // what usually cures it
};

#define TAMOS_TERM_FIXED_ROW(name, value, reason, cure)                                            \
  TermRow{TermKind::fixed, TermCode::name, #name, #value, reason, cure},
#define TAMOS_TERM_COUNT_ROW(kind, label, reason, cure)                                            \
  TermRow{TermKind::kind, TermCode::normal, "", label, reason, cure},
inline constexpr std::array kTermCodes{
    TAMOS_TERM_CODES(TAMOS_TERM_FIXED_ROW, TAMOS_TERM_COUNT_ROW)};
#undef TAMOS_TERM_FIXED_ROW
#undef TAMOS_TERM_COUNT_ROW

// The row of the error word `ierr` a run ended with; `analysis` tells the counts of the analysis
// from those of the input. A value that is no code has no row (nullptr).
constexpr const TermRow *termRow(std::int32_t ierr, bool analysis) {
  for (const TermRow &r : kTermCodes)
    if (r.kind == TermKind::fixed && code(r.code) == ierr) return &r;
  // A positive value that is no fixed code (as 2222 and 9999 are) is a count.
  const TermKind count = analysis ? TermKind::analysisCount : TermKind::inputCount;
  for (const TermRow &r : kTermCodes)
    if (ierr > 0 && r.kind == count) return &r;
  return nullptr;
}

namespace detail {
// Every code has one row: two rows of one value would give the termination line two reasons.
constexpr bool termCodesDistinct() {
  for (std::size_t i = 0; i < kTermCodes.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (kTermCodes[i].kind == TermKind::fixed && kTermCodes[j].kind == TermKind::fixed &&
          kTermCodes[i].code == kTermCodes[j].code)
        return false;
  return true;
}
} // namespace detail
static_assert(detail::termCodesDistinct(), "two rows of the termination codes share a value");

} // namespace tamos
