// The linear elastic law of type -1 (and of the other negative codes, which the post-deck check
// refuses): sig = E deps + the committed stress, no history, state code 0; its tangent is E
// (field 1), as the material kinds give every type without a tangent of its own.
#include "material/material.hpp"

namespace tamos {

MatState linel(Span<const double> row, const MatState &old, double deps) {
  MatState t = old;
  t.sig = row(MatReal::Modulus) * deps + old.sig;
  for (double &h : t.hist) h = 0.0;
  t.code = 0;
  return t;
}

} // namespace tamos
