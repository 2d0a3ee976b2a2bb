/*
 * Prints a failed check, then aborts the process.
 */
#include "tests/fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace kinora::fuzz {

void Fail(const std::string& what)
{
    // `%s` cuts the message at its first NUL.
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace kinora::fuzz
