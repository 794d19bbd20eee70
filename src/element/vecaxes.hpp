// Small dense helpers (vectors, the Gaussian elimination that sections, prestress and shell laws
// share) and the corner normals and thicknesses of the shells.
#pragma once

#include <cstdint>
#include <span>

#include "common/span.hpp"

namespace tamos {

using Vec3In = std::span<const double, 3>;
using Vec3Out = std::span<double, 3>;

// a(1 .. n) := 0; nothing when n <= 0.
void zerov(Span<double> a, std::int64_t n);

// Solves A X = B for m right-hand sides with partial (row) pivoting. A (n x n, leading dimension
// lda) and B (n x m, leading dimension ldb) are column-major and overwritten; B ends as X.
// A pivot whose magnitude is below tol (or that is exactly 0) is replaced by 1.0 and its row of
// B is zeroed. pprod is the product of the pivots (not the signed determinant; not written for
// n <= 1). err is 920 when a pivot was replaced or the smallest pivot magnitude divided by the
// largest is below tol, else 0. n = 1 divides B by A(1, 1); n <= 0 does nothing.
void gausol(std::int32_t lda, Span<double> a, std::int32_t ldb, Span<double> b, std::int32_t n,
            std::int32_t m, double tol, double &pprod, std::int32_t &err);
inline constexpr std::int32_t kGausolIll = 920;

// c := unit(a + b) when mode is 2, else unit(a - b). When that vector has length exactly 0, c
// receives it unchanged and flag is 1; otherwise flag is 0.
void unitdif(Vec3In a, Vec3In b, Vec3Out c, std::int32_t mode, std::int32_t &flag);

// c := unit(a x b); a zero cross product goes into c unchanged with flag 1, else flag 0.
void unitcrs(Vec3In a, Vec3In b, Vec3Out c, std::int32_t &flag);

// Corner normals (12 values, corner after corner) and corner thicknesses (4) of one shell from
// its corner coordinates (12 values) and real property record (thicknesses in words 9 to 12).
// A triangle has its fourth node equal to its third. At a zero-length edge or parallel edges the
// flag is 1 and the later normals and the thicknesses are left as they were.
void shnorm(std::span<const double, 12> x, std::span<double, 12> normals,
            std::span<double, 4> thickness, Span<const double> rprop,
            std::span<const std::int32_t, 4> nodes, std::int32_t &flag);

// shnorm over every shell: corner positions from coord0, the shell's property from word 1 of its
// pair in lpros4; results into the shell's rows of shax (12) and shthk (4). The flag holds the
// result of the last shell.
void shaxes(Span<const double> coord0, Span<const double> rptab, Span<const std::int32_t> lpros4,
            Span<const std::int32_t> lnods4, Span<double> shax, Span<double> shthk,
            std::int32_t numels, std::int32_t lpreal, std::int32_t &flag);

} // namespace tamos
