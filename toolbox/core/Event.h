// Events of the libraries' objects: synchronous, handlers run in connection order inside the raising call.
// Output arguments (Value_O, EventConfirmed_O, ...) are reference parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Toolbox37 {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Connection = uint64_t;

  Connection Connect(Handler h) {
    handlers_.push_back({++next_, std::move(h)});
    return next_;
  }
  void Disconnect(Connection c) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == c) {
        handlers_.erase(it);
        return;
      }
  }
  void DisconnectAll() { handlers_.clear(); }
  bool HasHandlers() const { return !handlers_.empty(); }

  // Raises the event. A handler may disconnect itself or others while it runs.
  template <class... A>
  void Raise(A&&... args) {
    auto snapshot = handlers_;
    for (auto& h : snapshot) {
      if (!Connected(h.first)) continue;
      h.second(args...);
    }
  }

 private:
  bool Connected(Connection c) const {
    for (const auto& h : handlers_)
      if (h.first == c) return true;
    return false;
  }
  std::vector<std::pair<Connection, Handler>> handlers_;
  Connection next_ = 0;
};

}  // namespace Toolbox37
