// Node rotation columns of the strain operator of the four-node shell.
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// Rows `first`..`last` of columns c..c+2: b := d x b, all three old entries read first.
void crossRows(BmatSlots &bmat, int c, const Slots &dx, const Slots &dy, const Slots &dz, int lo,
               int hi, int first, int last) {
  for (int r = first; r <= last; ++r)
    for (int s = lo; s <= hi; ++s) {
      const double b1 = bmat(r, c, s), b2 = bmat(r, c + 1, s), b3 = bmat(r, c + 2, s);
      bmat(r, c, s) = dy(s) * b3 - dz(s) * b2;
      bmat(r, c + 1, s) = dz(s) * b1 - dx(s) * b3;
      bmat(r, c + 2, s) = dx(s) * b2 - dy(s) * b1;
    }
}

} // namespace

void bopnod(BmatSlots &bmat, int c, const Slots &dx, const Slots &dy, const Slots &dz, int lo,
            int hi) {
  crossRows(bmat, c, dx, dy, dz, lo, hi, 3, 8);
}

void bgpnod(BmatSlots &bmat, int c, const Slots &dx, const Slots &dy, const Slots &dz, int lo,
            int hi) {
  crossRows(bmat, c, dx, dy, dz, lo, hi, 1, 2);
}

} // namespace tamos
