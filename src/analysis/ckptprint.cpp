// The model print of a check point: hashes of the model data that shape a saved state, so that a
// restart can tell a deck that only shares the mesh and the counts of the saved model.
//
// The hashes are part of the file format: a file's print is compared with the one this code takes
// of the deck, so what each part covers, and the order in which it is hashed, must stay as they
// are, or the check points of earlier runs are refused as of another model. Data that a later
// edition adds to the print go into a record of their own.
#include <cassert>
#include <cstring>

#include "analysis/analysis.hpp"
#include "analysis/ckpt.hpp"

namespace tamos {

namespace {

// 64-bit FNV-1a over the bytes given, each array preceded by its length so that words cannot
// move from one array to the next unseen.
class Hasher {
public:
  void bytes(const void *data, std::int64_t n) {
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::int64_t k = 0; k < n; ++k) {
      h_ ^= p[k];
      h_ *= 0x100000001b3ull;
    }
  }
  void word(std::int64_t v) { bytes(&v, sizeof v); }
  template <class T> void array(Span<T> s) {
    word(s.size());
    bytes(s.data(), s.size() * std::int64_t{sizeof(T)});
  }
  std::uint64_t value() const { return h_; }

private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// The words of `count` items of a load type of fixed width (View::kInts integers, View::kReals
// reals each).
template <template <class, class> class V> void fixedItems(Hasher &h, const LoadSlot &s) {
  using View = V<const std::int32_t, const double>;
  h.array(s.items.sub(0, View::kInts * std::int64_t{s.count}));
  h.array(s.values.sub(0, View::kReals * std::int64_t{s.count}));
}

void loadItems(Hasher &h, const LoadSlot &s, std::int32_t slot) {
  switch (slot) {
  case kSlotForce:
  case kSlotEnforced:
    fixedItems<NodeLoadItem>(h, s);
    break;
  case kSlotElement:
    fixedItems<ElemLoadItem>(h, s);
    break;
  case kSlotPrestress: {
    PrestressItems walk(s.items, s.values, s.count);
    PrestressItem it;
    while (walk.next(it)) {
      h.word(it.e);
      h.word(it.m);
      h.array(it.nums);
      h.array(it.vals);
    }
    break;
  }
  case kSlotStrain:
  case kSlotCreep:
    fixedItems<CellLoadItem>(h, s);
    break;
  case kSlotPressure:
    fixedItems<PressureItem>(h, s);
    break;
  case kSlotAccel:
    fixedItems<AccelItem>(h, s);
    break;
  case kSlotLayer:
    fixedItems<LayerStressItem>(h, s);
    break;
  default:
    break;
  }
}

} // namespace

const char *printPartName(ModelPrint::Part p) {
  switch (p) {
  case ModelPrint::materials:
    return "material rows";
  case ModelPrint::properties:
    return "property records";
  case ModelPrint::sections:
    return "section records";
  case ModelPrint::shells:
    return "shell thicknesses and axes";
  case ModelPrint::elements:
    return "elements (ids, nodes, properties)";
  case ModelPrint::supports:
    return "supports and constraints";
  case ModelPrint::loads:
  case ModelPrint::kParts:
    break;
  }
  return "loads";
}

ModelPrint modelPrint(const Model &m, const std::array<std::int32_t, 6> &isets, std::int32_t kanal,
                      const std::array<std::int32_t, 2> &saved) {
  const ControlParameters &cp = *m.cp;
  ModelPrint p;
  p.kanal = kanal;
  auto part = [&p](ModelPrint::Part k, auto &&add) {
    Hasher h;
    add(h);
    p.hash[k] = h.value();
  };
  part(ModelPrint::materials, [&m](Hasher &h) {
    h.array(m.idmat);
    h.array(m.mtype);
    h.array(m.rmtab);
    h.array(m.nsptb);
  });
  part(ModelPrint::properties, [&m](Hasher &h) {
    h.array(m.idpro);
    h.array(m.iptab);
    h.array(m.rptab);
    h.array(m.vvec);
  });
  part(ModelPrint::sections, [&m](Hasher &h) {
    h.array(m.isblk);
    h.array(m.rsblk);
  });
  // A shell's axes follow from its corner nodes and their coordinates, which the reader compares
  // on their own.
  part(ModelPrint::shells, [&m, &cp](Hasher &h) {
    h.word(cp.numels);
    for (std::int64_t s = 1; s <= cp.numels; ++s) {
      const std::int32_t pr = m.shellRef(s).property();
      assert(pr >= 1 && pr <= cp.nptab);
      const PropRecord prop = m.prop(pr);
      for (int k = 1; k <= 4; ++k) {
        const double t = prop.thickness(k);
        h.bytes(&t, sizeof t);
      }
      h.array(m.shellNodes(s));
    }
    h.array(m.thtab);
  });
  part(ModelPrint::elements, [&m, &cp](Hasher &h) {
    h.array(m.idAll);
    h.array(m.lnods);
    h.array(m.lnodqb);
    h.array(m.lnods4);
    const std::int64_t all = std::int64_t{cp.numel} + cp.numqb + cp.numels;
    for (std::int64_t e = 1; e <= all; ++e) h.word(m.ref(e).property());
  });
  part(ModelPrint::supports, [&m, &isets](Hasher &h) {
    h.array(m.ispc);
    h.array(Span<const std::int32_t>(isets.data(), 6));
    h.array(m.msnd);
    h.array(m.ndeqtb);
    h.array(m.mpcnd);
    h.array(m.mpcdof);
    h.array(m.mpctb);
  });
  // The loads that a run has applied by the end of the saved increment: those of the cases before
  // the saved one, and the saved increment's share of its own.
  part(ModelPrint::loads, [&m, &cp, &saved](Hasher &h) {
    h.word(saved[1]);
    for (std::int32_t c = 1; c <= saved[0]; ++c) {
      if (c > cp.nlcase) {
        h.word(-1); // a case the deck does not have
        break;
      }
      h.word(m.loadCase(c).increments());
      for (std::int32_t t = 1; t <= cp.nltype; ++t) {
        if (t == kSlotUnused) continue;
        const LoadSlot s = loadSlot(m, c, t);
        h.word(s.count);
        if (s.count > 0) loadItems(h, s, t);
      }
    }
  });
  return p;
}

} // namespace tamos
