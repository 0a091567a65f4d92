#pragma once
// GoogleTest names a parameter by printing it, and without a printer of its
// own a case struct comes out as its bytes ("72-byte object <A3-64 ...>").
// A case with a `name` is printed as that name, unless it streams itself.
//
// The printer lives in the unnamed namespace inside kwartel: within one test
// file that is the same namespace as the file's own cases, so GoogleTest
// finds it there by the case's type, and no file has to name it.

#include <concepts>
#include <ostream>
#include <string_view>
#include <type_traits>

namespace kwartel {

template <typename Case>
concept NamedCase = std::is_class_v<Case> && requires(const Case& c) {
  { c.name } -> std::convertible_to<std::string_view>;
} && !requires(std::ostream & os, const Case& c) { os << c; };

namespace {

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << std::string_view(c.name);
}

}  // namespace
}  // namespace kwartel
