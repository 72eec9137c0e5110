#pragma once
// The bundled copy of the support folder at a folder the test chooses
// (empty: none), installed while the object lives.
#include "prefs/prefslinks.h"

#include <QString>

namespace testutil {

class BundleAt : public init::BundledCopy {
public:
    explicit BundleAt(const QString &path = QString()) : m_path(path), m_installing(init::bundledcopy(), this) {}
    void set(const QString &path) { m_path = path; }
    QString folder() override { return m_path; }

private:
    QString m_path;
    wiring::Installing<init::BundledCopy> m_installing;
};

} // namespace testutil
