#pragma once
// The Secret Service as the tests see it: through secret-tool, a client of
// its own, so a test reads back what the program stored (or removes it).
#include "support/testutil.h"

#include <QString>
#include <optional>

namespace testutil {

// A session bus, and with it the keyring the test script starts.
inline bool keyringPresent() { return !env("DBUS_SESSION_BUS_ADDRESS").isEmpty(); }

// secret-tool's view of an item: nullopt when it has none.
inline std::optional<QString> secretTool(const QString &service, const QString &account)
{
    QByteArray out;
    const int rc = run(QStringLiteral("secret-tool"),
                       {QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("account"), account},
                       &out, nullptr, {}, 20000);
    if (rc != 0)
        return std::nullopt;
    return QString::fromUtf8(out);
}

inline void secretToolClear(const QString &service, const QString &account)
{
    run(QStringLiteral("secret-tool"),
        {QStringLiteral("clear"), QStringLiteral("service"), service, QStringLiteral("account"), account}, nullptr,
        nullptr, {}, 20000);
}

inline void secretToolStore(const QString &service, const QString &account, const QString &secret)
{
    run(QStringLiteral("secret-tool"),
        {QStringLiteral("store"), QStringLiteral("--label=test"), QStringLiteral("service"), service,
         QStringLiteral("account"), account},
        nullptr, nullptr, secret.toUtf8(), 20000);
}

} // namespace testutil
