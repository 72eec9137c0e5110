#pragma once
// The bundled copy of the support folder at a folder the test chooses
// (empty: none), in force while the object lives; afterwards the one in
// force before it.
#include "state/appstate.h"

#include <QString>

namespace testutil {

class BundleAt {
public:
    explicit BundleAt(const QString &path = QString()) : m_before(AppState::bundleresources()) { set(path); }
    ~BundleAt() { set(m_before); }
    BundleAt(const BundleAt &) = delete;
    BundleAt &operator=(const BundleAt &) = delete;
    // An empty path is no bundled copy (a null one would mean "search").
    void set(const QString &path) { AppState::setBundleresources(path.isEmpty() ? QStringLiteral("") : path); }

private:
    QString m_before;
};

// The program's own bundled copy, found beside the executable as start-up
// finds it, while the object lives (tests that wire the program as start-up
// does); afterwards the one in force before it.
class ProgramsBundle {
public:
    ProgramsBundle() : m_before(AppState::bundleresources()) { AppState::setBundleresources(QString()); }
    ~ProgramsBundle() { AppState::setBundleresources(m_before.isEmpty() ? QStringLiteral("") : m_before); }
    ProgramsBundle(const ProgramsBundle &) = delete;
    ProgramsBundle &operator=(const ProgramsBundle &) = delete;

private:
    QString m_before;
};

} // namespace testutil
