// SPDX-License-Identifier: GPL-3.0-or-later
// What a step that can fail gives back: its value, or the problem that
// stopped it, in a character maker's words. The data library, the authoring
// tool, the data maker and the simulator all answer this way:
//
//   Result<Bytes> r = WriteBoardMap(squares);
//   if (!r.ok()) return Fail(path + ": " + r.problem);
//   Use(*r);
//
// The readers whose answers say more than "done or not" (an archive refused
// by its header, a file that is missing rather than damaged) keep a status
// of their own, and answer with the same `ok()` and `problem`.
#pragma once

#include <concepts>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace marupeko {

// The value of a step that gives nothing back but success.
struct Done {};

// A failure, convertible to a Result of any type.
struct Failure {
  std::string problem;
};

inline Failure Fail(std::string problem) {
  return Failure{std::move(problem)};
}

template <typename T = Done>
class [[nodiscard]] Result {
 public:
  Result() requires std::same_as<T, Done> : value_(Done{}) {}
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : problem(std::move(failure.problem)) {}

  bool ok() const { return value_.has_value(); }

  // The value of a result that is ok. Reading it from a failure is a bug,
  // and stops the program rather than read what is not there.
  T& operator*() & { return Checked(*this); }
  const T& operator*() const& { return Checked(*this); }
  T&& operator*() && { return std::move(Checked(*this)); }
  T* operator->() { return &Checked(*this); }
  const T* operator->() const { return &Checked(*this); }

  // What went wrong; empty when ok.
  std::string problem;

 private:
  template <typename Self>
  static auto& Checked(Self& self) {
    if (!self.value_) std::abort();
    return *self.value_;
  }

  std::optional<T> value_;
};

}  // namespace marupeko
