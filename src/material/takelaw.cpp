// The three hysteresis laws of the take link: a symmetric bilinear law with a nearly flat yield
// branch (takelw1), a piecewise-linear law with two breakpoints on each side (takelw2) and a
// degrading law whose unloading stiffness falls with the largest deformation and whose reloading
// aims at the previous peak of the other side (takelw3).
//
// takelw1 and takelw3 share the elastic stiffness k0 = Fy / dy, the yield-branch stiffness
// kp = k0 x 1e-5 (the single-precision constant) and the yield lines F = c + kp u (positive) and
// F = kp u - c (negative), c = Fy - dy kp.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/fortfmt.hpp"
#include "common/records.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

constexpr double kYieldRatio = 9.999999747378752e-06;

// Loop-number label of the operator pause of takelw2 (Shift-JIS).
constexpr std::string_view kLoopLabel = "\x83\x8B\x81\x5B\x83\x76\x94\xD4\x8D\x86\x3D\x20";

} // namespace

TakeHistory::TakeHistory() {
  clear();
}

void TakeHistory::clear() {
  // calloc hands out zero pages that are only touched when a row is.
  rows_.reset(static_cast<TakeRecord *>(std::calloc(kTakeRows, sizeof(TakeRecord))));
  if (!rows_) memoryStop("the history of the take links");
  spare_ = TakeRecord{};
}

TakeLink takeLink(Span<const double> rp) {
  using W = PropReal::Take;
  const double w = std::trunc(rp(W::Law));
  TakeLink c;
  c.law = w == 2.0 ? 2 : w == 3.0 ? 3 : 1;
  c.fy = rp(W::Yield);
  c.dy = rp(W::YieldDef);
  c.a = rp(W::Exponent);
  c.p1 = rp(W::P1);
  c.d1 = rp(W::D1);
  c.p2 = rp(W::P2);
  c.d2 = rp(W::D2);
  c.n1 = rp(W::N1);
  c.e1 = rp(W::E1);
  c.n2 = rp(W::N2);
  c.e2 = rp(W::E2);
  return c;
}

void takelw1(const TakeLink &law, double du, double &k, LinkState &st) {
  const double fy = law.fy, dy = law.dy;
  std::int32_t &s = st.s;
  double &f = st.f, &u = st.u;
  const double k0 = fy / dy, kp = k0 * kYieldRatio, c = fy - dy * kp;
  const double u1 = u + du;
  auto elastic = [&] {
    s = 1;
    k = k0;
    f += du * k0;
  };
  auto yieldPos = [&] {
    s = 2;
    k = kp;
    f = fy + (u1 - dy) * kp;
  };
  auto yieldNeg = [&] {
    s = 4;
    k = kp;
    f = -fy + (u1 + dy) * kp;
  };
  // Elastic after yielding on the positive (3) or the negative (5) side.
  auto afterYield = [&] {
    const double fe = f + du * k0;
    if (s == 3 ? (du < 0 && fe < kp * u1 - c) : (du <= 0 && fe < kp * u1 - c)) {
      s = 4;
      f = kp * u1 - c;
      k = kp;
    } else if (s == 3 ? (du >= 0 && fe > c + kp * u1) : (du > 0 && fe > c + kp * u1)) {
      s = 2;
      f = c + kp * u1;
      k = kp;
    } else {
      f = fe;
      k = k0;
    }
  };

  switch (s) {
  case 0:
    if (std::abs(u1) <= dy)
      elastic();
    else if (u1 > dy)
      yieldPos();
    else
      yieldNeg();
    break;
  // A reversal from a yield line unloads elastically up to the opposite line and goes on along
  // it, as the elastic states after yielding do, so that no step carries the force past a yield
  // line.
  case 2:
    if (f >= c + kp * u) {
      if (du < 0) {
        s = 3;
        afterYield();
      } else {
        k = kp;
        f += du * kp;
      }
    } else {
      s = 3;
      afterYield();
    }
    break;
  case 4:
    if (f <= kp * u - c) {
      if (du > 0) {
        s = 5;
        afterYield();
      } else {
        k = kp;
        f += du * kp;
      }
    } else {
      s = 5;
      afterYield();
    }
    break;
  case 3:
  case 5:
    afterYield();
    break;
  default: // 1 and any state outside 1 to 5: elastic before yielding
    if (u1 > dy && du >= 0)
      yieldPos();
    else if (u1 < -dy && du <= 0)
      yieldNeg();
    else
      elastic();
    break;
  }
  u = u1;
}

