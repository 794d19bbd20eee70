// The load case of the linear analysis as its driver and its verdict see it: the state every case
// starts from, and force passes at the displacements solved for from that state.
#pragma once

#include <cstdint>

#include "analysis/analysis.hpp"

namespace tamos {

// The internal forces fint (by equation) of a pass over the elements at the displacements ddisp
// from the state the case started with, in the linear analysis's pass: elastic, at the initial
// geometry; commit: the pass commits the state. Returns the error word of the pass.
// With `magnitudes` not empty the pass adds there the magnitudes of the elements' forces (sum over
// the elements of |f_e| at each equation number).
std::int32_t internalForces(const Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                            std::int32_t neqns, bool commit, Trace tr,
                            Span<double> magnitudes = {});

// The state every load case starts from: every state word at its initial value and the shell
// corner normals built anew. Returns the error word of stinit.
std::int32_t initialState(const Model &m, Analysis &a, const StateRows &rows);

// Brings load case icase back to the state it started with: the initial state and its prestress.
// False when that fails (ierr).
bool restartCase(const Model &m, Analysis &a, const StateRows &rows, std::int32_t icase,
                 std::int32_t &ierr);

// The initial state marks every gap closed; the one stiffness of this analysis takes each gap as
// its initial distance leaves it (closed at or below the gap length, open above), as the force
// pass will find it.
void gapsAsFormed(const Model &m, Analysis &a);

// Internal forces at the displacements ddisp from the state the case started with, and the
// residual rload - fint at every equation number. commit: the pass commits the state (the one
// that gives the case its results). Returns the error word of the pass or of a residual that is
// not finite.
std::int32_t forcePass(const Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                       std::int32_t neqns, bool commit, Trace tr, Span<double> magnitudes = {});

} // namespace tamos
