#pragma once
// The program's own error kinds. Code that meets a condition it cannot
// handle throws one of them (or a standard exception); an error that no
// handler catches reaches the application object, which writes the crash
// log naming the kind (App::typeOfException).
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
