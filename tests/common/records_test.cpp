#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "common/layout.hpp"
#include "common/records.hpp"

namespace tamos {
namespace {

// The block record's code word carries the kind and the material together; the set-up rewrites
// the material of a record in place, so the writer and the readers must agree on the split.
TEST(BlockRecords, WordsSitWhereTheModelFileListsThemAndTheCodeSplitsBack) {
  std::vector<std::int32_t> isblk(8, 0);
  const BlockRecord rec(Span<std::int32_t>(isblk), 2);
  rec.along() = 3;
  rec.across() = 4;
  rec.firstCell() = 5;
  rec.setCode(BlockInt::kArc, 17);
  EXPECT_EQ(isblk, (std::vector<std::int32_t>{0, 0, 0, 0, 3, 4, 5, 1000017}));

  const BlockRecordIn in = rec; // a reader sees what the writer wrote
  EXPECT_EQ(in.kind(), BlockInt::kArc);
  EXPECT_EQ(in.material(), 17);
  EXPECT_EQ(in.cells(), 12);

  // The set-up turns the id into an index without touching the kind.
  rec.setCode(rec.kind(), 2);
  EXPECT_EQ(isblk[7], 1000002);
  rec.setCode(BlockInt::kStraight, 999999);
  EXPECT_EQ(in.kind(), BlockInt::kStraight);
  EXPECT_EQ(in.material(), 999999);
}

// Row r of every table that is a plain run of words starts at word (r - 1) * length + 1 of the
// table, as the model, check-point and result files lay them out; the named words of the small
// records are the documented word numbers.
TEST(RowViews, EveryRowStartsAtItsDocumentedWordAndHasItsDocumentedLength) {
  std::vector<double> reals(400);
  std::vector<std::int32_t> ints(400);
  std::iota(reals.begin(), reals.end(), 1.0); // word k holds k
  std::iota(ints.begin(), ints.end(), 1);
  const Span<double> r(reals);
  const Span<std::int32_t> i(ints);

  Model m;
  m.coord = m.coord0 = m.vvec = m.mpctb = m.shax = m.shthk = r;
  m.lnods = m.lnodqb = m.lnods4 = m.lcprt = m.mpcdof = i;
  Analysis an;
  an.leqns = an.leqqb = i;
  an.elfor = an.qbfor = an.dvec1 = an.dvecq1 = r;

  struct Row {
    const char *what;
    double first; // the word number of its first word
    std::int64_t size;
    double got;
    std::int64_t gotSize;
  };
  auto at = [](const char *what, double first, std::int64_t size, auto s) {
    return Row{what, first, size, static_cast<double>(s(1)), s.size()};
  };
  const Row rows[] = {
      at("xyz(3)", 7, 3, m.xyz(3)),
      at("xyz0(2)", 4, 3, m.xyz0(2)),
      at("orientation(4)", 10, 3, m.orientation(4)),
      at("mpc(2)", 37, 36, m.mpc(2)),
      at("shellNormals(2)", 13, 12, m.shellNormals(2)),
      at("shellThickness(3)", 9, 4, m.shellThickness(3)),
      at("nodeDofs(coord, 3)", 13, 6, nodeDofs(m.coord, 3)),
      at("elementForces(2)", 13, 12, an.elementForces(2)),
      at("qbeamForces(2)", 19, 18, an.qbeamForces(2)),
      at("endVectors1(3)", 13, 6, an.endVectors1(3)),
      at("qbeamVectors1(2)", 10, 9, an.qbeamVectors1(2)),
      at("elementNodes(3)", 5, 2, m.elementNodes(3)),
      at("qbeamNodes(2)", 4, 3, m.qbeamNodes(2)),
      at("shellNodes(2)", 5, 4, m.shellNodes(2)),
      at("lcPrint(2)", 6, 5, m.lcPrint(2)),
      at("mpcColumns(2)", 7, 6, m.mpcColumns(2)),
      at("elementEqs(2)", 13, 12, an.elementEqs(2)),
      at("qbeamEqs(2)", 19, 18, an.qbeamEqs(2)),
  };
  for (const Row &row : rows) {
    EXPECT_EQ(row.got, row.first) << row.what;
    EXPECT_EQ(row.gotSize, row.size) << row.what;
  }

  // Two-word and three-word records, by name.
  m.lpros = m.ispc = m.mpcnd = m.ndeqtb = i;
  EXPECT_EQ(m.elementRef(3).property(), 5);
  EXPECT_EQ(m.elementRef(3).stateRow(), 6);
  EXPECT_EQ(m.support(2).node(), 3);
  EXPECT_EQ(m.support(2).code(), 4);
  EXPECT_EQ(m.mpcPair(2).master(), 4);
  EXPECT_EQ(m.ndeqPair(2).slave(), 5);
  EXPECT_EQ(m.ndeqPair(2).code(), 6);
  EXPECT_EQ(m.lcPrint(1)(LcPrintInt::Displacements), 1);
  EXPECT_EQ(m.lcPrint(1)(LcPrintInt::Loads), 5);
}

// A spring row loads as values, word for word, and puts back exactly the words a mask selects:
// the words a family keeps in every pass, or all of them in a commit.
TEST(SpringRows, LoadAndStoreOnlyTheWordsTheMaskSelects) {
  std::vector<double> nsst1 = {0, 1.5}, nsst2 = {0, 2.5}, nsst3 = {0, 3.5};
  std::vector<double> nshis(10);
  std::vector<std::int32_t> insta(6);
  std::iota(nshis.begin(), nshis.end(), 10.0);
  std::iota(insta.begin(), insta.end(), 20);
  Analysis an;
  an.nsst1 = Span<double>(nsst1);
  an.nsst2 = Span<double>(nsst2);
  an.nsst3 = Span<double>(nsst3);
  an.nshis = Span<double>(nshis);
  an.insta = Span<std::int32_t>(insta);
  const SpringState c = an.springRow(2).load();
  EXPECT_EQ(c.largest, 1.5);
  EXPECT_EQ(c.deformation, 2.5);
  EXPECT_EQ(c.force, 3.5);
  for (int w = 1; w <= 5; ++w) EXPECT_EQ(c.his(w), 14.0 + w) << w;
  for (int w = 1; w <= 3; ++w) EXPECT_EQ(c.state(w), 22 + w) << w;

  SpringState t = c;
  t.largest = t.deformation = t.force = -1;
  for (int w = 1; w <= 5; ++w) t.his(w) = -w;
  for (int w = 1; w <= 3; ++w) t.state(w) = -w;
  // The oons link keeps its trial branch and its reversal point in every pass.
  an.springRow(2).store(t, SpringWord::Oons::kEveryPass);
  EXPECT_EQ(nshis, (std::vector<double>{10, 11, 12, 13, 14, 15, 16, -3, -4, 19}));
  EXPECT_EQ(insta, (std::vector<std::int32_t>{20, 21, 22, 23, -2, 25}));
  EXPECT_EQ(nsst1[1], 1.5);
  EXPECT_EQ(nsst2[1], 2.5);
  EXPECT_EQ(nsst3[1], 3.5);
  // A commit keeps the whole trial state; row 1 is not touched.
  an.springRow(2).store(t, SpringWords::all);
  EXPECT_EQ(nshis, (std::vector<double>{10, 11, 12, 13, 14, -1, -2, -3, -4, -5}));
  EXPECT_EQ(insta, (std::vector<std::int32_t>{20, 21, 22, -1, -2, -3}));
  EXPECT_EQ(nsst1, (std::vector<double>{0, -1}));
  EXPECT_EQ(nsst2, (std::vector<double>{0, -1}));
  EXPECT_EQ(nsst3, (std::vector<double>{0, -1}));
}

} // namespace
} // namespace tamos
