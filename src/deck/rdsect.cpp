// Reader of the fibre sections (/sect): one property record per section and one block record
// (isblk, rsblk) per section block and per section deck, blocks first.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {

// Walls, deck lines and radial depths this short or shorter are refused.
constexpr double kMinLength = 1e-5;

// Angles are given in degrees; the records keep radians with this value of pi.
double radians(double degrees) {
  return degrees / 180.0 * 3.1415927;
}

double distance(double y1, double z1, double y2, double z2) {
  return std::sqrt((y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
}

// The integer words of a block or deck record as read: its cell divisions, the cells of the
// section before it, its kind and its material id.
struct BlockWords {
  std::int64_t along, across, before;
  std::int32_t kind, material;
};

void storeRecord(Model &m, std::int64_t b, const BlockWords &iw, const double (&rw)[6]) {
  const BlockRecord rec = m.block(b);
  rec.along() = static_cast<std::int32_t>(iw.along);
  rec.across() = static_cast<std::int32_t>(iw.across);
  rec.firstCell() = static_cast<std::int32_t>(iw.before);
  rec.setCode(iw.kind, iw.material);
  const Span<double> reals = m.blockReals(b).row();
  for (int k = 0; k < BlockReal::kWords; ++k) reals[k] = rw[k];
}

// A straight block or deck whose two end points (y1, z1) and (y2, z2), columns 21-60 of its
// card, coincide: it has no line to lay its cells or fibres along.
void wrongCentre(std::int32_t sid, const char *what, std::int32_t no, double y1, double z1,
                 double y2, double z2) {
  fput(listing(),
       "(' *** error wrong center coordinates ** sid=',i8,/,a,i4,' y1,z1=',2f12.4,"
       "' y2,z2=',2f12.4)",
       sid, what, no, y1, z1, y2, z2);
  fput(listing(),
       "(' ** /sect id=',i8,a,i4,': its end points y1, z1 and y2, z2 (columns 21-60) are one',"
       "' point; a straight ',a,' runs from the first to the second: write the two ends of',"
       "' its line')",
       sid, what, no, what[1] == 'b' ? "block" : "row of fibres");
}

// A wall without thickness has cells without area: the beam would have no section there (the
// run once ended in the analysis, naming an orientation vector or a cell Jacobian). It may taper
// to 0 at its first end (t2 of 0 or less has become t1 before). False, after the message, when
// the block's thicknesses t1, t2 give no wall.
bool wallThickness(std::int32_t sid, std::int32_t no, double t1, double t2) {
  if (t1 >= 0 && t2 >= 0 && std::max(t1, t2) > 0) return true;
  fput(listing(),
       "(' ** error ** /sect id=',i8,' block no.=',i4,': thickness t1, t2 =',1p,2e12.4,"
       "' (columns 61-80); a wall needs a thickness above 0 at one end at least, and',"
       "' none below 0')",
       sid, no, t1, t2);
  return false;
}

// The six values of block `no` of section sid, as read (straight: y1, z1, y2, z2, t1, t2; arc: r1,
// theta1, r2, theta2 in degrees, yc, zc), checked and brought to what the block record stores: a
// t2 of 0 or less becomes t1, the angles radians. Each fault is an error of the block's card.
void blockValues(DeckState &s, std::int32_t sid, std::int32_t no, std::int32_t kind,
                 double (&r)[6]) {
  if (kind == BlockInt::kStraight) {
    if (distance(r[0], r[1], r[2], r[3]) <= kMinLength) {
      wrongCentre(sid, " block no.=", no, r[0], r[1], r[2], r[3]);
      cardError(s);
    }
    if (r[5] <= 0) r[5] = r[4];
    if (!wallThickness(sid, no, r[4], r[5])) cardError(s);
    return;
  }
  if (r[2] - r[0] <= kMinLength) {
    fput(listing(), "(' *** error wrong radius **',/,' block no.=',i8,' r1=',f12.4,' r2=',f12.4)",
         no, r[0], r[2]);
    cardError(s);
  }
  r[1] = radians(r[1]);
  r[3] = radians(r[3]);
}

} // namespace

void rdsect(CardStream &in, DeckState &s, std::int32_t ncard) {
  Model &m = s.m;
  const std::int64_t capacity =
      std::min(m.isblk.size() / BlockInt::kWords, m.rsblk.size() / BlockReal::kWords);
  for (std::int32_t sec = 0; sec < ncard; ++sec) {
    // Header: (4I10, 12I1, 3X, I10, 3R10, 2R10, I10, 3R10) over the first 155 columns. The
    // integer of columns 56-65, the reals of 96-115 and the integer of 116-125 have no effect: a
    // value there (the orientation vector written 10 columns to the right puts its z there) is
    // warned about.
    const Card &h = in.next();
    FieldCursor f(h);
    const std::int32_t id = f.i(10), defmat = f.i(10), nb = f.i(10), nd = f.i(10);
    f.skip(15); // the pin flags, read below, and three blank columns
    f.noEffectI(10);
    double v[3];
    for (double &x : v) x = f.r(10);
    f.noEffectR(10);
    f.noEffectR(10);
    f.noEffectI(10);
    double factor[3];
    for (double &x : factor) x = f.r(10);

    const std::int64_t b0 = s.c.blocks;
    const std::int32_t p = newProperty(in, s, id, 0);
    const PropRecord pr = propRecord(s, p);
    pr.word(PropInt::Blocks) = nb;
    pr.word(PropInt::Decks) = nd;
    pr.word(PropInt::FirstBlock) = static_cast<std::int32_t>(b0);
    pr.word(PropInt::Kind) = 0;
    pr.word(PropInt::Pins) = pinCode(h, 41, id, s);
    if (std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]) <= 0) {
      v[0] = 0.0;
      v[1] = 0.0;
      v[2] = 1.0;
    }
    for (int k = 0; k < 3; ++k) pr.vvec()(k + 1) = v[k];
    // The shear factors in y and z and of the torsion.
    for (int k = 0; k < 3; ++k) pr.reals()(PropReal::ShearY + k) = factor[k] > 0 ? factor[k] : 1.0;

    // The pre-scan refuses negative counts; should one reach here it reads no card and stores
    // no record.
    const std::int64_t nblk = std::max(nb, 0), ndck = std::max(nd, 0);
    if (b0 + nblk + ndck > capacity)
      stopRun(StopTo::both, {" ** error ** /sect: more section blocks than the pre-scan counted"});

    std::int64_t cells = 0; // cells of the section before the record
    for (std::int64_t i = 1; i <= nblk; ++i) {
      FieldCursor g(in.next());
      const std::int32_t nt = std::max(g.i(10), 1), nw = std::max(g.i(10), 1);
      double r[6];
      for (double &x : r) x = g.r(10);
      const std::int32_t mat = g.i(10);
      const std::int32_t kind = g.i(10) < 0 ? BlockInt::kArc : BlockInt::kStraight;
      blockValues(s, id, static_cast<std::int32_t>(i), kind, r);
      storeRecord(m, b0 + i, {nt, nw, cells, kind, mat == 0 ? defmat : mat}, r);
      cells += std::int64_t{nt} * nw;
    }

    for (std::int64_t j = 1; j <= ndck; ++j) {
      // (2I10, 7R10, I10): a straight deck takes the first five reals, an arc deck all but the
      // third; the one it does not take has no effect.
      const Card &c = in.next();
      FieldCursor g(c);
      const std::int32_t n = g.i(10), mat = g.i(10);
      const std::int32_t kind = intAt(c, 91, 10) < 0 ? BlockInt::kArc : BlockInt::kStraight;
      double r[7] = {};
      for (int k = 0; k < 7; ++k) {
        if (kind == BlockInt::kStraight ? k >= 5 : k == 2)
          g.noEffectR(10);
        else
          r[k] = g.r(10);
      }
      double w[BlockReal::kWords] = {};
      auto word = [&w](BlockReal::Word k) -> double & { return w[k - 1]; };
      if (kind == BlockInt::kStraight) {
        if (n >= 2 && distance(r[0], r[1], r[2], r[3]) <= kMinLength) {
          wrongCentre(id, " deck no.=", static_cast<std::int32_t>(j), r[0], r[1], r[2], r[3]);
          cardError(s);
        }
        word(BlockReal::Y1) = r[0];
        word(BlockReal::Z1) = r[1];
        word(BlockReal::Y2) = r[2];
        word(BlockReal::Z2) = r[3];
        word(BlockReal::PointArea) = r[4];
      } else {
        // r, theta1, (unused), theta2, A, yc, zc on the card.
        word(BlockReal::PointRadius) = r[0];
        word(BlockReal::PointAngle1) = radians(r[1]);
        word(BlockReal::PointAngle2) = radians(r[3]);
        word(BlockReal::PointCentreY) = r[5];
        word(BlockReal::PointCentreZ) = r[6];
        word(BlockReal::PointArea) = r[4];
      }
      storeRecord(m, b0 + nblk + j, {1, n, cells, kind, mat}, w);
      cells += n;
    }
    s.c.blocks = static_cast<std::int32_t>(b0 + nblk + ndck);
  }
}

} // namespace tamos
