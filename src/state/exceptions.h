#pragma once
// The program's own error kinds. Code that meets a condition it cannot
// handle throws one of them (or a standard exception); an error that no
// handler catches reaches the application object, which writes the crash
// log naming the kind (App::typeOfException).
#include <QString>

#include <stdexcept>
#include <string>

class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const std::string &message = std::string()) : std::runtime_error(message) {}
};

#define HX_EXCEPTION_KIND(Name)                                                                                       \
    class Name : public RuntimeException {                                                                            \
    public:                                                                                                           \
        explicit Name(const std::string &message = std::string()) : RuntimeException(message) {}                      \
    };

HX_EXCEPTION_KIND(IllegalCastException)
HX_EXCEPTION_KIND(OutOfBoundsException)
HX_EXCEPTION_KIND(OutOfMemoryException)
HX_EXCEPTION_KIND(ScriptAlreadyRunningException)
HX_EXCEPTION_KIND(ScriptException)
HX_EXCEPTION_KIND(RegExException)
HX_EXCEPTION_KIND(ShellNotAvailableException)
HX_EXCEPTION_KIND(ShellNotRunningException)
HX_EXCEPTION_KIND(StackOverflowException)
HX_EXCEPTION_KIND(TypeMismatchException)
HX_EXCEPTION_KIND(UnsupportedFormatException)
HX_EXCEPTION_KIND(NoOpenTransportException)
HX_EXCEPTION_KIND(InvalidParentException)
HX_EXCEPTION_KIND(EndException)
HX_EXCEPTION_KIND(NilObjectException)

#undef HX_EXCEPTION_KIND

// A failure the user has been told of where it arose (a database file that
// could not be opened says so as it is opened): whoever catches it logs it
// and stops, without a second box for the same failure.
class AlreadySaidException : public RuntimeException {
public:
    explicit AlreadySaidException(const std::string &message = std::string()) : RuntimeException(message) {}
};

namespace errors {

// For a catch (...) block that shows the user a message and goes on: logs
// the error being handled with the place ("dbreserve: <what()>", or
// "dbreserve: unknown error") and returns. A programming error
// (std::logic_error) is thrown on instead, so that it reaches the crash log
// rather than an ordinary message box.
void logCaught(const char *where);

// The text logCaught writes for the error being handled.
QString caughtText(const char *where);

// Whether the error being handled is one the user has already been told of
// (AlreadySaidException).
bool caughtWasSaid();

} // namespace errors
