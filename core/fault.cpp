/*
 * Composes a fault's words once from its kind and subject, then keeps them both as the exception's
 * what() and as a full string.
 */
#include "core/fault.h"

#include <utility>

namespace kinora {

std::string FaultMessage(FaultKind kind, std::string_view subject)
{
    const std::string s(subject);
    switch (kind) {
    case FaultKind::DivisionByZero: return "Floating point division by zero";
    case FaultKind::InvalidOperation: return "Invalid floating point operation";
    case FaultKind::Overflow: return "Floating point overflow";
    case FaultKind::RangeCheck: return "Range check error";
    case FaultKind::NotAnInteger: return "'" + s + "' is not a valid integer value";
    case FaultKind::NotAFloat: return "'" + s + "' is not a valid floating point value";
    case FaultKind::CannotCreateFile: return "Cannot create file " + s;
    case FaultKind::CannotOpenFile: return "Cannot open file " + s;
    case FaultKind::CannotPrint: return "Cannot print to " + s;
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "Invalid floating point operation";
}

Fault::Fault(FaultKind kind, std::string_view subject) : Fault(Worded{}, kind, FaultMessage(kind, subject)) {}

// The base class is initialised before the members and copies the text, so message is still whole
// there and can then be moved into message_.
Fault::Fault(Worded, FaultKind kind, std::string message)
    : std::runtime_error(message), kind_(kind), message_(std::move(message))
{
}

}  // namespace kinora
