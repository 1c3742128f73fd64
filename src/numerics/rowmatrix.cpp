/*
 * Manages one reference-counted block per matrix, with a raw pointer p beside it for element
 * access. Constructors allocate one double more than the elements need, which lets 1-based columns
 * index straight from p. Copies get their own block, while moves and assignments exchange all five
 * fields together, keeping p equal to block.get().
 */
#include "numerics/rowmatrix.h"

#include <algorithm>
#include <utility>

#include "numerics/hotloops.h"

namespace {

std::shared_ptr<double> allocate(std::size_t count)
{
  // The deleter must be freelargememory, as the default delete does not match largememory.
  return std::shared_ptr<double>(static_cast<double*>(largememory(count * sizeof(double))), [](double* p) { freelargememory(p); });
}

} // namespace

RowMatrix::RowMatrix(int rows, int cols, NoFill)
    : nr(rows < 0 ? 0 : rows), nc(cols < 0 ? 0 : cols), capacity(static_cast<std::size_t>(nr) * nc + 1),
      block(allocate(capacity)), p(block.get())
{
  // Entry 0 is no element, but copying a matrix reads it.
  p[0] = 0;
}

RowMatrix::RowMatrix(int rows, int cols) : RowMatrix(rows, cols, NoFill{}) { std::fill(p, p + capacity, 0.0); }

RowMatrix RowMatrix::uninitialised(int rows, int cols) { return RowMatrix(rows, cols, NoFill{}); }

// Capacity is computed afresh, so copying a matrix that was reshaped smaller allocates only what
// its present size needs.
RowMatrix::RowMatrix(const RowMatrix& other)
    : nr(other.nr), nc(other.nc), capacity(static_cast<std::size_t>(nr) * nc + 1),
      block(other.p ? allocate(capacity) : nullptr), p(block.get())
{
  if (p) std::copy(other.p, other.p + capacity, p);
}

RowMatrix& RowMatrix::operator=(const RowMatrix& other)
{
  if (this != &other) {
    // Copying first leaves this matrix unchanged if the allocation throws.
    RowMatrix copy(other);
    swap(copy);
  }
  return *this;
}

void RowMatrix::swap(RowMatrix& other) noexcept
{
  std::swap(nr, other.nr);
  std::swap(nc, other.nc);
  std::swap(capacity, other.capacity);
  block.swap(other.block);
  std::swap(p, other.p);
}

RowMatrix RowMatrix::reshaped(int rows, int cols) &&
{
  const std::size_t need = static_cast<std::size_t>(rows < 0 ? 0 : rows) * (cols < 0 ? 0 : cols) + 1;
  // A block shown elsewhere keeps what it holds.
  if (!p || need > capacity || block.use_count() > 1) return RowMatrix(rows, cols);
  // The move keeps the old capacity, so a later reshape can grow back into the same block.
  RowMatrix m(std::move(*this));
  m.nr = rows < 0 ? 0 : rows;
  m.nc = cols < 0 ? 0 : cols;
  std::fill(m.p, m.p + need, 0.0);
  return m;
}

TarrayDD RowMatrix::toarray() const
{
  TarrayDD a = newmatrix(nr, nc);
  for (int i = 1; i <= nr; ++i)
    for (int j = 1; j <= nc; ++j) a[i][j] = (*this)[i][j];
  return a;
}

RowMatrix RowMatrix::fromarray(const TarrayDD& a, int rows, int cols)
{
  RowMatrix m(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m[i][j] = a[i][j];
  return m;
}
