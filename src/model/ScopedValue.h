#pragma once
// A variable that holds a value for the length of a scope: the scope's end,
// also by an exception, sets it back to the value type's empty value.

#include <utility>

namespace quenby {

template <class Variable, class Value>
class TScopedValue {
 public:
  TScopedValue(Variable& variable, Value value) : Variable_(variable) {
    Variable_ = std::move(value);
  }
  ~TScopedValue() { Variable_ = Value{}; }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  Variable& Variable_;
};

}  // namespace quenby
