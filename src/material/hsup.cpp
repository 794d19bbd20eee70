// Sliding supports: the stiffness and force drivers, the initial state, and the laws of types 30
// (gap with a yielding positive stopper and a hysteretic negative stopper) and 31 (a fixing that
// breaks, then a friction slider).
#include "common/fortfmt.hpp"
#include "common/records.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// A flag counts as set when its lowest bit is; the laws store -1 for set and 0 for cleared, and -1
// in two's complement has that bit set.
bool isSet(std::int32_t flag) {
  return (flag & 1) != 0;
}

[[noreturn]] void halt(std::string_view text) {
  stopRun(StopTo::screen, {text});
}

// Stop texts of the negative side of type 30 (Shift-JIS bytes).
constexpr std::string_view kPastStopper =
    "iy\x82\xAA"
    "-5\x82\xC8\x82\xCC\x82\xC9\x91\x8A\x91\xCE\x95\xCF\x88\xCA\x82\xAA"
    "0\x82\xE6\x82\xE8\x91\xE5\x82\xAB\x82\xAD\x82\xC8\x82\xC1\x82\xC4\x82\xA2\x82\xE9";
constexpr std::string_view kOpenWithForce = "iy\x82\xAA"
                                            "-5\x82\xCC\x82\xC9\x95\x9C\x8C\xB3\x97\xCD\x82\xAA"
                                            "0.0\x82\xE6\x82\xE8\x91\xE5\x82\xAB\x82\xA2";

// Snap tolerance of the position in state -5 (a single-precision 1e-5).
constexpr double kSnapOpen = static_cast<double>(1e-5f);

} // namespace

