// Passwords in the preferences: kept in the credential store (the Secret
// Service, checked with secret-tool), never in a file.
#include "prefsfixture.h"

#include "platform/credentialstore.h"
#include "prefs/passwordhash.h"

using namespace prefstest;

namespace {
// Builds a positional file: n records, each a length byte followed by that many bytes, with no key
// names, so a value is known only by its place. Record i holds "v" and its number unless the set
// replaces it: record 141 is the byte 4 and then "v141". The length byte limits a record to 255
// bytes.
QByteArray legacyFile(const QHash<int, QByteArray> &set, int n = 190)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i) {
        const QByteArray r = set.value(i, "v" + QByteArray::number(i));
        out.append(char(static_cast<unsigned char>(r.size())));
        out.append(r);
    }
    return out;
}
} // namespace

// Each test runs against a real keyring. The stored items are mostly read back through secret-tool
// rather than through the credential code under test, so a fault shared by its store and lookup
// would still show.
class Secrets : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        if (!keyringPresent())
            HX_MISSING("no Secret Service session");
        platform::credentials::resetAvailability();
    }
    // Searches the raw UTF-8 bytes of the files, so it speaks for the plain form of a password and
    // not for an encoded one.
    void expectInNoFile(const QStringList &plain)
    {
        for (const auto &f : allFiles())
            for (const QString &p : plain)
                EXPECT_FALSE(f.second.contains(p.toUtf8())) << p.toStdString() << " in " << f.first.toStdString();
    }
};

TEST_F(Secrets, CredentialStoreRoundTrip)
{
    const QString svc = init::prefssecretservice;
    QString error;
    // An item that does not exist is no failure: the look-up is empty and the error stays empty
    // too, which tells it apart from a store that cannot be reached.
    EXPECT_FALSE(platform::credentials::lookup(svc, QStringLiteral("none"), &error).has_value());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(platform::credentials::store(svc, QStringLiteral("webpass"), QStringLiteral("p\u00E4ss w\u00F6rd"), &error))
        << error.toStdString();
    EXPECT_EQ(platform::credentials::lookup(svc, QStringLiteral("webpass")), QStringLiteral("p\u00E4ss w\u00F6rd"));
    EXPECT_EQ(secretTool(svc, QStringLiteral("webpass")), QStringLiteral("p\u00E4ss w\u00F6rd"));
    // Replacing, and an empty secret is an item too.
    ASSERT_TRUE(platform::credentials::store(svc, QStringLiteral("webpass"), QString()));
    // The look-up gives an optional, and one without a value never equals a QString. This
    // therefore passes only if the item exists and its secret is empty.
    EXPECT_EQ(platform::credentials::lookup(svc, QStringLiteral("webpass")), QString());
    // What secret-tool stores reads back here.
    secretToolStore(svc, QStringLiteral("other"), QStringLiteral("from-tool"));
    EXPECT_EQ(platform::credentials::lookup(svc, QStringLiteral("other")), QStringLiteral("from-tool"));
    EXPECT_TRUE(platform::credentials::remove(svc, QStringLiteral("other")));
    EXPECT_FALSE(platform::credentials::lookup(svc, QStringLiteral("other")).has_value());
    // Removing an item that is already gone still counts as success.
    EXPECT_TRUE(platform::credentials::remove(svc, QStringLiteral("other")));
    EXPECT_TRUE(platform::credentials::available());
}

TEST_F(Secrets, SecretKeysGoToTheStoreAndComeBack)
{
    init::loadprefs();
    init::prefsdictionary.setValue(QStringLiteral("emailOutPass"), QStringLiteral("Mail-Secret-1"));
    init::prefsdictionary.setValue(QStringLiteral("webpass"), QStringLiteral("Web-Secret-2"));
    init::setsupervisor(QStringLiteral("Sup-Secret-3"));
    init::setlevelpassword(0, QStringLiteral("Adm-Secret-4"));
    init::setlevelpassword(5, QStringLiteral("Ro-Secret-5"));
    init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
    init::saveprefs();

    EXPECT_EQ(secretTool(init::prefssecretservice, QStringLiteral("emailOutPass")), QStringLiteral("Mail-Secret-1"));
    EXPECT_EQ(secretTool(init::prefssecretservice, QStringLiteral("webpass")), QStringLiteral("Web-Secret-2"));
    const auto adm = secretTool(init::prefssecretservice, QStringLiteral("fullaccess"));
    ASSERT_TRUE(adm.has_value());
    // Level passwords are kept folded: letter case does not count.
    EXPECT_TRUE(passwordhash::verify(*adm, QStringLiteral("Adm-Secret-4").toCaseFolded()));
    // No password was set for this level, yet the save wrote an empty item for it; a missing item
    // would not compare equal.
    EXPECT_EQ(secretTool(init::prefssecretservice, QStringLiteral("editing")), QString());
    const QByteArray kv = read(QStringLiteral("HXEPrefs.prf"));
    // Each secret key keeps one record in the file, with nothing after its name: the next record's
    // "<!!!" or the end of the file follows at once, as in "<!!!webpass!!!><!!!".
    for (const QString &k : init::secretkeys()) {
        const QByteArray rec = "<!!!" + k.toUtf8() + "!!!>";
        EXPECT_EQ(kv.count(rec), 1);
        const qsizetype at = kv.indexOf(rec) + rec.size();
        EXPECT_TRUE(at == kv.size() || kv.mid(at, 4) == "<!!!") << k.toStdString();
    }
    expectInNoFile({QStringLiteral("Mail-Secret-1"), QStringLiteral("Web-Secret-2"), QStringLiteral("Sup-Secret-3"),
                    QStringLiteral("Adm-Secret-4"), QStringLiteral("Ro-Secret-5")});

    // Emptying the dictionary first means the values checked below can come only from the load.
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(text("emailOutPass"), QStringLiteral("Mail-Secret-1"));
    EXPECT_EQ(text("webpass"), QStringLiteral("Web-Secret-2"));
    EXPECT_TRUE(init::checksupervisor(QStringLiteral("Sup-Secret-3")));
    EXPECT_EQ(init::levelforpassword(QStringLiteral("Adm-Secret-4")), 0);
    EXPECT_EQ(init::levelforpassword(QStringLiteral("Ro-Secret-5")), 5);
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
}

