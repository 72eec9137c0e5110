/*
 * Sorts the exception being handled by throwing it again, so each function works only inside a
 * catch block; with none in flight, the bare throw ends the program.
 */
#include "state/exceptions.h"

#include <QtDebug>

#include <exception>

namespace errors {

QString caughtText(const char *where)
{
    const QString place = QString::fromUtf8(where);
    try {
        throw;
    } catch (const std::exception &e) {
        return place + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        return place + QStringLiteral(": unknown error");
    }
}

void logCaught(const char *where)
{
    try {
        throw;
    } catch (const std::logic_error &) {
        throw;
    } catch (...) {
        // caughtText can throw the same exception once more because this handler still holds it.
        qWarning().noquote() << caughtText(where);
    }
}

bool caughtWasSaid()
{
    try {
        throw;
    } catch (const AlreadySaidException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace errors
