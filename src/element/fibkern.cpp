// Cell kernels of the fibre beams: cross products and skew matrices of the orientation vectors,
// the cell Jacobian, the strain-displacement and displacement-gradient matrices, the shear
// factors, the initial-stress terms and the trial state of a cell point.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "material/material.hpp"
#include "material/matkinds.hpp"

namespace tamos {

// Gathers, for the property number prop, the property's integer and real arrays with the model's
// block, cell, material-type and material-row tables and the control value lmreal, so that the
// cell routines take this one bundle instead of the model.
FibreTables fibreTables(const Model &m, std::int64_t prop) {
  const ControlParameters &cp = *m.cp;
  FibreTables t;
  t.ip = m.prop(prop).ints();
  t.rp = m.prop(prop).reals();
  t.isblk = m.isblk;
  t.celtb = m.celtb;
  t.mtype = m.mtype;
  t.rmtab = m.rmtab;
  t.lmreal = cp.lmreal;
  return t;
}

// Reads block record rec, counted from the property's first block, so rec = 0 is that first block.
// It fills the cell counts along and across, the total cells, the first cell, and the type and
// real row of the block's material.
FibreRecord fibreRecord(const FibreTables &t, std::int32_t rec) {
  const BlockRecordIn blk(t.isblk, std::int64_t{t.ip(PropInt::FirstBlock)} + rec);
  FibreRecord r;
  r.nt = blk.along();
  r.nw = blk.across();
  r.ncell = blk.cells();
  r.c0 = blk.firstCell();
  const std::int64_t mat = blk.material();
  r.type = t.mtype(mat);
  r.row = materialRow(t.rmtab, t.lmreal, mat).row();
  return r;
}

FibreCells fibreCells(const Analysis &an) {
  return an.cells();
}

// Forms n cross products of triples packed one after another: c(k) = a(k) x b(k). For a = (1,0,0)
// and b = (0,1,0) that gives (0,0,1); the two-node beam calls it with n = 2 for v3 = v1 x v2 at
// both nodes.
void crossv(Span<double> c, std::int32_t n, Span<const double> a, Span<const double> b) {
  for (std::int64_t k = 0; k < 3 * std::int64_t{n}; k += 3) {
    const double a1 = a[k], a2 = a[k + 1], a3 = a[k + 2];
    const double b1 = b[k], b2 = b[k + 1], b3 = b[k + 2];
    c[k] = a2 * b3 - a3 * b2;
    c[k + 1] = a3 * b1 - a1 * b3;
    c[k + 2] = a1 * b2 - a2 * b1;
  }
}

// Each node gets two 3 x 3 matrices, column-major and 9 values apart. The diagonal entries
// (offsets 0, 4 and 8) are never written, so the callers must pass zeroed storage.
void skewm(Span<const double> a, Span<const double> b, Span<double> sa, Span<double> sb,
           std::int32_t n) {
  // S(v) w = w x v: S(i, q) is component i of e_q x v.
  auto skew = [](Span<double> s, std::int64_t o, double v1, double v2, double v3) {
    s[o + 1] = -v3; // (2,1)
    s[o + 2] = v2;  // (3,1)
    s[o + 3] = v3;  // (1,2)
    s[o + 5] = -v1; // (3,2)
    s[o + 6] = -v2; // (1,3)
    s[o + 7] = v1;  // (2,3)
  };
  for (std::int64_t k = 0; k < n; ++k) {
    skew(sa, 9 * k, a[3 * k], a[3 * k + 1], a[3 * k + 2]);
    skew(sb, 9 * k, b[3 * k], b[3 * k + 1], b[3 * k + 2]);
  }
}

// Multiplies the shear rows of a 3-row column-major B by square roots, so that B^T D B carries the
// factor itself. With ky = 0.25, row 2 is halved and the shear-y stiffness is quartered. Each node
// takes 6 columns.
void shrfac(Span<double> b, double ky, double kz, double kt, std::int32_t n) {
  const double sy = std::sqrt(ky), sz = std::sqrt(kz), st = std::sqrt(kt);
  // Term (row, column) of B at b[row - 1 + 3 (column - 1)].
  auto at = [&](int row, std::int64_t col) -> double & { return b[row - 1 + 3 * (col - 1)]; };
  // Per node: row 2 (gxy) on columns 2 and 6, row 3 (gxz) on columns 3 and 5, and the torsion
  // column 4 in both shear rows.
  for (std::int64_t o = 0; o < 6 * std::int64_t{n}; o += 6) {
    at(2, o + 2) *= sy;
    at(2, o + 6) *= sy;
    at(3, o + 3) *= sz;
    at(3, o + 5) *= sz;
    at(2, o + 4) *= st;
    at(3, o + 4) *= st;
  }
}

void celjac(Mat<3, 3> &jinv, double &det, Mat<3, 3> &d1, Mat<3, 3> &d2, Span<const double> x,
            double b, double h, double y, double z, Span<const double> v1, Span<const double> v2,
            std::int32_t &status) {
  // The three covariant base vectors at mid-length, each the mean or half-difference of the two
  // nodes' values. Their determinant is the cell's volume factor.
  double g1[3], g2[3], g3[3];
  for (int c = 0; c < 3; ++c) {
    g1[c] = 0.5 * ((x[3 + c] - x[c]) + y * (v1[3 + c] - v1[c]) + z * (v2[3 + c] - v2[c]));
    g2[c] = 0.25 * b * (v1[c] + v1[3 + c]);
    g3[c] = 0.25 * h * (v2[c] + v2[3 + c]);
  }
  auto cross = [](const double *p, const double *q, double *r) {
    r[0] = p[1] * q[2] - p[2] * q[1];
    r[1] = p[2] * q[0] - p[0] * q[2];
    r[2] = p[0] * q[1] - p[1] * q[0];
  };
  double c23[3], c31[3], c12[3];
  cross(g2, g3, c23);
  cross(g3, g1, c31);
  cross(g1, g2, c12);
  det = g1[0] * c23[0] + g1[1] * c23[1] + g1[2] * c23[2];
  // The negated test also rejects a NaN determinant. On failure jinv, d1 and d2 keep whatever they
  // held and only status tells the caller.
  if (!(det > 1e-7)) {
    lput(listing(), " **determinant is too small to calculate the reverse **", "det=", det);
    status = code(TermCode::cellJacobian);
    return;
  }
  // The inverse of the matrix with rows g1, g2, g3 has the columns (g2 x g3, g3 x g1, g1 x g2) /
  // det: column m is the gradient of the natural coordinate m.
  for (int i = 1; i <= 3; ++i) {
    jinv(i, 1) = c23[i - 1] / det;
    jinv(i, 2) = c31[i - 1] / det;
    jinv(i, 3) = c12[i - 1] / det;
  }
  // d1 and d2 depend on jinv, so they are formed only after the inverse succeeded.
  celgrad(d1, d2, jinv, b, h, y, z);
}

void celgrad(Mat<3, 3> &d1, Mat<3, 3> &d2, const Mat<3, 3> &jinv, double b, double h, double y,
             double z) {
  // Row i holds the gradient component i. For each node, column 1 is the gradient of its axial
  // shape (-0.5 or +0.5 times the xi gradient), and columns 2 and 3 are the gradients of the terms
  // that multiply v1 and v2. At mid-length both nodes share the b and h parts.
  for (int i = 1; i <= 3; ++i) {
    const double gx = jinv(i, 1), ge = 0.25 * b * jinv(i, 2), gz = 0.25 * h * jinv(i, 3);
    d1(i, 1) = -0.5 * gx;
    d1(i, 2) = -0.5 * y * gx + ge;
    d1(i, 3) = -0.5 * z * gx + gz;
    d2(i, 1) = 0.5 * gx;
    d2(i, 2) = 0.5 * y * gx + ge;
    d2(i, 3) = 0.5 * z * gx + gz;
  }
}

void b0fib(Mat<3, 12> &b, const Mat<3, 3> &d1, const Mat<3, 3> &d2, Span<const double> sa,
           Span<const double> sb) {
  // Node k fills columns 6k+1 to 6k+6: three translations, then three rotations. A rotation about
  // e_q moves each director by e_q x v, which the skew matrices sa and sb hold.
  for (int k = 0; k < 2; ++k) {
    const Mat<3, 3> &d = k == 0 ? d1 : d2;
    const std::int64_t so = 9 * k;
    auto a = [&](int i, int q) { return sa[so + (i - 1) + 3 * (q - 1)]; };
    auto s = [&](int i, int q) { return sb[so + (i - 1) + 3 * (q - 1)]; };
    const int o = 6 * k;
    b(1, o + 1) = d(1, 1);
    b(2, o + 1) = d(2, 1);
    b(3, o + 1) = d(3, 1);
    b(1, o + 2) = 0.0;
    b(2, o + 2) = d(1, 1);
    b(3, o + 2) = 0.0;
    b(1, o + 3) = 0.0;
    b(2, o + 3) = 0.0;
    b(3, o + 3) = d(1, 1);
    for (int q = 1; q <= 3; ++q) {
      b(1, o + 3 + q) = d(1, 2) * a(1, q) + d(1, 3) * s(1, q);
      b(2, o + 3 + q) =
          d(2, 2) * a(1, q) + d(2, 3) * s(1, q) + d(1, 2) * a(2, q) + d(1, 3) * s(2, q);
      b(3, o + 3 + q) =
          d(3, 2) * a(1, q) + d(3, 3) * s(1, q) + d(1, 2) * a(3, q) + d(1, 3) * s(3, q);
    }
  }
}

void fibwarp(Mat<3, 12> &bm, const Mat<3, 3> &jinv, double b, double h, double wy, double wz,
             Span<const double> x, Span<const double> c, std::int32_t n) {
  // Only the first components of the two node coordinates give the length, so x must already be in
  // the local frame with the axis along x.
  const double len = x[3] - x[0];
  for (std::int32_t k = 0; k < n; ++k) {
    // The sign s takes the value -0.5 for the first node and +0.5 for the second.
    const double s = k == 0 ? -0.5 : 0.5;
    const double v[3] = {0.0, 0.5 * b * wy * s, 0.5 * h * wz * s};
    double w[3];
    for (int i = 1; i <= 3; ++i)
      w[i - 1] = jinv(i, 1) * v[0] + jinv(i, 2) * v[1] + jinv(i, 3) * v[2];
    const double ex = 2.0 / len * c[3 * k], ey = 2.0 / len * c[3 * k + 1],
                 ez = 2.0 / len * c[3 * k + 2];
    const int o = 6 * k;
    // Adds to the terms b0fib wrote, so b0fib must run first. In the two-node beam, shrfac runs
    // afterwards and scales these terms as well.
    bm(1, o + 4) += w[0] * ex;
    bm(2, o + 4) += w[1] * ex;
    bm(3, o + 4) += w[2] * ex;
    bm(2, o + 5) += w[0] * ey;
    bm(3, o + 6) += w[0] * ez;
  }
}

void gmatbm(Mat<9, 12> &g, const Mat<3, 3> &d1, const Mat<3, 3> &d2, Span<const double> sa,
            Span<const double> sb, Trace tr) {
  // Row 3(m-1)+i of G is the gradient along coordinate m of displacement component i. Columns per
  // node are laid out as in b0fib.
  g = Mat<9, 12>{};
  for (int k = 0; k < 2; ++k) {
    const Mat<3, 3> &d = k == 0 ? d1 : d2;
    const std::int64_t so = 9 * k;
    for (int m = 1; m <= 3; ++m)
      for (int i = 1; i <= 3; ++i) {
        const int row = 3 * (m - 1) + i;
        g(row, 6 * k + i) = d(m, 1);
        for (int c = 1; c <= 3; ++c)
          g(row, 6 * k + 3 + c) =
              d(m, 2) * sa[so + (i - 1) + 3 * (c - 1)] + d(m, 3) * sb[so + (i - 1) + 3 * (c - 1)];
      }
  }
  if (tr.at(3)) {
    lput(listing(), " ** G matrix **");
    for (int r = 1; r <= 9; ++r) {
      double row[12];
      for (int j = 1; j <= 12; ++j) row[j - 1] = g(r, j);
      lput(listing(), r, Span<const double>(row));
    }
  }
}

void geostf(Span<double> ks, Span<const double> g, Span<const double> sig, double w,
            std::int32_t n) {
  const std::int64_t nd = 6 * std::int64_t{n};
  const double sxx = w * sig[0], txy = w * sig[1], txz = w * sig[2];
  // G is column-major with 9 rows, so gp[0..2], gp[3..5] and gp[6..8] are the x, y and z gradients
  // of the three displacement components.
  for (std::int64_t q = 0; q < nd; ++q) {
    const double *gq = &g[9 * q];
    // Only rows p of the node blocks up to q's own are filled. For q = 7 (second node) that gives
    // last = 12; for q = 3 it gives last = 6. The caller mirrors the upper triangle afterwards.
    const std::int64_t last = 6 * (q / 6 + 1); // columns p of the node blocks up to q's
    for (std::int64_t p = 0; p < last; ++p) {
      const double *gp = &g[9 * p];
      double xx = 0, yx = 0, zx = 0;
      for (int i = 0; i < 3; ++i) {
        xx += gp[i] * gq[i];
        yx += gp[3 + i] * gq[i] + gp[i] * gq[3 + i];
        zx += gp[6 + i] * gq[i] + gp[i] * gq[6 + i];
      }
      ks[p + nd * q] += sxx * xx + txy * yx + txz * zx;
    }
  }
}

void ksrot(Mat<12, 12> &ks, const Mat<3, 3> &d1, const Mat<3, 3> &d2, Span<const double> sig,
           Span<const double> a, Span<const double> b, double w) {
  // Only the shear in z enters. For each node it adds three upper-triangle terms among the
  // rotation columns 6k+4 to 6k+6.
  const double txz = sig[2];
  for (int k = 0; k < 2; ++k) {
    const Mat<3, 3> &d = k == 0 ? d1 : d2;
    const double sa = d(1, 2) * txz, sb = d(1, 3) * txz;
    const double *ak = &a[3 * k], *bk = &b[3 * k];
    const int o = 6 * k + 3;
    ks(o + 1, o + 3) += w * (ak[0] * sa + bk[0] * sb) / 2;
    ks(o + 2, o + 2) += -w * (ak[2] * sa + bk[2] * sb);
    ks(o + 2, o + 3) += w * (ak[1] * sa + bk[1] * sb) / 2;
  }
}

namespace {
// A fibre cell's law acts on its shear in z (its axial component and shear in y elastic) when its
// material's shear law is the table; for every other type on the axial component.
constexpr auto kShearTable = [](const MaterialKind &k) { return k.shear == ShearLaw::table; };
// Bit set of the material codes whose shear law is the table. The static_assert keeps every such
// code within the 64 bits of the mask.
constexpr std::uint64_t kOnShearZ = codeMask(kShearTable);
static_assert(noCodeAbove63(kShearTable));
bool onShearZ(std::int32_t mtype) {
  return inMask(kOnShearZ, mtype);
}
// The types whose cells check their ultimate strains.
constexpr auto kChecksUltimate = [](const MaterialKind &k) { return k.ultimate; };
constexpr std::uint64_t kUltimate = codeMask(kChecksUltimate);
static_assert(noCodeAbove63(kChecksUltimate));
} // namespace

MatState cellLaw(const FibreCellsIn &c, std::int64_t r, std::int32_t mtype) {
  // A shear-panel table law acts on the shear in z, every other law on the axial component.
  const int k = onShearZ(mtype) ? CellComp::ShearZ : CellComp::Axial;
  MatState old;
  old.sig = c.stress(r)(k);
  old.eps = c.strain(r)(k);
  old.code = c.code(r);
  const Span<const double> hist = c.history(r);
  for (int h = 1; h <= CellComp::kHistory; ++h) old.h(h) = hist(h);
  return old;
}

MatState celstr(Span<double> sig, Span<const double> sigOld, const MatState &old,
                Span<const double> deps, Span<const double> row, std::int32_t mtype,
                std::int32_t &ierr) {
  const double e = row(MatReal::Modulus), g = row(MatReal::ShearModulus);
  // In the shear-table branch, ierr is left untouched.
  if (onShearZ(mtype)) {
    const MatState t = shrtab(row, old, deps[2]);
    sig[0] = e * deps[0] + sigOld[0];
    sig[1] = g * deps[1] + sigOld[1];
    sig[2] = t.sig;
    return t;
  }
  // The law sees only the axial increment deps[0], and the two shear stresses grow elastically
  // from sigOld.
  const MatState t = matstr(row, mtype, old, deps[0], ierr);
  sig[0] = t.sig;
  sig[1] = g * deps[1] + sigOld[1];
  sig[2] = g * deps[2] + sigOld[2];
  return t;
}

void celtan(double (&dm)[3], double (&sig)[3], const FibreCellsIn &c, std::int64_t r,
            Span<const double> row, std::int32_t type, const double (&de)[3], std::int32_t iter,
            std::int32_t &ierr) {
  const double e = row(MatReal::Modulus), g = row(MatReal::ShearModulus);
  // The first iterations, iter 0 and 1, skip the law: they use elastic moduli and an elastic trial
  // stress from the stored stress, and ierr is not touched.
  if (iter < 2) {
    dm[0] = e;
    dm[1] = dm[2] = g;
    const Span<const double> sgc = c.stress(r);
    sig[0] = e * de[0] + sgc(CellComp::Axial);
    sig[1] = g * de[1] + sgc(CellComp::ShearY);
    sig[2] = g * de[2] + sgc(CellComp::ShearZ);
    return;
  }
  const MatState old = cellLaw(c, r, type);
  const MatState t =
      celstr(Span<double>(sig), c.stress(r), old, Span<const double>(de), row, type, ierr);
  // The shear in y always stays elastic. Only the component that the law acts on gets its tangent
  // from the law's new state t and the old state.
  dm[1] = g;
  if (onShearZ(type)) {
    dm[0] = e;
    shrtabt(dm[2], row, t);
  } else {
    mattan(dm[0], row, type, t, old);
    dm[2] = g;
  }
}

void celtri(double (&sig)[3], double (&hist)[4], std::int32_t &cstat, const FibreCells &c,
            std::int64_t r, Span<const double> row, std::int32_t type, const double (&de)[3],
            std::int32_t pass, bool keep, std::int32_t &ierr) {
  const Span<double> sgc = c.stress(r), hic = c.history(r);
  // A nonzero pass runs the law and returns its history and code. Pass 0 gives the elastic trial
  // below.
  if (pass != 0) {
    const MatState t = celstr(Span<double>(sig), sgc, cellLaw(c, r, type), Span<const double>(de),
                              row, type, ierr);
    for (int k = 0; k < 4; ++k) hist[k] = t.hist[k];
    cstat = t.code;
    return;
  }
  const double e = row(MatReal::Modulus), g = row(MatReal::ShearModulus);
  sig[0] = e * de[0] + sgc[0];
  sig[1] = g * de[1] + sgc[1];
  sig[2] = g * de[2] + sgc[2];
  // With keep, the stored code and history are carried over. Without it, both start from zero.
  cstat = keep ? c.code(r) : 0;
  for (int k = 0; k < 4; ++k) hist[k] = keep ? hic[k] : 0.0;
}

void celcom(const FibreCells &c, std::int64_t r, const double (&sig)[3], const double (&hist)[4],
            std::int32_t cstat, const double (&eps)[3]) {
  const Span<double> sgc = c.stress(r), epc = c.strain(r), hic = c.history(r);
  for (int s = 0; s < CellComp::kComps; ++s) {
    // The stress is replaced by the trial value, but the strain is accumulated, so eps must be the
    // increment of the step.
    sgc[s] = sig[s];
    epc[s] += eps[s];
  }
  c.code(r) = cstat;
  for (int k = 0; k < CellComp::kHistory; ++k) hic[k] = hist[k];
}

namespace {
template <int N> void listRows(const Mat<3, N> &b) {
  for (int s = 1; s <= 3; ++s) {
    double row[N];
    for (int j = 1; j <= N; ++j) row[j - 1] = b(s, j);
    lput(listing(), s, "=>", Span<const double>(row));
  }
}
} // namespace

// Listing of B for the two-node beam (12 columns); the overload below serves the three-node beam
// (18 columns).
void listB(const Mat<3, 12> &b) {
  listRows(b);
}

void listB(const Mat<3, 18> &b) {
  listRows(b);
}

void ultstr(double eps, Span<const double> row, std::int32_t type, std::string_view label,
            std::int32_t id, std::int32_t &ierr) {
  // Only types flagged to check ultimate strains are tested. Both limits are read as positive
  // magnitudes.
  if (!inMask(kUltimate, type)) return;
  const double epsu = row(MatLimit::UltCompression), epsut = row(MatLimit::UltTension);
  // With epsu = 0.0035, eps = -0.004 sets the compression code. Only one code is set, compression
  // taking precedence, and ierr is otherwise left unchanged.
  if (eps < -epsu) {
    lput(listing(), "**error * ultimate strain(compress) over **", label, id);
    lput(listing(), "epsi=", eps, " epsu=", -epsu);
    ierr = code(TermCode::ultimateCompression);
  } else if (eps > epsut) {
    lput(listing(), "**error  ultimate strain(tension) over **", label, id);
    lput(listing(), "epsi=", eps, " epsut=", epsut);
    ierr = code(TermCode::ultimateTension);
  }
}

void bmatst(double len, double xi, double y, double z, double wy, double wz, Mat<3, 12> &b) {
  // n1 and n2 are the linear node shapes at xi; at xi = 0 both are 0.5. Only the listed entries
  // are written, and the rest of b keeps what it held.
  const double n1 = (1 - xi) / 2, n2 = (1 + xi) / 2, r = 1.0 / len;
  // exx
  b(1, 1) = -r;
  b(1, 7) = r;
  b(1, 5) = -z * r;
  b(1, 11) = z * r;
  b(1, 6) = y * r;
  b(1, 12) = -y * r;
  // gxy
  b(2, 2) = -r;
  b(2, 8) = r;
  b(2, 4) = -wy * r;
  b(2, 10) = wy * r;
  // The shear rows take the interpolated rotations themselves, not their derivatives, so their
  // weight changes with xi.
  b(2, 6) = -n1;
  b(2, 12) = -n2;
  // gxz
  b(3, 3) = -r;
  b(3, 9) = r;
  b(3, 4) = -wz * r;
  b(3, 10) = wz * r;
  b(3, 5) = n1;
  b(3, 11) = n2;
}

void b7lin(Mat<7, 12> &b, double len, double xi, double y, double z) {
  // Seven rows: the axial strain, two rows of twist terms scaled by z and y, then four rows of
  // node rotations interpolated at xi.
  const double n1 = (1 - xi) / 2, n2 = (1 + xi) / 2, r = 1.0 / len;
  b(1, 1) = -r;
  b(1, 5) = -z * r;
  b(1, 6) = y * r;
  b(1, 7) = r;
  b(1, 11) = z * r;
  b(1, 12) = -y * r;
  b(2, 2) = -r;
  b(2, 4) = z * r;
  b(2, 8) = r;
  b(2, 10) = -z * r;
  b(3, 3) = -r;
  b(3, 4) = -y * r;
  b(3, 9) = r;
  b(3, 10) = y * r;
  b(4, 6) = -n1;
  b(4, 12) = -n2;
  b(5, 4) = n1;
  b(5, 10) = n2;
  b(6, 5) = n1;
  b(6, 11) = n2;
  b(7, 4) = -n1;
  b(7, 10) = -n2;
}

void celfor0(Span<double> f, double y, double z, double area, double wy, double wz, double len,
             double ky, double kz, double kt, Span<const double> sig) {
  Mat<3, 12> b;
  // One point at mid-length, with the same shear scaling as the cell operators.
  bmatst(len, 0.0, y, z, wy, wz, b);
  shrfac(Span<double>(b.v), ky, kz, kt, 2);
  // The weight is area times length; for example, area 0.01 and len 2 give w = 0.02. f is added to
  // and not cleared here.
  const double w = area * len;
  for (int j = 1; j <= 12; ++j)
    f[j - 1] += w * (b(1, j) * sig[0] + b(2, j) * sig[1] + b(3, j) * sig[2]);
}

} // namespace tamos
