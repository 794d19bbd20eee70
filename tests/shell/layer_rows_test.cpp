// The layer rows of a run: where a point's words lie, and that a commit writes those of its own
// slots and point only.
#include <gtest/gtest.h>

#include <vector>

#include "shell/shell.hpp"

namespace tamos {
namespace {

TEST(ShellLayers, PlacesComponentOfGroupOfPointOfSlot) {
  const struct {
    std::int32_t lshsta, base;
    int s, k, g, c;
    std::int64_t word;
  } cases[] = {
      {24, 0, 1, 1, 1, 1, 1},       // first word of the first shell
      {48, 0, 2, 1, 4, 6, 72},      // last word of point 1 of the second shell
      {48, 1, 1, 2, 1, 1, 73},      // a block starting at the second shell
      {48, 2, 3, 2, 3, 5, 233},     // 4 * 48 + 24 + 12 + 5
      {264, 5, 16, 11, 4, 6, 5544}, // last word of shell 21: 21 * 264 (11-point sections)
  };
  for (const auto &t : cases) {
    ShellState st;
    st.lshsta = t.lshsta;
    EXPECT_EQ(ShellLayers(st, t.base, 1, 16).word(t.s, t.k, t.g, t.c), t.word)
        << "s=" << t.s << " k=" << t.k << " g=" << t.g << " c=" << t.c;
  }
}

// Shells 2 to 4 (block base 1, slots 1 to 3) with two thickness points; the run is slots 2 and 3.
// Word w of every array starts at -w; the point's words of slot s are 48 s + 24 (k - 1) +
// 6 (g - 1) + c.
struct Rows {
  static constexpr int kLshsta = 48, kBase = 1, kLo = 2, kHi = 3;
  std::vector<double> sg, hs, es;
  ShellState st;
  Rows() {
    for (auto *v : {&sg, &hs, &es}) {
      v->resize(kLshsta * 4);
      for (std::size_t w = 1; w <= v->size(); ++w) (*v)[w - 1] = -static_cast<double>(w);
    }
    st.sgsh = Span<double>(sg);
    st.hssh = Span<double>(hs);
    st.essh = Span<double>(es);
    st.lshsta = kLshsta;
  }
  ShellLayers layers() const { return {st, kBase, kLo, kHi}; }
  // Slot s's component c of point (k, g), or 0 when word w is no word of the run's point.
  static int comp(std::size_t w, int k, int g, int &s) {
    for (s = kLo; s <= kHi; ++s)
      for (int c = 1; c <= 6; ++c)
        if (static_cast<int>(w) == 48 * s + 24 * (k - 1) + 6 * (g - 1) + c) return c;
    return 0;
  }
};

TEST(ShellLayers, CommitWritesOnlyThePointOfTheRunsSlots) {
  Rows r;
  TensorSlots sig, eps;
  HistorySlots his;
  for (int s = 1; s <= kSlots; ++s)
    for (int c = 1; c <= 6; ++c) {
      sig(c, s) = 100 * s + c;
      his(c, s) = 200 * s + c;
      eps(c, s) = 300 * s + c;
    }
  r.layers().commit(2, 3, sig, his, eps);
  for (std::size_t w = 1; w <= r.sg.size(); ++w) {
    int s = 0;
    const int c = Rows::comp(w, 2, 3, s);
    const double old = -static_cast<double>(w);
    EXPECT_EQ(r.sg[w - 1], c ? 100 * s + c : old) << "word " << w;
    EXPECT_EQ(r.hs[w - 1], c ? 200 * s + c : old) << "word " << w;
    EXPECT_EQ(r.es[w - 1], c ? 300 * s + c : old) << "word " << w;
  }

  // The strain grown by the increment; the stresses and histories as given.
  Rows g;
  g.layers().commitIncrement(1, 2, sig, his, eps);
  for (std::size_t w = 1; w <= g.es.size(); ++w) {
    int s = 0;
    const int c = Rows::comp(w, 1, 2, s);
    const double old = -static_cast<double>(w);
    EXPECT_EQ(g.sg[w - 1], c ? 100 * s + c : old) << "word " << w;
    EXPECT_EQ(g.es[w - 1], c ? old + 300 * s + c : old) << "word " << w;
  }

  // Group 4 the mean of groups 1 to 3: here the value of group 2, -(w - 12).
  Rows m;
  m.layers().commitMean(2);
  for (std::size_t w = 1; w <= m.hs.size(); ++w) {
    int s = 0;
    const int c = Rows::comp(w, 2, 4, s);
    const double old = -static_cast<double>(w);
    for (const std::vector<double> *v : {&m.sg, &m.hs, &m.es})
      EXPECT_EQ((*v)[w - 1], c ? old + 12 : old) << "word " << w;
  }
}

} // namespace
} // namespace tamos
