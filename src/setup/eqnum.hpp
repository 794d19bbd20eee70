// Equation numbering and skyline layout of the stiffness matrix.
//
// The analysis drivers call setdof, ifpre, leqnset and diagadr in this order: the linear
// analysis once, the incremental analysis at the start of every load case.
//
// The dof table `idof` holds six words per node (dof 1 to 6 of node 1, then of node 2, ...).
// Before ifpre a word is a code: 0 free, 1 restrained, -m tied to the same dof of node m. After
// ifpre it is an equation number: 1 to neqns for a free dof, neqns + 1 upwards for a restrained
// dof (in node and dof order after all free ones), and minus the master's number of that dof
// for a tied dof (which may itself be a restrained number).
//
// Skyline storage: maxa(n) (1-based, n = 1 .. neqns + 1) is the 1-based address in `stiff` of
// the diagonal term of column n; the terms above the diagonal follow at maxa(n) + 1 ..
// maxa(n + 1) - 1, row n - 1 first and the top row of the column last. maxa(1) = 1 and
// maxa(neqns + 1) = nwktl + 1, so the matrix fills stiff(1 .. nwktl). Column n holds
// mht(n) = maxa(n + 1) - maxa(n) - 1 terms above its diagonal.
#pragma once

#include <cstdint>

#include "common/span.hpp"
#include "common/trace.hpp"

namespace tamos {

// Writes the dof codes of the supports, the rigid-link, MPC and node-equality slaves and the
// global /sets switches over the codes already in idof (6 * numnp words), which it does not
// clear first. ispc holds numspc records (new node number, restraint code: one decimal digit per
// dof, dof 1 leftmost; a non-zero digit restrains, 0 frees; all six codes of the node are
// written). msnd > 0 ties all six dofs of a node to its master. mpcnd (nummpc records) and
// ndeqtb (numndeq records) hold (master node, slave node, digit code): each digit k of the code
// ties dof k of the slave to the master; digits outside 1 to 6 name no dof. A non-zero isets(k)
// (6 words) restrains dof k at every node, slaves included.
void setdof(Span<std::int32_t> idof, std::int32_t numnp, std::int32_t numspc, std::int32_t nummpc,
            std::int32_t numndeq, Span<const std::int32_t> isets, Span<const std::int32_t> ispc,
            Span<const std::int32_t> mpcnd, Span<const std::int32_t> ndeqtb,
            Span<const std::int32_t> msnd);

// Turns the dof codes of idof (6 * numnp words) into equation numbers and returns their count of
// free ones in neqns; writes " neqns=" to the listing, and the table of every node (user id from
// idnp) when kdebug >= 1. Any positive code restrains. A tie whose master's dof is tied in turn
// names the end of that chain; the lowest node of a closed ring of ties is numbered as free.
void ifpre(std::int32_t &neqns, Span<std::int32_t> idof, std::int32_t numnp,
           Span<const std::int32_t> idnp, Trace tr);

// Copies the equation numbers of the element nodes from idof into leqns (12 per two-node element,
// nodes from lnods) and leqqb (18 per three-node beam, nodes from lnodqb), and sets the column
// heights mht(1 .. neqns) that the two-node elements, the three-node beams and the shells (four
// nodes each from lnods4, a triangle repeating its third node) produce. elementIds holds the
// user ids of the numel + numqb + numels elements in that order (the idel, idqb, idsh slices
// read as one); they appear only in the lists written when kdebug > 0.
void leqnset(Span<std::int32_t> mht, Span<std::int32_t> leqns, Span<std::int32_t> leqqb,
             std::int32_t neqns, std::int32_t numel, std::int32_t numqb, std::int32_t numels,
             Span<const std::int32_t> idof, Span<const std::int32_t> lnods,
             Span<const std::int32_t> lnodqb, Span<const std::int32_t> lnods4,
             Span<const std::int32_t> elementIds, Trace tr);

// Raises the column heights of the free equations among eqs (one element's equation numbers,
// signs ignored) so that each reaches up to the smallest of them. Numbers above neqns change no
// height but take part in the smallest.
void colht(Span<std::int32_t> mht, Span<const std::int32_t> eqs, std::int32_t neqns);

// Builds the diagonal addresses maxa(1 .. neqns + 1) from the column heights mht(2 .. neqns)
// (column 1 holds only its diagonal) and returns the matrix length nwktl = maxa(neqns + 1) - 1.
// Writes the equation count and maxa to the listing on every call. maxa needs neqns + 1 words.
// A length beyond 32 bits leaves the addresses past that point at the largest 32-bit value;
// nwktl still holds the true length.
void diagadr(Span<std::int32_t> maxa, Span<const std::int32_t> mht, std::int32_t neqns,
             std::int64_t &nwktl);

// Column heights of count node pairs held in records of three words (node 1, node 2, a word not
// read): colht with the 12 equation numbers of the two nodes taken from idof. No path reaches it.
void colhtbm(Span<std::int32_t> mht, Span<const std::int32_t> pairs, std::int32_t count,
             Span<const std::int32_t> idof, std::int32_t neqns);

// For count records (node a, node b, dof k): sets all six flags of node b to 1 in a table of six
// flags per node, then clears flag k of node a and of node b. A record whose k is outside 1 to 6
// clears nothing. No path reaches it.
void dofpair(Span<std::int32_t> flags, Span<const std::int32_t> records, std::int32_t count);

} // namespace tamos