// Spends the increment du through a chain of states: each crossing moves u to the crossing point,
// resets f to zero, leaves in d only the remaining increment and goes round the loop again in the
// new state. dA is the upper gap edge and dB the negative stopper; fm is the force at the last
// reversal and uR the position where the negative stopper last lost contact.
void usrmdlt(std::int32_t n, std::int32_t &s, double &k, double k1, double k2, double k3, double du,
             double u0, double &dA, double dB, double f0, double fy, double &f, double &fm,
             double &uR, std::int32_t &a, std::int32_t &b) {
  double u = u0, d = du;
  double step = 0.0; // the last force step
  f = f0;
  for (;;) {
    switch (s) {
    case 0: { // gap open
      // In the gap k is the stored slope, zero after a lift-off and from the initial state, so f
      // normally stays where it was.
      step = k * d;
      f += step;
      if (!isSet(a)) {
        lput(screen(), n, s, a, b);
        halt("error at tscon2-iy=1");
      }
      if (!isSet(b)) {
        lput(screen(), n, s, a, b);
        halt("error at tscon2-iy=2");
      }
      // Example: dA = 0.01, u = 0.010004, d = 0.001 gives e = 0.011004 > dA. The snap sets u to
      // 0.01, so the contact step gets d = 0.001 and the 4e-6 overshoot is dropped.
      const double e = u + d; // the crossing tests take the position before the snap
      if (u - dA > 0 && u - dA < 1e-5) u = dA;
      if (dB - u > 0 && dB - u < 1e-5) u = dB;
      if (e < dB) {
        s = -1;
        b = 0;
        k = k2;
        f = 0.0;
        // The part of the increment past dB, which is negative because e < dB.
        d = (u + d) - dB;
        continue;
      }
      if (e > dA) {
        s = 3;
        a = 0;
        k = k1;
        f = 0.0;
        d = (u + d) - dA;
        continue;
      }
      return;
    }
    case 3: { // positive contact
      step = k1 * d;
      const double trial = f + step;
      if (trial < 0) { // lift-off where the force returns to zero: the new gap edge
        // x is the strain that brings f back to zero along k1, for example f = 2, k1 = 100 gives x
        // = -0.02. The gap edge dA therefore moves by any set left from yielding.
        const double x = -f / k1;
        u += x;
        dA = u;
        s = 0;
        a = -1;
        k = 0.0;
        f = 0.0;
        d -= x;
        continue;
      }
      // Past fy the rest of the increment yields at a constant force and zero tangent; dA moves
      // only at a later lift-off.
      if (trial > fy) {
        f = fy;
        k = 0.0;
        s = 1;
        return;
      }
      f = trial;
      return;
    }
    case 1: // positive stopper yielding
      // On reversal the same d is replayed in state 3 from fy, so it unloads along k1.
      if (d < 0) {
        s = 3;
        k = k1;
        f = fy;
        continue;
      }
      f = f0;
      k = 0.0;
      return;
    case -1: // negative contact, loading
      // Loading on the negative stopper follows k2 with no limit. The first positive increment
      // stores the reversal force in fm and replays d on k3.
      if (d <= 0) {
        step = k2 * d;
        f += step;
        return;
      }
      fm = f;
      k = k3;
      s = -4;
      continue;
    case -4: { // negative contact, unloading and reloading
      // These checks stop the run when the stored slope, position or sign of the force does not
      // fit negative contact.
      if (k != k3) {
        lput(screen(), n, s, u, d, k, step);
        halt("error at usrmdlt -4-01");
      }
      if (u > dB) {
        lput(screen(), n, s, u, d, k, step);
        halt("error at usrmdlt -4-02");
      }
      if (f > 0) {
        lput(screen(), n, s, u, d, k, step);
        halt("error at usrmdlt -4-03");
      }
      step = k3 * d;
      const double trial = f + step;
      if (trial < 0 && trial < fm) { // back on the loading branch past the reversal force
        s = -1;
        k = k2;
        // The strain to get back to fm along k3 is used up first, and the rest goes along k2.
        // Example: f = -5, fm = -8, k3 = 10, k2 = 2, d = -0.5 gives trial -10. The strain to fm is
        // -0.3, and f = -8 + 2(-0.2) = -8.4.
        f = fm + k2 * (d - (fm - f) / k3);
        return;
      }
      if (trial < 0) {
        f = trial;
        return;
      }
      // With f < 0 this x is positive, and the zero-force point becomes uR.
      const double x = -f / k3; // the stopper lifts off where the force returns to zero
      u += x;
      uR = u;
      s = -5;
      f = 0.0;
      d -= x;
      continue;
    }
    case -5: { // negative side open between uR and dB
      f = 0.0;
      k = 0.0;
      if (u - dB > 0 && u - dB < kSnapOpen) u = dB;
      if (u > dB) {
        lput(screen(), n, s, u, d, k, f);
        halt(kPastStopper);
      }
      if (f > 0) {
        lput(screen(), n, s, u, d, k, f);
        halt(kOpenWithForce);
      }
      const double e = u + d;
      // Recontact starts again from uR at zero force on the k3 branch.
      if (e < uR) { // contact again where it was lost
        k = k3;
        s = -4;
        u = uR;
        d = e - uR;
        f = 0.0;
        continue;
      }
      // Reaching dB sets b again, and state 0 requires that before it goes on.
      if (e >= dB) { // back in the gap
        s = 0;
        b = -1;
        u = dB;
        d = e - dB;
        k = 0.0;
        f = 0.0;
        continue;
      }
      return;
    }
    default:
      lput(screen(), n, s, k, f0, 0.0, du);
      halt("error not return usrmdlt");
    }
  }
}

