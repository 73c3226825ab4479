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

// What kept the database from doing its work, as far as the user can act on it.
enum class TDatabaseFault : unsigned char {
    Other,          // none of the below (a value that does not convert, a refused statement)
    CannotOpen,     // the file or its folder cannot be opened or created
    ReadOnly,       // the file can be read but not written
    NotADatabase,   // the file is no database, or a damaged one
    Locked,         // another program holds the file locked
    DiskFull,       // no room left for the file to grow
    SchemaMissing,  // a table or column the program needs is not in the file
    IoError,        // reading or writing the file failed at the system's level
};

// What the program was doing when the database failed.
enum class TDatabaseTask : unsigned char {
    Unknown,
    Create,  // making a new database file
    Read,    // reading the stored lists
    Store,   // storing or deleting a record
    Refuse,  // a change refused because the stored lists were never read
};

// Any failure of the local database: opening, schema, statements, reading.
// Fault, Path and Detail let the user's message be built in his own language;
// what() stays the full technical message.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& message) : Exception(message) {}
    // Detail: the database library's own words; Path: the database file.
    EDatabaseError(TDatabaseFault Fault, const std::string& Path, const std::string& Detail,
                   const std::string& message)
        : Exception(message), fault_(Fault), path_(Path), detail_(Detail)
    {
    }
    // The same error, seen from Task.
    EDatabaseError(const EDatabaseError& Cause, TDatabaseTask Task, const std::string& message)
        : Exception(message), fault_(Cause.fault_), task_(Task), path_(Cause.path_), detail_(Cause.Detail())
    {
    }

    TDatabaseFault Fault() const { return fault_; }
    TDatabaseTask Task() const { return task_; }
    // The database file (code page 932); empty when not known.
    const std::string& Path() const { return path_; }
    // The library's own words when known, else the whole message.
    std::string Detail() const { return detail_.empty() ? std::string(what()) : detail_; }

private:
    TDatabaseFault fault_ = TDatabaseFault::Other;
    TDatabaseTask task_ = TDatabaseTask::Unknown;
    std::string path_;
    std::string detail_;
};
