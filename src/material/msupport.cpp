// Sliding support of type 32: a friction slider between two stoppers that can break.
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

bool isSet(std::int32_t flag) {
  return (flag & 1) != 0;
}

[[noreturn]] void halt(std::string_view text) {
  stopRun(StopTo::screen, {text});
}

} // namespace

void msupport(std::int32_t n, std::int32_t &s, double &k, double k0, double ks, double kd,
              double fy, double fu, double fr, double du, double u0, double &f, double f0,
              double &fm, double dP, double dM, std::int32_t &a, std::int32_t &b) {
  double d = du;
  double step = 0.0; // the last force step
  f = f0;
  // Moves the force to the threshold along the slope, using up that part of the increment.
  auto reach = [&](double to, double slope) {
    d -= (to - f) / slope;
    f = to;
  };
  // The position of the slider at the end of the step decides whether it meets a stopper.
  const double p = u0 + du;

  for (;;) {
    // The stage follows from the flags: 1 both stoppers intact, 2 the positive one broken,
    // 3 the negative one broken, 4 both broken.
    const int stage = isSet(a) ? (isSet(b) ? 1 : 3) : (isSet(b) ? 2 : 4);
    const double fp = stage == 2 || stage == 4 ? fr : fy;   // positive friction limit
    const double fn = stage == 3 || stage == 4 ? -fr : -fy; // negative friction limit

    switch (s) {
    case 0: { // stick
      step = k0 * d;
      const double trial = f + step;
      if (trial > fp) {
        reach(fp, k0);
        s = 1;
        continue;
      }
      if (trial < fn) {
        reach(fn, k0);
        s = -1;
        continue;
      }
      f = trial;
      return;
    }
    case 1:
    case -1: { // sliding
      if (s * d < 0) {
        k = k0;
        s = 0;
        continue;
      }
      if (stage == 1) {
        if (p > dP) {
          if (s != 1) halt("error at msupport 1-1");
          k = ks;
          s = 3;
          d = p - dP;
          continue;
        }
        if (p < dM) {
          if (s != -1) halt("error at msupport 1-2");
          k = ks;
          s = -3;
          d = p - dM;
          continue;
        }
      } else if (stage == 2) {
        if (p <= dM) {
          if (s != -1) halt("error at msupport 2-3");
          f = -fy;
          k = ks;
          s = -3;
          d = p - dM;
          continue;
        }
      } else if (stage == 3) {
        if (p > dP) {
          if (s != 1) halt("error at msupport 3-3");
          f = fy;
          k = ks;
          s = 3;
          d = p - dP;
          continue;
        }
      }
      k = 0.0; // no stopper: the force stays at its friction limit
      return;
    }
    case 3: { // contact with the positive stopper
      if (stage != 1 && stage != 3) break;
      step = ks * d;
      const double trial = f + step;
      if (stage == 1) {
        if (trial < fy) {
          reach(fy, ks);
          k = k0;
          s = 0;
          continue;
        }
        if (trial > fu) { // the stopper breaks
          reach(fu, ks);
          k = -ks;
          a = 0;
          s = 4;
          continue;
        }
        f = trial;
        return;
      }
      if (trial > fu) {
        reach(fu, ks);
        k = 0.0;
        a = 0;
        s = 4;
        continue;
      }
      if (trial >= fy) {
        f = trial;
        return;
      }
      reach(fy, ks);
      k = k0;
      s = 0;
      continue;
    }
    case -3: { // contact with the negative stopper
      if (stage != 1 && stage != 2) break;
      step = ks * d;
      const double trial = f + step;
      if (stage == 1) {
        if (trial > -fy) {
          reach(-fy, ks);
          k = k0;
          s = 0;
          continue;
        }
        if (trial < -fu) {
          reach(-fu, ks);
          k = -ks;
          b = 0;
          s = -4;
          continue;
        }
        f = trial;
        return;
      }
      if (trial < -fu) {
        reach(-fu, ks);
        k = 0.0;
        b = 0;
        s = -4;
        continue;
      }
      if (trial <= -fy) {
        f = trial;
        return;
      }
      reach(-fy, ks);
      k = k0;
      s = 0;
      continue;
    }
    case 4: { // decay after the positive stopper broke
      if (stage != 2 && stage != 4) break;
      if (d >= 0) {
        step = -kd * d;
        const double trial = f + step;
        if (trial > fr) {
          f = trial;
          if (stage == 4) k = 0.0;
          return;
        }
        reach(fr, -kd);
        k = 0.0;
        s = 1;
        continue;
      }
      step = ks * d;
      const double trial = f + step;
      if (trial > fr) {
        fm = f;
        f = trial;
        k = ks;
        s = 5;
        return;
      }
      reach(fr, ks);
      k = k0;
      s = 0;
      continue;
    }
    case 5: { // unloading and reloading from the positive decay branch
      if (stage != 2 && stage != 4) break;
      step = ks * d;
      const double trial = f + step;
      if (trial > fm) {
        reach(fm, ks);
        s = 4;
        if (stage == 2) k = 0.0;
        continue;
      }
      if (trial < fr) {
        reach(fr, ks);
        k = k0;
        s = 0;
        continue;
      }
      f = trial;
      return;
    }
    case -4: { // decay after the negative stopper broke
      if (stage != 3 && stage != 4) break;
      if (d <= 0) {
        step = -kd * d;
        const double trial = f + step;
        if (trial < -fr) {
          f = trial;
          k = 0.0;
          return;
        }
        reach(-fr, -kd);
        k = 0.0;
        s = -1;
        continue;
      }
      step = ks * d;
      const double trial = f + step;
      if (trial < -fr) {
        fm = f;
        f = trial;
        k = ks;
        s = -5;
        return;
      }
      reach(-fr, ks);
      k = k0;
      s = 0;
      continue;
    }
    case -5: { // unloading and reloading from the negative decay branch
      if (stage != 3 && stage != 4) break;
      step = ks * d;
      const double trial = f + step;
      if (trial < fm) {
        reach(fm, ks);
        s = -4;
        continue;
      }
      if (trial <= -fr) {
        f = trial;
        return;
      }
      reach(-fr, ks);
      k = k0;
      s = 0;
      continue;
    }
    default:
      break;
    }
    // A state that the stage does not have.
    if (stage == 1) {
      lput(screen(), n, s, a, b);
      halt("error at msupport 2-1");
    }
    lput(screen(), n, s, f, step);
    halt("error not return msupport");
  }
}

} // namespace tamos
