/*
 * Carries failures as return values: a Result holds either what a function produced or one Error,
 * and the caller tells them apart with has_value() or a bool test. Functions return a plain value
 * or an Error, and the converting constructors wrap it. On a failed result value() throws
 * BadResultAccess with the error's message, while the operators rely on the storage underneath.
 * Result<void> keeps the same interface for functions with nothing to give back.
 */
#pragma once

#include <QString>

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace qm {

// A failure as a value. Build it with the named constructors, never from bare codes.
struct Error {
    enum class Kind { Network, Timeout, Http, Format, Cancelled, NotFound, Io, Other };

    Kind kind = Kind::Other;
    // Of the named constructors only http() sets this; the others leave 0.
    int code = 0;
    QString message;

    static Error network(QString message) { return {Kind::Network, 0, std::move(message)}; }
    static Error timeout(QString message) { return {Kind::Timeout, 0, std::move(message)}; }
    static Error http(int status, QString message) { return {Kind::Http, status, std::move(message)}; }
    static Error format(QString message) { return {Kind::Format, 0, std::move(message)}; }
    static Error cancelled(QString message) { return {Kind::Cancelled, 0, std::move(message)}; }
    static Error notFound(QString message) { return {Kind::NotFound, 0, std::move(message)}; }
    static Error io(QString message) { return {Kind::Io, 0, std::move(message)}; }
    static Error other(QString message) { return {Kind::Other, 0, std::move(message)}; }

    bool operator==(const Error&) const = default;
};

// Thrown only by Result::value() on a failure, as std::expected does; prefer checking first.
class BadResultAccess : public std::logic_error {
public:
    explicit BadResultAccess(const Error& error)
        : std::logic_error("value() of a failed result: " + error.message.toStdString()) {}
};

// A value or an Error, shaped like std::expected (not available to us in C++20).
template <typename T>
class [[nodiscard]] Result {
public:
    using value_type = T;

    // A default-made result holds a default value, as std::expected does (QCoro::waitFor needs it).
    Result() requires std::is_default_constructible_v<T> : m_data(std::in_place_index<0>) {}
    Result(const T& value) : m_data(std::in_place_index<0>, value) {}
    Result(T&& value) : m_data(std::in_place_index<0>, std::move(value)) {}
    // The exclusions leave T, Result and Error to their own constructors. Without the one for
    // Result, copying a non-const Result<std::any> would prefer this template to the copy
    // constructor and store the whole result inside the new value.
    template <typename U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Result> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Error>)
    Result(U&& value) : m_data(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Error error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const noexcept { return m_data.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    // On a failure std::get throws std::bad_variant_access, not BadResultAccess, so code that
    // catches the latter must use value().
    T& operator*() & { return std::get<0>(m_data); }
    const T& operator*() const& { return std::get<0>(m_data); }
    T&& operator*() && { return std::get<0>(std::move(m_data)); }
    T* operator->() { return &std::get<0>(m_data); }
    const T* operator->() const { return &std::get<0>(m_data); }

    T& value() & { check(); return std::get<0>(m_data); }
    const T& value() const& { check(); return std::get<0>(m_data); }
    T&& value() && { check(); return std::get<0>(std::move(m_data)); }

    template <typename U>
    T value_or(U&& fallback) const& {
        // The caller's fallback expression is evaluated even on success; only its conversion to T
        // is skipped.
        return has_value() ? std::get<0>(m_data) : static_cast<T>(std::forward<U>(fallback));
    }

    const Error& error() const& { return std::get<1>(m_data); }
    Error&& error() && { return std::get<1>(std::move(m_data)); }

    bool operator==(const Result&) const = default;

private:
    void check() const {
        if (!has_value()) throw BadResultAccess(std::get<1>(m_data));
    }

    std::variant<T, Error> m_data;
};

// A variant cannot hold void, so this specialization stores the error alone: an empty m_error
// means success.
template <>
class [[nodiscard]] Result<void> {
public:
    using value_type = void;

    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool has_value() const noexcept { return !m_error; }
    explicit operator bool() const noexcept { return has_value(); }
    void operator*() const noexcept {}
    void value() const {
        if (m_error) throw BadResultAccess(*m_error);
    }

    // Call only after has_value() was false: dereferencing an empty optional is undefined, while
    // the general template throws there.
    const Error& error() const& { return *m_error; }
    Error&& error() && { return std::move(*m_error); }

    bool operator==(const Result&) const = default;

private:
    std::optional<Error> m_error;
};

}  // namespace qm