// a and b both set means the fixing holds. Passing +fb clears a and passing -fb clears b. After
// that the force decays with slope -k1 to the friction level fy, with unloading branches (states
// +-5, turn force fs), sticking on k0 (state 0) and sliding at +-fy (states +-1).
void fsupport(std::int32_t n, std::int32_t &s, double &k, double k1, double k0, double fb,
              double fy, double du, double &f, double f0, double &fs, std::int32_t &a,
              std::int32_t &b) {
  double d = du;
  double step = 0.0; // the last force step
  f = f0;
  // Moves the force to the threshold along the slope, using up that part of the increment.
  auto reach = [&](double to, double slope) {
    d -= (to - f) / slope;
    f = to;
  };
  for (;;) {
    const bool sa = isSet(a), sb = isSet(b);
    if (sa && sb) { // the fixing holds (state 2)
      step = k1 * d;
      const double trial = f + step;
      if (trial > fb) {
        a = 0;
        s = 3;
        reach(fb, k1);
        k = 0.0;
        continue;
      }
      if (trial < -fb) {
        b = 0;
        s = -3;
        reach(-fb, k1);
        k = 0.0;
        continue;
      }
      f = trial;
      return;
    }
    if (!sa && !sb) halt("error at fsupport unbilivable case");
    // a cleared means the positive side broke. State codes +-3 and +-5 must match that side,
    // otherwise the switch breaks out to the stop after it.
    const bool positive = !sa; // the side that broke
    switch (s) {
    case 3:
    case -3: {
      if (positive != (s == 3)) break;
      const double sg = s == 3 ? 1.0 : -1.0;
      if (sg * d >= 0) { // decay towards the friction force
        step = -k1 * d;
        const double trial = f + step;
        if (sg * trial > fy) {
          f = trial;
          return;
        }
        // When the decay would pass the friction level, the force stops there and the rest of the
        // increment slides.
        f = sg * fy;
        k = 0.0;
        s = static_cast<std::int32_t>(sg);
        return;
      }
      // fs keeps the force where the decay turned, so that reloading past it returns to the decay
      // branch.
      fs = f;
      step = k1 * d;
      const double trial = f + step;
      if (sg * trial > fy) {
        f = trial;
        k = k1;
        s = 5 * static_cast<std::int32_t>(sg);
        return;
      }
      reach(sg * fy, k1);
      k = k0;
      s = 0;
      continue;
    }
    case 5:
    case -5: {
      if (positive != (s == 5)) break;
      const double sg = s == 5 ? 1.0 : -1.0;
      step = k1 * d;
      const double trial = f + step;
      if (sg * trial > sg * fs) { // back on the decay branch
        reach(fs, k1);
        k = 0.0;
        s = 3 * static_cast<std::int32_t>(sg);
        continue;
      }
      if (sg * trial < fy) {
        reach(sg * fy, k1);
        k = k0;
        s = 0;
        continue;
      }
      f = trial;
      return;
    }
    case 0: { // stick
      if (k != k0) halt(positive ? "error at fsupport 2-0" : "error at fsupport 3-1");
      step = k0 * d;
      const double trial = f + step;
      // The product is at most zero exactly when -fy <= trial <= fy.
      if ((trial - fy) * (trial + fy) <= 0) {
        f = trial;
        return;
      }
      // Beyond the friction level the force is clamped and the rest of the increment is spent
      // sliding.
      f = trial > fy ? fy : -fy;
      s = trial > fy ? 1 : -1;
      k = 0.0;
      return;
    }
    case 1:
    case -1: // sliding
      // Since s is +-1 here, s * fy is the signed friction force. On reversal the whole d is
      // replayed in stick from that force.
      if (s * d >= 0) {
        f = s * fy;
        k = 0.0;
        return;
      }
      f = s * fy;
      k = k0;
      s = 0;
      continue;
    default:
      break;
    }
    lput(screen(), n, s, a, b, f, step);
    halt("error not return fsupport");
  }
}

// Runs the law on local copies of the committed state only to get the new slope k. The force and
// history it computes are dropped, and types other than 30 to 32 leave k unchanged.
void hsupk(double &k, double du, Span<const std::int32_t> ip, Span<const double> rp,
           const SpringState &c) {
  using S = SpringWord::Support;
  std::int32_t s = c.state(S::Code), a = c.state(S::Positive), b = c.state(S::Negative);
  double w2 = c.his(S::Edge), w3 = c.his(S::LiftOff), w4 = c.his(S::Turn);
  const double f0 = c.force, u0 = c.deformation;
  const std::int32_t n = ip(PropInt::Direction);
  double f = 0.0;
  using U = PropReal::Usrmdlt;
  using F = PropReal::Fsupport;
  using M = PropReal::Msupport;
  switch (ip(PropInt::Type)) {
  case 30:
    k = c.his(S::Slope);
    usrmdlt(n, s, k, rp(U::K1), rp(U::K2), rp(U::K3), du, u0, w2, rp(U::NegStop), f0, rp(U::Limit),
            f, w4, w3, a, b);
    break;
  case 31:
    k = c.his(S::Slope);
    fsupport(n, s, k, rp(F::K1), rp(F::K0), rp(F::Break), rp(F::Friction), du, f, f0, w4, a, b);
    break;
  case 32:
    k = c.his(S::Slope);
    msupport(n, s, k, rp(M::K0), rp(M::KS), rp(M::KS), rp(M::Friction), rp(M::Break),
             rp(M::Residual), du, u0, f, f0, w4, rp(M::PosStop), rp(M::NegStop), a, b);
    break;
  default:
    break;
  }
}

