// Hand-built fibre sections for the section set-up tests: block records, materials and a
// model whose property records describe them.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/units.hpp"
#include "setup/sections.hpp"

namespace tamos::test {

inline double rad(double deg) {
  return deg / 180.0 * std::numbers::pi;
}

// The block records of one section, as the /sect reader and the model set-up leave them
// (material indices in the codes, word 3 the running cell count).
struct SectionKit {
  std::vector<std::int32_t> isblk;
  std::vector<double> rsblk;
  std::int32_t nb = 0, nd = 0, ncell = 0;

  SectionKit &wall(std::int32_t nt, std::int32_t nw, double y1, double z1, double y2, double z2,
                   double t1, double t2, std::int32_t mat = 1) {
    return rec(nt, nw, nt * nw, kStraight, mat, {y1, z1, y2, z2, t1, t2}, true);
  }
  // Angles in degrees.
  SectionKit &arc(std::int32_t nt, std::int32_t nw, double r1, double th1, double r2, double th2,
                  double yc, double zc, std::int32_t mat = 1) {
    return rec(nt, nw, nt * nw, kArc, mat, {r1, rad(th1), r2, rad(th2), yc, zc}, true);
  }
  SectionKit &deck(std::int32_t n, double y1, double z1, double y2, double z2, double area,
                   std::int32_t mat = 1) {
    return rec(1, n, std::max(n, 0), kStraight, mat, {y1, z1, y2, z2, 0, area}, false);
  }
  SectionKit &arcDeck(std::int32_t n, double r, double th1, double th2, double yc, double zc,
                      double area, std::int32_t mat = 1) {
    return rec(1, n, std::max(n, 0), kArc, mat, {r, rad(th1), rad(th2), yc, zc, area}, false);
  }

private:
  SectionKit &rec(std::int32_t w1, std::int32_t w2, std::int32_t cells, std::int32_t kind,
                  std::int32_t mat, std::initializer_list<double> reals, bool block) {
    assert(!block || nd == 0); // blocks come before decks
    isblk.insert(isblk.end(), {w1, w2, ncell, kind * kCodeBase + mat});
    rsblk.insert(rsblk.end(), reals);
    ncell += cells;
    (block ? nb : nd) += 1;
    return *this;
  }
};

// Material rows of 23 reals with E and G.
inline std::vector<double> materials(std::initializer_list<std::pair<double, double>> eg) {
  std::vector<double> r;
  for (auto [e, g] : eg) {
    std::vector<double> row(23, 0.0);
    row[0] = e;
    row[1] = g;
    r.insert(r.end(), row.begin(), row.end());
  }
  return r;
}

// One section over its own cell rows.
struct OneSection {
  SectionKit kit;
  std::vector<double> cells;
  SectionRecords s;
  explicit OneSection(const SectionKit &k, std::int32_t kind = 0)
      : kit(k), cells(6 * static_cast<size_t>(std::max(k.ncell, 1)), 0.0) {
    s.nb = kit.nb;
    s.nd = kit.nd;
    s.kind = kind;
    s.isblk = Span<const std::int32_t>(kit.isblk.data(), std::ssize(kit.isblk));
    s.rsblk = Span<const double>(kit.rsblk.data(), std::ssize(kit.rsblk));
    s.cells = Span<double>(cells.data(), std::ssize(cells));
  }
  double cel(std::int32_t row, int col) const { return cells[6 * (row - 1) + (col - 1)]; }
};

// A model of property records over local arrays; sections are appended in property order and
// other properties take a type code of their own.
struct SectionModel {
  std::vector<std::int32_t> iptab, isblk;
  std::vector<double> rptab, rsblk, rmtab, celtb;
  std::int32_t nprop = 0, nrec = 0, ncell = 0;
  ControlParameters cp;
  Model m;

  SectionModel &section(const SectionKit &k, std::int32_t kind = 0) {
    std::vector<std::int32_t> ip = {k.nb, k.nd, 0, nrec, 0, kind, 0, ncell};
    return prop(ip, k);
  }
  SectionModel &other(std::int32_t type) { return prop({1, 0, 0, 0, type, 0, 0, 0}, SectionKit{}); }
  // Fixes the views; extra cell rows beyond those of the sections may be asked for.
  Model &build(std::vector<double> mats, std::int32_t extraCells = 0) {
    rmtab = std::move(mats);
    celtb.assign(6 * static_cast<size_t>(ncell + extraCells), 0.0);
    m.iptab = Span<std::int32_t>(iptab);
    m.isblk = Span<std::int32_t>(isblk);
    m.rptab = Span<double>(rptab);
    m.rsblk = Span<double>(rsblk);
    m.rmtab = Span<double>(rmtab);
    m.celtb = Span<double>(celtb);
    cp.nptab = nprop;
    cp.lpint = 8;
    cp.lpreal = 24;
    cp.lmreal = 23;
    cp.nmtab = static_cast<std::int32_t>(rmtab.size() / 23);
    m.cp = &cp;
    return m;
  }
  double rp(std::int32_t p, int w) const { return rptab[24 * (p - 1) + (w - 1)]; }
  double cel(std::int32_t row, int col) const { return celtb[6 * (row - 1) + (col - 1)]; }

private:
  SectionModel &prop(const std::vector<std::int32_t> &ip, const SectionKit &k) {
    iptab.insert(iptab.end(), ip.begin(), ip.end());
    std::vector<double> rp(24, 0.0);
    for (int w = 16; w <= 24; ++w) rp[w - 1] = -7.0; // words no stage writes here
    rp[7] = rp[8] = rp[9] = 1.0;
    rptab.insert(rptab.end(), rp.begin(), rp.end());
    isblk.insert(isblk.end(), k.isblk.begin(), k.isblk.end());
    rsblk.insert(rsblk.end(), k.rsblk.begin(), k.rsblk.end());
    nrec += k.nb + k.nd;
    ncell += k.ncell;
    ++nprop;
    return *this;
  }
};

// Runs the set-up over the model with the given free lengths of the work space; returns the
// listing it wrote and the error word (99 when it was not written).
struct SecsetRun {
  std::string lst;
  std::int32_t ierr = 99;
};

inline SecsetRun runSecset(SectionModel &sm, std::int64_t freeReal, std::int64_t freeInt) {
  std::vector<double> rwk(static_cast<size_t>(std::max<std::int64_t>(freeReal, 1)) + 1);
  std::vector<std::int32_t> iwk(static_cast<size_t>(std::max<std::int64_t>(freeInt, 1)) + 1);
  SecsetRun r;
  listing().capture();
  screen().capture();
  secset(sm.m, rwk, freeReal, iwk, freeInt, r.ierr);
  r.lst = listing().captured();
  listing().close();
  screen().attach(stdout);
  return r;
}

inline std::string storageLines(const char *area, long long req, long long avail, bool ok) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "\n     ** %sstorage in %s\n           required = %10lld  available = %10lld\n\n",
                ok ? "sufficient " : "error 01 ** insufficient ", area, req, avail);
  return buf;
}

} // namespace tamos::test
