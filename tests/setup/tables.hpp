// Hand-filled model tables for the set-up tests: the first placement over local work areas with
// room for the set-up's integer work space, records written by user id as the card readers
// would write them, and the listing captured while a test runs.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/units.hpp"
#include "support/counts.hpp"
#include "support/deckfixture.hpp"

namespace tamos::test {

// Captures the listing (and the screen) for the lifetime of the object.
struct Capture {
  Capture() {
    listing().capture();
    screen().capture();
  }
  ~Capture() {
    listing().close();
    screen().attach(stdout);
  }
  std::string text() const { return listing().captured(); }
  std::string screenText() const { return screen().captured(); }
};

struct Tables {
  // Counts of the model; the control parameters take them (nltype 10).
  explicit Tables(const LayoutCounts &c, std::int64_t spare = 100000) : spare(spare) {
    setCounts(cp, c);
    cp.mxlset = static_cast<std::int32_t>(c.mxlset);
    cp.lthtab = static_cast<std::int32_t>(c.lthtab);
    cp.nthtab = static_cast<std::int32_t>(c.nthtab);
    cp.nltype = 10;
    layout = placeModel(countsFrom(cp, c.mxcels));
    a.assign(static_cast<std::size_t>(layout.reqReal + 16), 0.0);
    ia.assign(static_cast<std::size_t>(layout.reqInt + spare), 0);
    m = modelViews(layout, Span<double>(a), Span<std::int32_t>(ia), cp);
  }
  Tables(const Tables &) = delete;
  Tables &operator=(const Tables &) = delete;

  // The tables that a deck has filled, copied into areas with room for the work space.
  explicit Tables(const ReadDeck &r, std::int64_t spare = 100000)
      : cp(r.cp), rb(r.rb), a(r.a), ia(r.ia), layout(r.layout), spare(spare) {
    ia.resize(static_cast<std::size_t>(layout.reqInt + spare), 0);
    m = modelViews(layout, Span<double>(a), Span<std::int32_t>(ia), cp);
  }

  Span<std::int32_t> iwk() const { return m.iwk.sub(0, spare); }

  void node(std::int32_t k, std::int32_t id, double x = 0, double y = 0, double z = 0) {
    m.idnp(k) = id;
    m.coord(3 * k - 2) = x;
    m.coord(3 * k - 1) = y;
    m.coord(3 * k) = z;
  }
  void elem(std::int32_t k, std::int32_t id, std::int32_t pid, std::int32_t n1, std::int32_t n2) {
    m.idel(k) = id;
    m.lpros(2 * k - 1) = pid;
    m.lnods(2 * k - 1) = n1;
    m.lnods(2 * k) = n2;
  }
  void beam(std::int32_t k, std::int32_t id, std::int32_t pid, std::int32_t n1, std::int32_t n2,
            std::int32_t n3) {
    m.idqb(k) = id;
    m.lproqb(2 * k - 1) = pid;
    m.lnodqb(3 * k - 2) = n1;
    m.lnodqb(3 * k - 1) = n2;
    m.lnodqb(3 * k) = n3;
  }
  void shell(std::int32_t k, std::int32_t id, std::int32_t pid, std::array<std::int32_t, 4> n) {
    m.idsh(k) = id;
    m.lpros4(2 * k - 1) = pid;
    for (int j = 0; j < 4; ++j) m.lnods4(4 * (k - 1) + j + 1) = n[static_cast<std::size_t>(j)];
  }
  // Property record p: id, type code, word 1 and the orientation vector.
  void prop(std::int32_t p, std::int32_t id, std::int32_t type, std::int32_t word1 = 0,
            std::array<double, 3> v = {0, 0, 1}) {
    m.idpro(p) = id;
    ipt(p, 5) = type;
    ipt(p, 1) = word1;
    for (int k = 0; k < 3; ++k) m.vvec(3 * (p - 1) + k + 1) = v[static_cast<std::size_t>(k)];
  }
  std::int32_t &ipt(std::int32_t p, int k) const { return m.iptab(8 * (p - 1) + k); }
  void mat(std::int32_t k, std::int32_t id) { m.idmat(k) = id; }
  void spc(std::int32_t k, std::int32_t nodeId, std::int32_t code = 111111) {
    m.ispc(2 * k - 1) = nodeId;
    m.ispc(2 * k) = code;
  }
  void ndeq(std::int32_t k, std::int32_t master, std::int32_t slave, std::int32_t code = 123456) {
    m.ndeqtb(3 * k - 2) = master;
    m.ndeqtb(3 * k - 1) = slave;
    m.ndeqtb(3 * k) = code;
  }
  void mpc(std::int32_t k, std::int32_t master, std::int32_t slave, std::int32_t code,
           std::initializer_list<std::int32_t> rowCodes = {}) {
    m.mpcnd(3 * k - 2) = master;
    m.mpcnd(3 * k - 1) = slave;
    m.mpcnd(3 * k) = code;
    int r = 1;
    for (std::int32_t c : rowCodes) m.mpcdof(6 * (k - 1) + r++) = c;
  }
  // Appends a load item of load type t (all items of one type one after the other).
  void load(int t, std::int32_t set, std::initializer_list<std::int32_t> words) {
    if (m.ltypdir(t) == 0) m.ltypdir(10 + t) = items;
    ++m.ltypdir(t);
    ++items;
    m.lsetno(items) = set;
    m.ildpnt(items) = used;
    for (std::int32_t w : words) m.ildat(++used) = w;
    m.ildpnt(items + 1) = used;
  }

  ControlParameters cp; // the counts; m reads them
  RunBlocks rb;
  std::vector<double> a;
  std::vector<std::int32_t> ia;
  FirstLayout layout;
  Model m;
  std::int64_t spare;
  std::int32_t items = 0, used = 0;
};

} // namespace tamos::test
