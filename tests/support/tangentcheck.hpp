// Checks a tangent stiffness against the derivative of the internal force it belongs to: the
// central-difference Jacobian of the force routine, taken exactly as the force loop drives it
// (geometry routine, frame turn, force kernel, turn to global axes), compared with the stiffness
// that the stiffness loop forms at the same state.
//
// The skyline solver takes symmetric matrices, and the exact Jacobian of a formulation whose
// frame or positions follow the increment is not symmetric; so the stiffness is held against the
// symmetric part (J + J^T)/2. Entry (i, j) is compared on the scale sqrt(d_i d_j), d the larger
// of the two diagonals, which makes the figure independent of the units of each dof (translations
// against rotations).
//
// Two ways in: any pair of functions (force and stiffness at the increments u), or the global
// loops themselves on a small model whose every dof is a free equation (LoopElement), which then
// serves every element family that sforce and sstiff reach.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/layout.hpp"
#include "material/material.hpp"

namespace tamos::test {

using Vec = std::vector<double>;

// Internal force at the increments u: f gets one value per dof, in the order of u.
using ForceFn = std::function<void(const Vec &u, Vec &f)>;
// Tangent stiffness at the increments u: k gets n x n values, column by column.
using StiffnessFn = std::function<void(const Vec &u, Vec &k)>;

struct TangentCheck {
  int n = 0;
  Vec k;   // the stiffness
  Vec jac; // central differences: jac(i, j) = d f_i / d u_j
  // Largest |k - (J + J^T)/2| on the scale sqrt(d_i d_j), and where (1-based).
  double error = 0;
  int row = 0, col = 0;
  // Largest |J - J^T|/2 on the same scale: how far the force is from having a symmetric
  // derivative (for information).
  double skew = 0;
  // Largest |k - k^T| on the same scale.
  double asym = 0;

  double K(int i, int j) const { return k[static_cast<size_t>((i - 1) + n * (j - 1))]; }
  double J(int i, int j) const { return jac[static_cast<size_t>((i - 1) + n * (j - 1))]; }
  double scale(int i, int j) const;
  // The `worst` entries by error, one line each: i, j, k, sym J, J(i, j), J(j, i), error.
  std::string report(int worst = 10) const;
};

// Forms c's figures (error, skew, asym) from its k and jac.
void rescore(TangentCheck &c);

// Compares stiffness(u) with the central differences of force() about u, dof j stepped by
// steps[j] (both ways).
TangentCheck checkTangent(const ForceFn &force, const StiffnessFn &stiffness, const Vec &u,
                          const Vec &steps);

// Largest |k - J| on the scale sqrt(d_i d_j): the gap to the derivative itself, for a stiffness
// that is not symmetric.
double fullError(const TangentCheck &c);

// The gap of a beam whose geometry does not move with the rotations within an increment, so that
// its end moments depend on the translations one way, a coupling its stiffness leaves out: c's
// largest gap on the scale of the diagonals against the symmetric part of the derivative whose
// block of the moments against the translations is replaced by the transposed block of the
// forces against the rotations (nodes of six dofs).
double forceRowsError(const TangentCheck &c);

// Steps for nn nodes of six dofs each: ht for the translations, hr for the rotations.
Vec nodeSteps(int nn, double ht, double hr);

// The tangent of the rotation by the rotation vector t, J = I + ((1 - cos a)/a^2) [t] + ((a -
// sin a)/a^3) [t]^2 (a = |t|, [t] w = t x w): R(t + dt) = R(J dt) R(t) to first order, so that a
// derivative with respect to the turns of a node is that with respect to its rotation increment
// times J^-1. Column by column.
std::array<double, 9> rotationTangent(const double (&t)[3]);

// The derivative with respect to the translations and the turns of the nodes from c's
// differences with respect to the increments u (nodes of six dofs): the columns of the rotation
// dofs of each node times J(theta)^-1, theta the node's rotation increments in u. The figures of
// c are formed anew.
void toTurns(TangentCheck &c, const Vec &u);

// The frame of an element at the increments u: the rotation that turns its local components into
// global ones, column by column.
using FrameFn = std::function<void(const Vec &u, std::array<double, 9> &r)>;

// c held against the symmetric part of J + F instead of J (nodes of six dofs, c's derivative
// with respect to the turns), F the turn of the end moments with the element's frame: column j
// of F holds, in the rows of the rotations of every node a, m_a x om_j, m_a the moments of the
// forces at u and om_j the turn of the frame along dof j (central differences of frame(), with
// respect to the turns). A matrix that leaves that turn out is the symmetric part of J + F.
TangentCheck withFrameTurn(const TangentCheck &c, const ForceFn &force, const FrameFn &frame,
                           const Vec &u, const Vec &steps);

// The global loops of a small model as one element's routines. Every dof of the model must be a
// free equation (no supports, no ties), so that fint and the skyline matrix hold all of them. The
// increments u are the model's ddisp (six per node, node by node); the force is sforce's fint
// (no commit, pass flag 1) and the stiffness sstiff's matrix in the given pass of the increment.
// The control parameters that m.cp points at must describe the model.
struct LoopElement {
  const Model &m;
  Analysis &an;
  std::int32_t neqns = 0;
  std::int32_t kanal = 2;
  std::int32_t iter = 2;
  // The stiffness pass's beams under large displacements take the stresses of the pass.
  bool trialStresses = false;
  // The take-law history the passes run with.
  std::shared_ptr<TakeHistory> take = std::make_shared<TakeHistory>();

  ForceFn force() const;
  StiffnessFn stiffness() const;
};

} // namespace tamos::test
