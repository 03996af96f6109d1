// What a receiver has read and the caller has not yet taken: oldest first, and at most
// Limit of them (the oldest goes when a new one finds it full), so memory stays fixed
// however long nobody takes.
#pragma once

#include <cstddef>
#include <deque>

namespace tono::modem {

template <class T, std::size_t Limit>
class BoundedQueue {
 public:
  void Push(T value) {
    if (items_.size() >= Limit) items_.pop_front();
    items_.push_back(value);
  }
  bool Take(T& value) {
    if (items_.empty()) return false;
    value = items_.front();
    items_.pop_front();
    return true;
  }
  void Clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }

 private:
  std::deque<T> items_;
};

}  // namespace tono::modem
