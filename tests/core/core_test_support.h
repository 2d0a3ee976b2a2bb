#pragma once
// Shared pieces of the core tests: the shared experiments, and a quick way to catch a fault and look at
// its kind and words.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/experiment.h"
#include "core/fault.h"
#include "core/point_table.h"
#include "tests/support/case_names.h"
#include "tests/support/sample_experiment.h"

namespace kinora::test {

// The fault `action` throws, or nothing when it returns normally.
inline std::optional<Fault> FaultOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Fault& fault) {
        return fault;
    }
    return std::nullopt;
}

// Passes when `action` throws a fault of `kind` whose words are FaultMessage(kind, subject).
inline ::testing::AssertionResult FaultsWith(const std::function<void()>& action, FaultKind kind,
                                             const std::string& subject = {})
{
    const std::optional<Fault> fault = FaultOf(action);
    if (!fault)
        return ::testing::AssertionFailure() << "no fault, expected " << FaultKindName(kind);
    if (fault->kind() != kind)
        return ::testing::AssertionFailure() << "fault " << FaultKindName(fault->kind()) << " (" << fault->what()
                                             << "), expected " << FaultKindName(kind);
    const std::string expected = FaultMessage(kind, subject);
    if (fault->what() != expected)
        return ::testing::AssertionFailure() << "words \"" << fault->what() << "\", expected \"" << expected << '"';
    return ::testing::AssertionSuccess();
}

}  // namespace kinora::test
