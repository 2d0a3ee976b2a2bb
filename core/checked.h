#pragma once
// Checked double arithmetic. Every operation on finite operands either gives a finite double or throws
// the fault that the program reports at that step: a non-zero value over zero and the logarithm of zero
// are a division by zero, zero over zero and the logarithm of a negative number an invalid operation,
// and a result beyond double's range an overflow. Underflow quietly gives 0 (or a subnormal).
//
// `Real` wraps a double so that formulas read as written and keep their order of evaluation.

#include <cmath>
#include <cstdint>

#include "core/fault.h"

namespace kinora {

[[noreturn]] void ThrowFault(FaultKind kind);

inline double CheckFinite(double r)
{
    if (!std::isfinite(r)) [[unlikely]]
        ThrowFault(std::isnan(r) ? FaultKind::InvalidOperation : FaultKind::Overflow);
    return r;
}

inline double CheckedDiv(double a, double b)
{
    if (b == 0.0) [[unlikely]]
        ThrowFault(a == 0.0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
    return CheckFinite(a / b);
}

inline double CheckedLn(double x)
{
    if (x <= 0.0) [[unlikely]]
        ThrowFault(x == 0.0 ? FaultKind::DivisionByZero : FaultKind::InvalidOperation);
    return std::log(x);
}

inline double CheckedExp(double x) { return CheckFinite(std::exp(x)); }

class Real {
public:
    constexpr Real(double v = 0.0) : v_(v) {}  // NOLINT: a Real is a double that checks its arithmetic
    constexpr double value() const { return v_; }
    constexpr explicit operator double() const { return v_; }

    friend Real operator+(Real a, Real b) { return CheckFinite(a.v_ + b.v_); }
    friend Real operator-(Real a, Real b) { return CheckFinite(a.v_ - b.v_); }
    friend Real operator*(Real a, Real b) { return CheckFinite(a.v_ * b.v_); }
    friend Real operator/(Real a, Real b) { return CheckedDiv(a.v_, b.v_); }
    friend Real operator-(Real a) { return -a.v_; }
    Real& operator+=(Real b) { return *this = *this + b; }
    Real& operator*=(Real b) { return *this = *this * b; }
    Real& operator/=(Real b) { return *this = *this / b; }

    friend bool operator<(Real a, Real b) { return a.v_ < b.v_; }
    friend bool operator>(Real a, Real b) { return a.v_ > b.v_; }
    friend bool operator==(Real a, Real b) { return a.v_ == b.v_; }

private:
    double v_;
};

inline Real Exp(Real x) { return CheckedExp(x.value()); }
inline Real Ln(Real x) { return CheckedLn(x.value()); }
inline Real Abs(Real x) { return std::fabs(x.value()); }
inline Real Sqr(Real x) { return x * x; }

// Round to the nearest whole number, halves to even, as a signed 64-bit value; beyond that range the
// rounding itself is an invalid operation.
std::int64_t RoundToInt64(double x);

// Round value x factor as above, decided on the exact product, so that only a product that truly ends in
// a half rounds to even, whatever the factor.
std::int64_t RoundProductToInt64(double value, double factor);

// Round as above and check that the result fits a signed 32-bit integer ("Range check error").
std::int32_t RoundToInt32(double x);

}  // namespace kinora
