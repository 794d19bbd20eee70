// Link laws with an initial play: the one-sided pcca law and the two-sided pivo law, and the
// curve function of the nodal spring.
//
// Both link laws act on the deformation u of one local direction. With the play p closed the
// link is elastic with slope k1 and yields at the force Fy onto a line of slope k2; the initial
// yield deformation is X0 = Fy / k1 + p. Unloading from the yield line moves the yield point to
// the point of reversal, so the play grows by the permanent set.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/records.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// Parameter labels of the pcca law and its play and yield-deformation lines (Shift-JIS).
constexpr std::string_view kK1Label = "\x8F\x89\x8A\xFA\x8D\x84\x90\xAB\x81\x81";
constexpr std::string_view kK2Label = "\x93\xF1\x8E\x9F\x8D\x84\x90\xAB\x81\x81";
constexpr std::string_view kFyLabel = "\x8D\x7E\x95\x9A\x97\xCD\x81\x81";
constexpr std::string_view kPlayLabel = "\x8F\x89\x8A\xFA\x97\x56\x82\xD1\x97\xCA\x81\x81";
constexpr std::string_view kXyLabel = "\x8F\x89\x8A\xFA\x8D\x7E\x95\x9A\x95\xCF\x88\xCA\x81\x81";

} // namespace

PlayLink playLink(Span<const double> rp) {
  using W = PropReal::Pcca;
  return PlayLink{.p = rp(W::Play), .k1 = rp(W::K1), .k2 = rp(W::K2), .fy = rp(W::Yield)};
}

void pccalaw(const PlayLink &c, double du, double &k, LinkState &st, LineSink &out) {
  const double p = c.p, k1 = c.k1, k2 = c.k2, fy = c.fy;
  std::int32_t &s = st.s;
  double &f = st.f, &u = st.u, &xy = st.x1;
  if (s == 0) {
    xy = fy / k1 + p;
    u = 0.0;
    static const Format params("(2x,a,2x,e15.3,2x,a,2x,e15.3,2x,a,2x,e15.3)");
    static const Format line("(2x,a,2x,f10.3,/)");
    fput(out, params, kK1Label, k1, kK2Label, k2, kFyLabel, fy);
    fput(out, line, kPlayLabel, p);
    fput(out, line, kXyLabel, xy);
  }
  const double u1 = u + du;
  // Contact deformation: where the elastic line through the current yield point has no force.
  double ds = xy - (fy + ((xy - p) - fy / k1) * k2) / k1;
  auto yielding = [&] {
    s = 3;
    f = (xy - ds) * k1 + (u1 - xy) * k2;
    k = k2;
  };
  auto open = [&] {
    s = 1;
    f = 0.0;
    k = 0.0;
  };
  auto contact = [&] {
    f = (u1 - ds) * k1;
    k = k1;
  };

  switch (s) {
  case 2:
    if (du < 0 && u1 < ds)
      open();
    else if (du > 0 && u1 > xy)
      yielding();
    else
      contact();
    break;
  case 3:
    if (du >= 0) {
      f = (xy - ds) * k1 + (u1 - xy) * k2;
      k = k2;
    } else {
      const double fp = (xy - ds) * k1 + (u - xy) * k2;
      xy = u;
      ds = u - fp / k1;
      if (ds <= u1) {
        s = 2;
        f = fp + du * k1;
        k = k1;
      } else {
        open();
      }
    }
    break;
  default: // 0 and 1: the play is open
    if (du > 0 && u1 > xy) {
      yielding();
    } else if (du > 0 && u1 > ds) {
      s = 2;
      contact();
    } else {
      open();
    }
    break;
  }
  u = u1;
  static const Format trace("(2x,'ds=',f10.3,2x,'dy=',f10.3)");
  fput(out, trace, ds, xy);
}

