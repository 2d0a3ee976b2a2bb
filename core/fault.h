#pragma once
// The one failure type of the program: every failed computation, conversion, file operation or print job
// throws a Fault carrying the words the user sees in the error box.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kinora {

enum class FaultKind {
    DivisionByZero,    // "Floating point division by zero"
    InvalidOperation,  // "Invalid floating point operation"
    Overflow,          // "Floating point overflow"
    RangeCheck,        // "Range check error"
    NotAnInteger,      // "'%s' is not a valid integer value"
    NotAFloat,         // "'%s' is not a valid floating point value"
    CannotCreateFile,  // "Cannot create file %s"
    CannotOpenFile,    // "Cannot open file %s"
    CannotPrint,       // "Cannot print to %s"
};

// The kinds' enumerator names, by kind, for tests, benchmarks and diagnostics.
inline constexpr std::array<std::string_view, 9> FaultKindNames = {
    "DivisionByZero", "InvalidOperation", "Overflow", "RangeCheck", "NotAnInteger",
    "NotAFloat",      "CannotCreateFile", "CannotOpenFile", "CannotPrint"};
static_assert(FaultKindNames.size() == static_cast<std::size_t>(FaultKind::CannotPrint) + 1);
constexpr std::string_view FaultKindName(FaultKind kind) { return FaultKindNames[static_cast<std::size_t>(kind)]; }

class Fault : public std::runtime_error {
public:
    // `subject` is the offending text or path for the kinds whose words name one.
    explicit Fault(FaultKind kind, std::string_view subject = {});

    FaultKind kind() const noexcept { return kind_; }
    // The whole message; what() ends at the first NUL that a pasted text may carry.
    const std::string& message() const noexcept { return message_; }

private:
    struct Worded {};
    Fault(Worded, FaultKind kind, std::string message);

    FaultKind kind_;
    std::string message_;
};

// The words of a fault, with `subject` put in place of %s where the kind names one.
std::string FaultMessage(FaultKind kind, std::string_view subject = {});

}  // namespace kinora