TEST_F(Secrets, AnOlderFileWithAPasswordInItIsMovedIntoTheStore)
{
    write(QStringLiteral("HXEPrefs.prf"), "<!!!emailOutPass!!!>Old-Mail<!!!editing!!!>Old-Edit<!!!vatrate!!!>15");
    init::loadprefs();
    EXPECT_EQ(text("emailOutPass"), QStringLiteral("Old-Mail"));
    EXPECT_EQ(init::levelforpassword(QStringLiteral("Old-Edit")), 2);
    EXPECT_EQ(secretTool(init::prefssecretservice, QStringLiteral("emailOutPass")), QStringLiteral("Old-Mail"));
    // No save was made here, so the load itself has to take the passwords out of the file.
    expectInNoFile({QStringLiteral("Old-Mail"), QStringLiteral("Old-Edit")});

    // The file no longer holds the passwords, so this second load has to find them in the store.
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(text("emailOutPass"), QStringLiteral("Old-Mail"));
    EXPECT_EQ(init::levelforpassword(QStringLiteral("Old-Edit")), 2);
}

TEST_F(Secrets, TheStoreWinsOverTheLegacyFileAndItsPasswordsAreCleared)
{
    // Places 125, 173 and 188 hold the web, supervisor and mail passwords.
    const QByteArray file = legacyFile({{125, "Legacy-Web"}, {173, "Legacy-Sup"}, {188, "Legacy-Mail"}});
    write(QStringLiteral("HXPrefs.prf"), file);
    init::loadprefs();
    EXPECT_EQ(text("webpass"), QStringLiteral("Legacy-Web"));
    EXPECT_EQ(text("emailOutPass"), QStringLiteral("Legacy-Mail"));
    EXPECT_TRUE(init::checksupervisor(QStringLiteral("Legacy-Sup")));
    EXPECT_EQ(secretTool(init::prefssecretservice, QStringLiteral("webpass")), QStringLiteral("Legacy-Web"));
    expectInNoFile({QStringLiteral("Legacy-Web"), QStringLiteral("Legacy-Sup"), QStringLiteral("Legacy-Mail")});
    // Everything else in the positional file is as it was.
    const QByteArray scrubbed = read(QStringLiteral("HXPrefs.prf"));
    // A cleared password leaves a record of length 0 in its place. Dropping the record instead
    // would shift every later one, and a value is found only by its position.
    EXPECT_EQ(scrubbed, legacyFile({{125, ""}, {173, ""}, {188, ""}}));

    // A value the store holds beats the positional file's.
    secretToolStore(init::prefssecretservice, QStringLiteral("webpass"), QStringLiteral("Store-Web"));
    // The old passwords are put back in the file, so "Legacy-Web" and "Store-Web" now compete for
    // the same key.
    write(QStringLiteral("HXPrefs.prf"), file);
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(text("webpass"), QStringLiteral("Store-Web"));
    // Only the secret gives way to the store; an ordinary value still has the text of its own
    // record, 141.
    EXPECT_EQ(text("processname"), QStringLiteral("v141"));
}

TEST_F(Secrets, LevelFilePasswordsReachTheStore)
{
    // The level file also puts a length byte before each record, but the text goes through encpass
    // first. The first record is the switch for enablepass, the second the password of level 0.
    QByteArray lf;
    for (const QString &r : {QStringLiteral("true"), QStringLiteral("Lvl-Zero")}) {
        const QByteArray b = init::encpass(r).toLatin1();
        lf.append(char(b.size()));
        lf.append(b);
    }
    write(QStringLiteral("HXPrpss.prf"), lf);
    init::loadprefs();
    const auto stored = secretTool(init::prefssecretservice, QStringLiteral("fullaccess"));
    ASSERT_TRUE(stored.has_value());
    // The hash is checked directly here, so the password must be given already folded;
    // levelforpassword below takes it as typed.
    EXPECT_TRUE(passwordhash::verify(*stored, QStringLiteral("lvl-zero")));
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
    EXPECT_EQ(init::levelforpassword(QStringLiteral("Lvl-Zero")), 0);
}
