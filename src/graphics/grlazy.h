#pragma once
// A copy-on-write holder for the fields of graph objects.

#include <atomic>
#include <cstddef>
#include <utility>

// A field most objects leave empty (point lists, a matrix, an image): held apart and made on
// first write, so that the plain marks and labels of a graph of a million rows stay small. It
// reads as the value it holds (an empty one when none was made). Copies share the value until one
// of them is written (a graph copied to be drawn or kept, a run of labels at its markers' anchors):
// a writer asks for it with mut(), which copies a shared value first. There is no writing
// operator[], as a read through it would copy.
template <class T>
class grlazy {
public:
  grlazy() = default;
  grlazy(const grlazy& o) noexcept : b(o.b)
  {
    if (b) b->refs.fetch_add(1, std::memory_order_relaxed);
  }
  grlazy(grlazy&& o) noexcept : b(std::exchange(o.b, nullptr)) {}
  grlazy& operator=(const grlazy& o) noexcept
  {
    grlazy held(o);
    std::swap(b, held.b);
    return *this;
  }
  grlazy& operator=(grlazy&& o) noexcept
  {
    grlazy held(std::move(o));
    std::swap(b, held.b);
    return *this;
  }
  grlazy& operator=(T v)
  {
    grlazy held;
    held.b = new Block(std::move(v));
    std::swap(b, held.b);
    return *this;
  }
  ~grlazy() { release(); }

  const T& get() const { return b ? b->value : none(); }
  T& mut()
  {
    // Read with acquire: a value written in place comes after the reads of a holder that let go
    // on another thread.
    if (!b) {
      b = new Block();
    } else if (b->refs.load(std::memory_order_acquire) != 1) {
      Block* own = new Block(std::as_const(b->value));
      release();
      b = own;
    }
    return b->value;
  }
  operator const T&() const { return get(); }
  // The two hold one value, not copies of it.
  bool shares(const grlazy& o) const { return b && b == o.b; }

  // The reading and growing calls of a list, as on the value itself.
  auto size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  decltype(auto) operator[](std::size_t i) const { return get()[i]; }
  decltype(auto) front() const { return get().front(); }
  decltype(auto) back() const { return get().back(); }
  auto data() const { return get().data(); }
  auto begin() const { return get().begin(); }
  auto end() const { return get().end(); }
  template <class U = T>
  void push_back(typename U::value_type v) { mut().push_back(std::move(v)); }
  template <class... A>
  void assign(A&&... a) { mut().assign(std::forward<A>(a)...); }

  friend bool operator==(const grlazy& a, const grlazy& b) { return a.get() == b.get(); }
  friend bool operator==(const grlazy& a, const T& b) { return a.get() == b; }

private:
  // The value and its holders, one pointer in the object (a mark of a large graph stays small).
  struct Block {
    std::atomic<long> refs{1};
    T value;
    Block() = default;
    explicit Block(T v) : value(std::move(v)) {}
  };
  void release() noexcept
  {
    if (b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
    b = nullptr;
  }
  static const T& none()
  {
    static const T empty;
    return empty;
  }
  Block* b = nullptr;
};
