// Plain dense matrices for reference results in the element tests.
#pragma once

#include <random>
#include <vector>

namespace tamos::test {

// Column-major, 1-based.
struct Dense {
  int rows = 0, cols = 0;
  std::vector<double> v;
  Dense(int r, int c) : rows(r), cols(c), v(static_cast<size_t>(r) * c, 0.0) {}
  // The element (i, j) is stored at (i - 1) + rows (j - 1). For example, with 3 rows, (2, 2) is at
  // 1 + 3 = 4.
  double &operator()(int i, int j) { return v[(i - 1) + static_cast<size_t>(rows) * (j - 1)]; }
  double operator()(int i, int j) const { return v[(i - 1) + static_cast<size_t>(rows) * (j - 1)]; }
  static Dense identity(int n) {
    Dense d(n, n);
    for (int i = 1; i <= n; ++i) d(i, i) = 1.0;
    return d;
  }
};

inline Dense operator*(const Dense &a, const Dense &b) {
  Dense c(a.rows, b.cols);
  // The inner loop walks down a column of c and of a, so it touches contiguous words. The sums
  // build on the zeros set by the constructor.
  for (int j = 1; j <= b.cols; ++j)
    for (int l = 1; l <= a.cols; ++l)
      for (int i = 1; i <= a.rows; ++i) c(i, j) += a(i, l) * b(l, j);
  return c;
}

inline Dense transpose(const Dense &a) {
  Dense t(a.cols, a.rows);
  for (int i = 1; i <= a.rows; ++i)
    for (int j = 1; j <= a.cols; ++j) t(j, i) = a(i, j);
  return t;
}

inline Dense randomDense(int r, int c, std::mt19937 &g) {
  // Every entry is drawn uniformly from [-1, 1).
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Dense d(r, c);
  for (double &x : d.v) x = u(g);
  return d;
}

inline Dense randomSymmetric(int n, std::mt19937 &g) {
  Dense d = randomDense(n, n, g);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j < i; ++j) d(i, j) = d(j, i);
  return d;
}

} // namespace tamos::test
