// End forces of the general elastic beam in a co-rotational form, which no path reaches: the
// strains are measured in frames that follow the element.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

void timmat(Span<double> fg, Span<double> fn, Span<double> strain, double e, double g,
            Span<const double> w, Span<const double> du, Span<const double> x, const Mat<3, 3> &to,
            const Mat<3, 3> &tn, Span<const double> strain0, double alp, std::int32_t id,
            Trace tr) {
  // Half chord at the end of the step, half rotation difference, half initial chord.
  double v[3], r[3], vi[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = ((x[3 + i] + du[6 + i]) - (x[i] + du[i])) / 2;
    r[i] = (du[9 + i] - du[3 + i]) / 2;
    vi[i] = (x[3 + i] - x[i]) / 2;
  }
  // B0 (rows: the 12 dofs; columns: three translational and three rotational measures). The
  // rotation rows carry half of S(v) (S(v) a = v x a) in the translational columns, so that a
  // rigid rotation of both ends strains nothing.
  Mat<12, 6> b;
  for (int c = 1; c <= 3; ++c) {
    b(c, c) = -0.5;
    b(6 + c, c) = 0.5;
    b(3 + c, 3 + c) = -0.5;
    b(9 + c, 3 + c) = 0.5;
  }
  Mat<3, 3> sv;
  skew3(sv, Span<const double>(v));
  for (int c = 1; c <= 3; ++c)
    for (int s = 1; s <= 3; ++s) b(3 + c, s) = b(9 + c, s) = 0.5 * sv(s, c);

  lput(listing(), "id=", id, " alp=", alp);
  lput(listing(), " ** B0 matrix(in timmat) *** ", " alp=", alp);
  for (int s = 1; s <= 6; ++s) {
    double col[12];
    for (int i = 1; i <= 12; ++i) col[i - 1] = b(i, s);
    lput(listing(), Span<const double>(col));
  }
  if (tr.at(3)) {
    lput(listing(), "elid=", id);
    lput(listing(), "** global ddisp **", du.sub(0, 12));
    lput(listing(), " ** v(1-3)", Span<const double>(v));
    lput(listing(), " ** vp(1-3)", Span<const double>(vi));
    for (const Mat<3, 3> *m : {&to, &tn}) {
      lput(listing(), m == &to ? " To-matrix" : " Tn-matrix");
      for (int i = 1; i <= 3; ++i) lput(listing(), (*m)(i, 1), (*m)(i, 2), (*m)(i, 3));
    }
  }

  // Rotational measures: the mean of both frames' axes; translational: the initial frame's.
  for (int c = 1; c <= 3; ++c) {
    double s = 0;
    for (int i = 1; i <= 3; ++i) s += r[i - 1] * (to(i, c) + tn(i, c));
    strain[2 + c] = s / (2 * alp) + strain0[2 + c];
  }
  double wv[3];
  for (int s = 1; s <= 3; ++s) {
    double sum = 0;
    for (int i = 1; i <= 12; ++i) sum += b(i, s) * du[i - 1];
    wv[s - 1] = sum / alp;
  }
  for (int s = 1; s <= 3; ++s)
    strain[s - 1] = to(1, s) * wv[0] + to(2, s) * wv[1] + to(3, s) * wv[2] + strain0[s - 1];
  if (tr.at(2)) {
    lput(listing(), " ** bareps(1-6) **", strain0.sub(0, 6));
    lput(listing(), " ** strain(1-6) **", strain.sub(0, 6));
  }
  Mat<6, 6> d;
  dmatbm(d, e, g, w);
  if (tr.at(3)) {
    lput(listing(), "  ***D matrix ***");
    for (int i = 1; i <= 6; ++i) {
      double row[6];
      for (int j = 1; j <= 6; ++j) row[j - 1] = d(i, j);
      lput(listing(), Span<const double>(row));
    }
  }

  // Section forces, turned into the end-of-step frame, then to the ends through B0.
  double f[6], gv[6];
  for (int i = 1; i <= 6; ++i) {
    double s = 0;
    for (int j = 1; j <= 6; ++j) s += d(i, j) * strain[j - 1];
    f[i - 1] = s;
  }
  for (int o = 0; o < 6; o += 3)
    for (int i = 1; i <= 3; ++i)
      gv[o + i - 1] = tn(i, 1) * f[o] + tn(i, 2) * f[o + 1] + tn(i, 3) * f[o + 2];
  for (int i = 1; i <= 12; ++i) {
    double s = 0;
    for (int k = 1; k <= 6; ++k) s += b(i, k) * gv[k - 1];
    fg[i - 1] = 2 * s;
  }
  lput(listing(), " ** forint(1-6) (global)**", Span<const double>(gv));
  lput(listing(), " ** global internal forces **", fg.sub(0, 12));
  for (int o = 0; o < 12; o += 3)
    for (int c = 1; c <= 3; ++c)
      fn[o + c - 1] = tn(1, c) * fg[o] + tn(2, c) * fg[o + 1] + tn(3, c) * fg[o + 2];
}

} // namespace tamos
