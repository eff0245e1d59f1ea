/*
 * Lets GoogleTest print channel values, errors and results as text when an assertion fails. The
 * overloads build on each other: a result prints its value or error, an error prints its details,
 * and lists and maps recurse into their items. GoogleTest finds them by argument-dependent lookup,
 * so they must stay in the namespace of the types they print.
 */
#pragma once

#include "platform/toolkit/method_result.h"
#include "platform/toolkit/value.h"

#include <ostream>

namespace qm::toolkit {

// Readable failure messages for values in assertions.
inline void PrintTo(const Value& value, std::ostream* out) {
    // The accessors return optionals, and the matching case is what makes each dereference valid.
    switch (value.type()) {
    case Value::Type::Null: *out << "null"; return;
    case Value::Type::Bool: *out << (*value.boolean() ? "true" : "false"); return;
    case Value::Type::Int: *out << *value.integer(); return;
    // The suffix tells a double from an integer in a failure message: 1.0 prints as 1d, the
    // integer 1 as 1.
    case Value::Type::Double: *out << *value.real() << 'd'; return;
    case Value::Type::String: *out << '"' << value.string()->toStdString() << '"'; return;
    case Value::Type::List:
        *out << '[';
        for (const Value& item : *value.list()) PrintTo(item, out), *out << ',';
        *out << ']';
        return;
    case Value::Type::Map:
        *out << '{';
        for (const auto& [key, item] : *value.map()) *out << key.toStdString() << ':', PrintTo(item, out), *out << ',';
        *out << '}';
        return;
    }
}

inline void PrintTo(const ChannelError& error, std::ostream* out) {
    *out << error.code.toStdString() << " / " << error.message.toStdString() << " / ";
    PrintTo(error.details, out);
}

inline void PrintTo(const MethodResult& result, std::ostream* out) {
    // Indexed by the enum's number, so the order must follow MethodResult::Kind, and a new kind
    // needs an entry here.
    const char* kinds[] = {"success ", "error ", "notImplemented", "missingHandler"};
    *out << kinds[static_cast<int>(result.kind())];
    if (result.isSuccess()) PrintTo(result.value(), out);
    if (result.kind() == MethodResult::Kind::Error) PrintTo(result.error(), out);
}

}  // namespace qm::toolkit