void pivolaw(const PlayLink &c, double du, double &k, LinkState &st) {
  const double p = c.p, k1 = c.k1, k2 = c.k2, fy = c.fy;
  std::int32_t &s = st.s;
  double &f = st.f, &u = st.u, &xp = st.x1, &xn = st.x2;
  const double x0 = fy / k1 + p;
  if (s == 0) {
    xp = x0;
    xn = -x0;
    u = 0.0;
  }
  const double u1 = u + du;
  // Contact deformations of the two sides: p and -p until that side first yields.
  double dp = xp - ((xp - x0) * k2 + fy) / k1;
  double dn = xn - ((x0 + xn) * k2 - fy) / k1;
  auto yieldPos = [&] {
    s = 3;
    f = (xp - dp) * k1 + (u1 - xp) * k2;
  };
  auto yieldNeg = [&] {
    s = -3;
    f = (xn - dn) * k1 + (u1 - xn) * k2;
  };
  auto contactPos = [&] {
    s = 2;
    f = (u1 - dp) * k1;
  };
  auto contactNeg = [&] {
    s = -2;
    f = (u1 - dn) * k1;
  };
  auto open = [&] {
    s = 1;
    f = 0.0;
  };

  switch (s) {
  case 2:
    // A step that ends exactly on a contact or yield point of the negative side belongs to that
    // side (the force there is 0 or the negative yield force, never the positive branch's).
    if (du < 0 && dn <= u1 && u1 < dp)
      open();
    else if (du > 0 && u1 > xp)
      yieldPos();
    else if (du < 0 && u1 < xn)
      yieldNeg();
    else if (du < 0 && xn <= u1 && u1 < dn)
      contactNeg();
    else
      f = (u1 - dp) * k1;
    break;
  case -2:
    // The mirror image: a step that ends exactly on a contact or yield point of the positive
    // side belongs to that side (the force there is 0 or the positive yield force, never the
    // negative branch's).
    if (du > 0 && dn < u1 && u1 <= dp)
      open();
    else if (du < 0 && u1 < xn)
      yieldNeg();
    else if (du > 0 && u1 > xp)
      yieldPos();
    else if (du > 0 && dp < u1 && u1 <= xp)
      contactPos();
    else
      f = (u1 - dn) * k1;
    break;
  case 3:
    if (du >= 0) {
      f = (xp - dp) * k1 + (u1 - xp) * k2;
    } else if (u1 <= dn) {
      if (u1 >= xn)
        contactNeg();
      else
        yieldNeg();
    } else {
      const double fp = (xp - dp) * k1 + (u - xp) * k2;
      xp = u;
      dp = u - fp / k1;
      if (u1 < dp) {
        open();
      } else {
        s = 2;
        f = fp + du * k1;
      }
    }
    break;
  case -3:
    if (du <= 0) {
      f = (xn - dn) * k1 + (u1 - xn) * k2;
    } else if (u1 >= dp) {
      if (u1 <= xp)
        contactPos();
      else
        yieldPos();
    } else {
      const double fn = (xn - dn) * k1 + (u - xn) * k2;
      xn = u;
      dn = u - fn / k1;
      if (u1 > dn) {
        open();
      } else {
        s = -2;
        f = fn + du * k1;
      }
    }
    break;
  default: // 0 and 1: the play is open
    if (du > 0 && u1 > xp)
      yieldPos();
    else if (du < 0 && u1 < xn)
      yieldNeg();
    else if (du > 0 && u1 > dp)
      contactPos();
    else if (du < 0 && u1 < dn)
      contactNeg();
    else
      open();
    break;
  }
  switch (s) {
  case 2:
  case -2:
    k = k1;
    break;
  case 3:
  case -3:
    k = k2;
    break;
  default:
    k = p > 0 ? 0.0 : k1;
    break;
  }
  u = u1;
}

double nsprlaw(std::int32_t mode, std::int32_t n, Span<const double> x, Span<const double> y,
               double arg) {
  // Linear interpolation on segment (a, b); a segment of no length gives its end value.
  auto between = [](double xa, double ya, double xb, double yb, double at) {
    return xb == xa ? yb : ya + (yb - ya) * (at - xa) / (xb - xa);
  };
  if (mode == 0) {
    // Equally spaced table: value i at i h.
    const double h = x(1);
    if (n < 1 || arg > n * h) return 0.0;
    // Below the first point the curve runs on to the origin's side along the first segment
    // (a table of one point stays at its value).
    if (arg < h) return n < 2 ? y(1) : between(h, y(1), 2 * h, y(2), arg);
    std::int32_t i = n;
    for (std::int32_t j = 2; j <= n; ++j)
      if (j * h > arg) {
        i = j;
        break;
      }
    if (i < 2) return y(1);
    return between((i - 1) * h, y(i - 1), i * h, y(i), arg);
  }
  if (mode == 1) {
    if (n < 1 || arg > x(n)) return 0.0;
    if (n < 2) return y(1);
    std::int32_t i = n;
    for (std::int32_t j = 2; j <= n; ++j)
      if (x(j) > arg) {
        i = j;
        break;
      }
    return between(x(i - 1), y(i - 1), x(i), y(i), arg);
  }
  return std::sin(x(2) * 6.2831853 / 360 + x(1) * 6.2831853 * arg) * y(1);
}

} // namespace tamos