void takelw2Step(const TakeLink &law, double du, double &k, LinkState &st) {
  const double p1 = law.p1, d1 = law.d1, p2 = law.p2, d2 = law.d2;
  const double n1 = law.n1, e1 = law.e1, n2 = law.n2, e2 = law.e2;
  std::int32_t &s = st.s;
  double &f = st.f, &u = st.u;
  const double k0 = (p1 - n1) / (d1 - e1);
  const double kPos = (p2 - p1) / (d2 - d1);
  const double kNeg = (n2 - n1) / (e2 - e1);
  const double u1 = u + du;
  if (s == 0) k = k0;
  // The middle range includes both of its breakpoints.
  if (e1 <= u1 && u1 <= d1) {
    s = 1;
    k = k0;
    f += du * k0;
  } else if (u1 > d1) {
    s = 2;
    k = kPos;
    f = p1 + kPos * (u1 - d1);
  } else {
    s = 4;
    k = kNeg;
    f = n1 + kNeg * (u1 - e1);
  }
  u = u1;
}

void takelw2(const TakeLink &law, double du, double &k, LinkState &st) {
  takelw2Step(law, du, k, st);
  if (k < 0) {
    // A falling branch: the operator looks at the loop and resumes the run with any line.
    static const Format pause("(a,i4,5x,a,e14.3)");
    fput(screen(), pause, kLoopLabel, st.s, "k = ", k);
    screen().flush();
    std::string line;
    std::getline(std::cin, line);
  }
}

