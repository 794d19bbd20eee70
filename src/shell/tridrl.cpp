// Drilling term of the three-node shell: a penalty on the difference between the rotation of the
// corners about the element's normal and the in-plane rotation of its membrane, in the matrix
// and in the forces alike.
#include "element/element.hpp"
#include "shell/tri.hpp"

namespace tamos {

namespace {

// The drilling energy (1/2) gamma A q^T H q, q = (theta1, theta2, theta3, omega): the corners'
// differences theta_k - omega, each over a third of the area, H(k, k) = 1/3, H(k, 4) = -1/3,
// H(4, 4) = 1. (gamma A) H q are the generalized forces of q.
void drillForces(const double q[4], double ga, double p[4]) {
  const double sum = q[0] + q[1] + q[2];
  for (int k = 0; k < 3; ++k) p[k] = ga * (q[k] - q[3]) / 3.0;
  p[3] = ga * (q[3] - sum / 3.0);
}

} // namespace

void tridrl(int lo, int hi, const TriFrame &t, const TriGeom &geo, const Slots &gamma,
            DrillOperator &g, Slots &ga) {
  for (int s = lo; s <= hi; ++s) {
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 18; ++c) g(r, c, s) = 0.0;
    // The corners' rotations about the normal.
    for (int k = 1; k <= 3; ++k)
      for (int i = 1; i <= 3; ++i) g(k, 6 * (k - 1) + 3 + i, s) = t(i, 3, s);
    // The membrane's rotation (dv/dx - du/dy)/2 of the linear in-plane displacements.
    const double dndx[3] = {geo.tn1x(s), -geo.tn1x(s), 0.0};
    const double dndy[3] = {geo.tn1y(s), geo.tn2y(s), geo.tn3y(s)};
    for (int k = 1; k <= 3; ++k)
      for (int i = 1; i <= 3; ++i)
        g(4, 6 * (k - 1) + i, s) = 0.5 * (dndx[k - 1] * t(i, 2, s) - dndy[k - 1] * t(i, 1, s));
    ga(s) = gamma(s) * geo.tarea(s);
  }
}

void tridrf(int lo, int hi, const DrillOperator &g, const Slots &ga, const CornerIncrements &d,
            ShellBlock &blk) {
  for (int s = lo; s <= hi; ++s) {
    double q[4], p[4];
    for (int r = 1; r <= 4; ++r) {
      double sum = 0.0;
      for (int c = 1; c <= 18; ++c) sum += g(r, c, s) * d(c, s);
      q[r - 1] = sum;
    }
    drillForces(q, ga(s), p);
    for (int c = 1; c <= 18; ++c)
      blk.force(c, s) +=
          g(1, c, s) * p[0] + g(2, c, s) * p[1] + g(3, c, s) * p[2] + g(4, c, s) * p[3];
  }
}

void tridrk(int lo, int hi, const DrillOperator &g, const Slots &ga, ShellBlock &blk) {
  for (int s = lo; s <= hi; ++s) {
    // (gamma A) H times each column of the operator, then the operator's transpose times that.
    double hg[4][18];
    for (int c = 1; c <= 18; ++c) {
      const double q[4] = {g(1, c, s), g(2, c, s), g(3, c, s), g(4, c, s)};
      double p[4];
      drillForces(q, ga(s), p);
      for (int r = 0; r < 4; ++r) hg[r][c - 1] = p[r];
    }
    const Span<double> packed = blk.matrix(s);
    for (int i = 1; i <= 18; ++i)
      for (int j = i; j <= 18; ++j) {
        double sum = 0.0;
        for (int r = 1; r <= 4; ++r) sum += g(r, i, s) * hg[r - 1][j - 1];
        if (sum != 0.0) packed(packedPos(i, j, 18)) += sum;
      }
  }
}

} // namespace tamos
