// The secret plugin (libhxsecret.so): the Secret Service reached through
// libsecret's synchronous calls, each guarded by a watchdog thread that
// cancels it when its time runs out.
#include "platform/secretservice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// GLib names a struct member "signals", which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace platform {
namespace secrets {
namespace {

const SecretSchema *schema()
{
    static const SecretSchema s = {
        "org.halvex.HalvexPro",
        // Items are found by service and account alone, also when another
        // tool (secret-tool, a keyring manager) made them.
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Cancels the call it guards when the time limit passes.
class Watchdog {
public:
    explicit Watchdog(int limitMs) : m_cancel(g_cancellable_new())
    {
        m_thread = std::thread([this, limitMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cv.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_done; })) {
                m_fired = true;
                g_cancellable_cancel(m_cancel);
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_one();
        m_thread.join();
        g_object_unref(m_cancel);
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;
    GCancellable *cancellable() const { return m_cancel; }
    bool fired() const { return m_fired; }

private:
    GCancellable *m_cancel;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
};

// One call about the secret of a service and account: the error it sets
// and the watchdog that bounds it.
struct Call {
    explicit Call(int limitMs) : dog(limitMs) {}
    // The outcome of a call that succeeded when ok; otherwise the failure,
    // and whether it means that nothing answers.
    Outcome done(bool ok)
    {
        Outcome out;
        if (ok) {
            out.ok = true;
            return out;
        }
        out.unreachable = dog.fired() || (err && (err->domain == G_DBUS_ERROR || err->domain == G_IO_ERROR));
        if (dog.fired())
            out.error = QStringLiteral("The credential store did not answer in time.");
        else if (err)
            out.error = QString::fromUtf8(err->message);
        else
            out.error = QStringLiteral("The credential store refused the request.");
        return out;
    }
    ~Call()
    {
        if (err)
            g_error_free(err);
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;
    GError *err = nullptr;
    Watchdog dog;
};

class LibsecretService : public Service {
public:
    bool onBus(int limitMs, QString *why) override
    {
        Watchdog dog(limitMs);
        GError *err = nullptr;
        GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, dog.cancellable(), &err);
        if (!bus) {
            if (why)
                *why = err ? QString::fromUtf8(err->message) : QStringLiteral("no session bus");
            if (err)
                g_error_free(err);
            return false;
        }
        bool found = false;
        GVariant *owner = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, limitMs,
            dog.cancellable(), &err);
        if (owner) {
            gboolean has = FALSE;
            g_variant_get(owner, "(b)", &has);
            found = has;
            g_variant_unref(owner);
        }
        if (!found && !err) {
            GVariant *names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                          G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, limitMs,
                                                          dog.cancellable(), &err);
            if (names) {
                GVariantIter *iter = nullptr;
                const gchar *name = nullptr;
                g_variant_get(names, "(as)", &iter);
                while (!found && g_variant_iter_loop(iter, "&s", &name))
                    found = g_strcmp0(name, "org.freedesktop.secrets") == 0;
                g_variant_iter_free(iter);
                g_variant_unref(names);
            }
        }
        if (why)
            *why = err ? QString::fromUtf8(err->message) : QStringLiteral("no Secret Service on the session bus");
        if (err)
            g_error_free(err);
        g_object_unref(bus);
        return found;
    }

    Outcome store(const QByteArray &service, const QByteArray &account, const QByteArray &label,
                  const QByteArray &secret, int limitMs) override
    {
        Call call(limitMs);
        const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       secret.constData(), call.dog.cancellable(), &call.err,
                                                       "service", service.constData(), "account",
                                                       account.constData(), nullptr);
        return call.done(ok && !call.err);
    }

    Outcome lookup(const QByteArray &service, const QByteArray &account, int limitMs) override
    {
        Call call(limitMs);
        gchar *found = secret_password_lookup_sync(schema(), call.dog.cancellable(), &call.err, "service",
                                                   service.constData(), "account", account.constData(), nullptr);
        Outcome out = call.done(!call.err && !call.dog.fired());
        if (found) {
            if (out.ok) {
                out.found = true;
                out.secret = QString::fromUtf8(found);
            }
            secret_password_free(found);
        }
        return out;
    }

    Outcome remove(const QByteArray &service, const QByteArray &account, int limitMs) override
    {
        Call call(limitMs);
        secret_password_clear_sync(schema(), call.dog.cancellable(), &call.err, "service", service.constData(),
                                   "account", account.constData(), nullptr);
        return call.done(!call.err && !call.dog.fired());
    }
};

} // namespace
} // namespace secrets
} // namespace platform

extern "C" Q_DECL_EXPORT platform::secrets::Service *hx_secret_service_new()
{
    return new platform::secrets::LibsecretService;
}
