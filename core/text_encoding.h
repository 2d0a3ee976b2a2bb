#pragma once
// Where the bytes of a table become text. A file is read as UTF-8 when it is that, with a byte-order
// mark in front skipped, and as UTF-16 (either byte order) when it begins with that byte-order mark;
// anything else is refused with the encoding to save it in, never read with characters replaced, so
// that no two names can become one.

#include <string>
#include <string_view>
#include <variant>

#include "core/table_messages.h"

namespace kinora {

// The text of `bytes` as UTF-8: a view into `bytes` itself, or into `converted` when they were UTF-16.
// A NUL byte (no text holds one) is refused too.
std::variant<std::string_view, TableError> Utf8TextOf(std::string_view bytes, std::string& converted);

}  // namespace kinora
