#pragma once
// The program's own error types. Each carries a message a user can read.

#include <stdexcept>
#include <string>

// Base of every error the program raises on purpose.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A list index outside 0..Count-1.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Assign between two classes that do not know each other.
class EAssignError : public Exception {
public:
    using Exception::Exception;
};

// Text that does not convert to the wanted type (number, date, code page).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Any failure of the local database: opening, schema, statements, reading.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};