void hsupf(Span<double> f, std::int32_t n, double du, Span<const std::int32_t> ip,
           Span<const double> rp, const SpringState &c, SpringState &t) {
  using S = SpringWord::Support;
  const std::int32_t type = ip(PropInt::Type);
  // Other types return with f and t untouched.
  if (type < 30 || type > 32) return;
  std::int32_t s = c.state(S::Code), a = c.state(S::Positive), b = c.state(S::Negative);
  double edge = c.his(S::Edge), liftOff = c.his(S::LiftOff), turn = c.his(S::Turn);
  double k = c.his(S::Slope);
  const double f0 = c.force, u0 = c.deformation;
  double force = 0.0;
  using U = PropReal::Usrmdlt;
  using F = PropReal::Fsupport;
  using M = PropReal::Msupport;
  if (type == 30)
    usrmdlt(n, s, k, rp(U::K1), rp(U::K2), rp(U::K3), du, u0, edge, rp(U::NegStop), f0,
            rp(U::Limit), force, turn, liftOff, a, b);
  else if (type == 31)
    fsupport(n, s, k, rp(F::K1), rp(F::K0), rp(F::Break), rp(F::Friction), du, force, f0, turn, a,
             b);
  else
    msupport(n, s, k, rp(M::K0), rp(M::KS), rp(M::KS), rp(M::Friction), rp(M::Break),
             rp(M::Residual), du, u0, force, f0, turn, rp(M::PosStop), rp(M::NegStop), a, b);

  // Twelve entries, six components at each end. Component n of the first end and of the second end
  // get the force with opposite signs.
  for (int i = 1; i <= 12; ++i) f(i) = 0.0;
  f(n) = -force;
  f(n + 6) = force;
  // Types 31 and 32 leave the edge and lift-off words as they found them.
  t.his(S::Edge) = edge;
  t.his(S::LiftOff) = liftOff;
  t.his(S::Turn) = turn;
  t.his(S::Slope) = k;
  t.state(S::Code) = s;
  t.state(S::Positive) = a;
  t.state(S::Negative) = b;
  t.force = force;
  // The deformation is stored as u0 + du in every state.
  t.deformation = u0 + du;
}

void hsupini(Span<double> nshis, Span<std::int32_t> insta, Span<const std::int32_t> ip,
             Span<const double> rp) {
  using S = SpringWord::Support;
  const std::int32_t type = ip(PropInt::Type);
  if (type < 30 || type > 32) return;
  // Type 31 starts with the fixing intact (code 2, both flags set), and the others start open in
  // state 0.
  insta(S::Code) = type == 31 ? 2 : 0;
  insta(S::Positive) = -1;
  insta(S::Negative) = -1;
  nshis(S::Flag) = 1.0;
  if (type == 30) {
    // Type 30 starts open with zero slope, so its first contact comes at the initial gap edge.
    nshis(S::Edge) = rp(PropReal::Usrmdlt::Gap0);
    nshis(S::LiftOff) = 0.0;
    nshis(S::Slope) = 0.0;
  } else if (type == 31) {
    nshis(S::Turn) = 0.0;
    // The intact fixing starts with its stiffness K1 as its slope.
    nshis(S::Slope) = rp(PropReal::Fsupport::K1);
  } else {
    nshis(S::Edge) = 0.0;
    nshis(S::Slope) = rp(PropReal::Msupport::K0);
  }
}

} // namespace tamos
