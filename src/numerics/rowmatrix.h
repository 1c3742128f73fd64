#pragma once
// A matrix of doubles in one block, row after row, read and written as m[i][j] with 1-based i
// and j like the library's TarrayDD, but without an allocation per row (large blocks from
// largeblock).

#include <cstddef>
#include <memory>

#include "numerics/types.h"

class RowMatrix {
public:
  RowMatrix() = default;
  // rows x cols zeros.
  RowMatrix(int rows, int cols);
  // rows x cols values the caller writes before reading any (no zeros written first).
  static RowMatrix uninitialised(int rows, int cols);
  RowMatrix(const RowMatrix& other);
  RowMatrix(RowMatrix&& other) noexcept { swap(other); }
  RowMatrix& operator=(const RowMatrix& other);
  RowMatrix& operator=(RowMatrix&& other) noexcept
  {
    RowMatrix gone(std::move(other));
    swap(gone);
    return *this;
  }
  ~RowMatrix() = default;

  // Row i (1..rows()); element j of it is [j] (1..cols()).
  double* operator[](int i) { return p + static_cast<std::size_t>(i - 1) * nc; }
  const double* operator[](int i) const { return p + static_cast<std::size_t>(i - 1) * nc; }
  int rows() const { return nr; }
  int cols() const { return nc; }
  // The first element, (1, 1); the others follow row by row.
  double* data() { return p + 1; }

  // The same block as a zero rows x cols matrix when it is large enough (its contents are
  // dropped), else a new one.
  RowMatrix reshaped(int rows, int cols) &&;

  // The block, kept alive for as long as the handle is held (a table that shows it while the
  // matrix is replaced or freed), element (i, j) at (i - 1) * cols() + j. Writes made through the
  // matrix later show through it.
  std::shared_ptr<const double> shared() const { return block; }

  // The library's row-by-row form, and back.
  TarrayDD toarray() const;
  static RowMatrix fromarray(const TarrayDD& a, int rows, int cols);

private:
  struct NoFill {};
  RowMatrix(int rows, int cols, NoFill);
  void swap(RowMatrix& other) noexcept;
  int nr = 0, nc = 0;
  std::size_t capacity = 0; // doubles allocated, entry 0 unused
  std::shared_ptr<double> block;
  double* p = nullptr;      // block.get(): element (i, j) at (i - 1) * nc + j
};