void takelw3(const TakeLink &law, double du, double &k, LinkState &st, TakeHistory &hist,
             std::int32_t row) {
  const double fy = law.fy, dy = law.dy, a = law.a;
  std::int32_t &s = st.s;
  double &f = st.f, &u = st.u;
  const double k0 = fy / dy, kp = k0 * kYieldRatio, c = fy - dy * kp;
  const bool inTable = row >= 1 && row <= kTakeRows;
  TakeRecord &stored = inTable ? hist.row(row) : hist.spare();
  TakeRecord h = stored;

  // 1. The extremes take in the committed state (they start from it on the first call).
  if (s == 0 || !inTable) {
    h.maxU = h.minU = u;
    h.maxF = h.minF = f;
  } else {
    h.maxU = std::max(h.maxU, u);
    h.minU = std::min(h.minU, u);
    h.maxF = std::max(h.maxF, f);
    h.minF = std::min(h.minF, f);
  }
  // 2. The peaks of the two sides.
  const double uP = std::max(dy, h.maxU), fP = std::max(fy, h.maxF);
  const double uN = std::min(-dy, h.minU), fN = std::min(-fy, h.minF);
  // 3. Unloading stiffness from either side; a side never left stays at k0.
  auto unloadPos = [&] { return h.maxU == 0.0 ? k0 : k0 * std::pow(std::abs(dy / h.maxU), a); };
  auto unloadNeg = [&] { return h.minU == 0.0 ? k0 : k0 * std::pow(std::abs(dy / h.minU), a); };

  const double u1 = u + du;
  const double upper = c + u1 * kp, lower = u1 * kp - c;
  // 4. Unloading with ku past zero force: reloading from the zero point towards the other
  //    side's peak. Returns that branch's stiffness and sets the force.
  auto towards = [&](double ku, bool positive) {
    const double u0 = ku == 0.0 ? u : u - f / ku;
    const double run = std::abs((positive ? uP : uN) - u0);
    const double kr = run == 0.0 ? k0 : std::abs(positive ? fP : fN) / run;
    f = (u1 - u0) * kr;
    return kr;
  };
  auto primaryPos = [&] {
    s = 2;
    f = upper;
    k = kp;
  };
  auto primaryNeg = [&] {
    s = 5;
    f = lower;
    k = kp;
  };
  // Unloading from states 2 and 3 (ku = kuP) or 7, 9 and 10 (ku = kuI) past zero: state 4 or 11.
  auto crossToNeg = [&](double ku, std::int32_t to) {
    const double kr = towards(ku, false);
    if (to == 4)
      h.k4 = kr;
    else
      h.k11 = kr;
    s = to;
    k = kr;
  };
  // Unloading from states 5 and 6 (kuN) past zero: state 7; from 4, 8 and 11 (kuJ): state 9.
  auto crossToPos = [&](double ku, std::int32_t to) {
    const double kr = towards(ku, true);
    if (to == 7)
      h.k7 = kr;
    else
      h.k9 = kr;
    s = to;
    k = kr;
  };
  // Reversal on a branch towards the negative peak (4 or 11): inner unloading of state 8.
  auto innerFromNeg = [&](double kBranch, std::int32_t from) {
    h.kuJ = unloadNeg();
    h.fa = f;
    h.ua = u;
    h.ka = kBranch;
    h.ra = from;
    const double ft = f + du * h.kuJ;
    if (from == 4 ? ft > 0 : ft >= 0) {
      crossToPos(h.kuJ, 9);
    } else {
      s = 8;
      f = ft;
      k = h.kuJ;
    }
  };
  // Reversal on a branch towards the positive peak (7 or 9): inner unloading of state 10.
  auto innerFromPos = [&](double kBranch, std::int32_t from) {
    h.kuI = unloadPos();
    h.fb = f;
    h.ub = u;
    h.kb = kBranch;
    h.rb = from;
    const double ft = f + du * h.kuI;
    if (ft <= 0) {
      crossToNeg(h.kuI, 11);
    } else {
      s = 10;
      f = ft;
      k = h.kuI;
    }
  };

  switch (s) {
  case 2: // positive primary
    if (du > 0) {
      k = kp;
      f += du * kp;
    } else {
      h.kuP = unloadPos();
      const double ft = f + du * h.kuP;
      if (ft <= 0) {
        crossToNeg(h.kuP, 4);
      } else {
        s = 3;
        f = ft;
        k = h.kuP;
      }
    }
    break;
  case 3: { // unloading from 2
    const double ft = f + du * h.kuP;
    if (du < 0 && ft <= 0) {
      crossToNeg(h.kuP, 4);
    } else if (du >= 0 && upper < ft) {
      primaryPos();
    } else {
      f = ft;
      k = h.kuP;
    }
    break;
  }
  case 5: // negative primary
    if (du < 0) {
      k = kp;
      f += du * kp;
    } else {
      h.kuN = unloadNeg();
      const double ft = f + du * h.kuN;
      if (ft < 0) {
        s = 6;
        f = ft;
        k = h.kuN;
      } else {
        crossToPos(h.kuN, 7);
      }
    }
    break;
  case 6: { // unloading from 5
    const double ft = f + du * h.kuN;
    if (du < 0) {
      if (ft >= lower) {
        f = ft;
        k = h.kuN;
      } else {
        primaryNeg();
      }
    } else if (du > 0) {
      if (ft < 0) {
        f = ft;
        k = h.kuN;
      } else {
        crossToPos(h.kuN, 7);
      }
    } else {
      k = h.kuN;
    }
    break;
  }
  case 4: // reloading towards the negative peak
    if (du < 0) {
      const double ft = f + du * h.k4;
      if (ft >= lower) {
        f = ft;
        k = h.k4;
      } else {
        primaryNeg();
      }
    } else if (du > 0) {
      innerFromNeg(h.k4, 4);
    } else {
      k = h.k4;
    }
    break;
  case 7: // reloading towards the positive peak
    if (du > 0) {
      const double ft = f + du * h.k7;
      if (ft <= upper) {
        f = ft;
        k = h.k7;
      } else {
        primaryPos();
      }
    } else {
      innerFromPos(h.k7, 7);
    }
    break;
  case 8: { // inner unloading from 4 or 11
    const double ft = f + du * h.kuJ;
    if (du < 0) {
      const double fr = (u1 - h.ua) * h.ka + h.fa;
      if (fr <= ft) {
        f = ft;
        k = h.kuJ;
      } else {
        s = h.ra;
        f = fr;
        k = h.ka;
      }
    } else if (du > 0) {
      if (ft >= 0) {
        crossToPos(h.kuJ, 9);
      } else {
        f = ft;
        k = h.kuJ;
      }
    } else {
      k = h.kuJ;
    }
    break;
  }
  case 9: // reloading towards the positive peak from 8
    if (du > 0) {
      const double ft = f + du * h.k9;
      if (ft <= upper) {
        f = ft;
        k = h.k9;
      } else {
        primaryPos();
      }
    } else if (du < 0) {
      innerFromPos(h.k9, 9);
    } else {
      k = h.k9;
    }
    break;
  case 10: { // inner unloading from 7 or 9
    const double ft = f + du * h.kuI;
    if (du < 0) {
      if (ft <= 0) {
        crossToNeg(h.kuI, 11);
      } else {
        f = ft;
        k = h.kuI;
      }
    } else {
      const double fr = (u1 - h.ub) * h.kb + h.fb;
      if (fr < ft) {
        s = h.rb;
        f = fr;
        k = h.kb;
      } else {
        f = ft;
        k = h.kuI;
      }
    }
    break;
  }
  case 11: // reloading towards the negative peak from 10
    if (du < 0) {
      const double ft = f + du * h.k11;
      if (ft >= lower) {
        f = ft;
        k = h.k11;
      } else {
        primaryNeg();
      }
    } else {
      innerFromNeg(h.k11, 11);
    }
    break;
  default: // 0, 1 and any state outside 1 to 11: by position alone
    if (std::abs(u1) <= dy) {
      s = 1;
      k = k0;
      f += du * k0;
    } else if (u1 > dy) {
      primaryPos();
    } else {
      primaryNeg();
    }
    break;
  }

  // A branch followed past the peak it aims at (a crossing of zero force or a return to a
  // reloading branch within one step) ends on the yield line it passed, where the next step
  // would put it: no step leaves the force beyond a yield line.
  if (s != 2 && s != 5) {
    if (f > upper)
      primaryPos();
    else if (f < lower)
      primaryNeg();
  }

  stored = h;
  u = u1;
  if (k < 0) k = kp;
}

} // namespace tamos
