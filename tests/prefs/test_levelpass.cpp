// Password hashes, the level-password file "HXPrpss.prf" and the operators
// file "HXOPPrefs.prf".
#include "prefsfixture.h"

#include "prefs/passwordhash.h"

#include <QElapsedTimer>

using namespace prefstest;

namespace {
QByteArray stored(const QString &text) { return init::encpass(text).toLatin1(); }
} // namespace

TEST(PasswordHash, Pbkdf2MatchesPublishedVectors)
{
    struct Case {
        int iterations;
        const char *hex;
    };
    const Case cases[] = {{1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
                          {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
                          {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"}};
    for (const Case &c : cases)
        EXPECT_EQ(passwordhash::pbkdf2("password", "salt", c.iterations).toHex(), QByteArray(c.hex)) << c.iterations;
    // A key longer than one block.
    EXPECT_EQ(passwordhash::pbkdf2("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40).toHex(),
              QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"));
}

TEST(PasswordHash, HashesAreSaltedCheckedAndQuickEnough)
{
    QElapsedTimer t;
    t.start();
    const QString a = passwordhash::make(QStringLiteral("s3cret"));
    EXPECT_LT(t.elapsed(), 2000);
    const QString b = passwordhash::make(QStringLiteral("s3cret"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2$")));
    EXPECT_FALSE(a.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(passwordhash::verify(a, QStringLiteral("s3cret")));
    EXPECT_TRUE(passwordhash::verify(b, QStringLiteral("s3cret")));
    EXPECT_FALSE(passwordhash::verify(a, QStringLiteral("s3cret ")));
    EXPECT_FALSE(passwordhash::verify(a, QString()));
    for (const char *bad : {"", "s3cret", "pbkdf2$", "pbkdf2$x$AAAA$AAAA", "pbkdf2$0$c2FsdA==$AAAAAAAAAAAAAAAAAAAAAA==",
                            "pbkdf2$10$!!$AAAAAAAAAAAAAAAAAAAAAA==", "pbkdf2$10$c2FsdA==$AAAA"}) {
        EXPECT_FALSE(passwordhash::isHash(QString::fromLatin1(bad))) << bad;
        EXPECT_FALSE(passwordhash::verify(QString::fromLatin1(bad), QString::fromLatin1(bad))) << bad;
    }
}

class LevelPasswords : public PrefsTest {};

TEST_F(LevelPasswords, TheStoredFormOfTrueSwitchesThePasswordOn)
{
    EXPECT_EQ(init::encpass(QStringLiteral("true")).toLatin1(), QByteArray("\x8b\x8d\x8a\x9a"));
    EXPECT_EQ(init::encpass(init::encpass(QStringLiteral("any \u00E9"))), QStringLiteral("any \u00E9"));

    write(QStringLiteral("HXPrpss.prf"),
          recordsFile({stored("true"), stored("admin"), "", stored("edit"), stored("rep"), stored("imp"), stored("ro")}));
    init::newloadprefs();
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
    EXPECT_TRUE(init::checklevelpassword(0, QStringLiteral("admin")));
    EXPECT_TRUE(init::checklevelpassword(0, QStringLiteral("Admin")));  // letter case ignored
    EXPECT_FALSE(init::checklevelpassword(0, QStringLiteral("admin ")));
    EXPECT_FALSE(init::haslevelpassword(1));
    EXPECT_TRUE(init::checklevelpassword(1, QString()));
    EXPECT_EQ(init::levelforpassword(QStringLiteral("edit")), 2);
    EXPECT_EQ(init::levelforpassword(QStringLiteral("ro")), 5);
    EXPECT_EQ(init::levelforpassword(QStringLiteral("nobody")), -1);
    // The dictionary holds no password as typed.
    for (const QString &k : init::levelkeys())
        EXPECT_FALSE(init::prefsdictionary.Text(k) == QStringLiteral("admin"));
}

TEST_F(LevelPasswords, AnOlderFileIsRewrittenWithHashesOnce)
{
    write(QStringLiteral("HXPrpss.prf"), recordsFile({stored("true"), stored("admin"), stored("boss")}));
    init::newloadprefs();
    const QByteArray after = read(QStringLiteral("HXPrpss.prf"));
    EXPECT_FALSE(after.contains(stored("admin")));
    EXPECT_FALSE(after.contains("admin"));
    EXPECT_EQ(after.count("pbkdf2$"), 2);
    EXPECT_TRUE(after.startsWith(QByteArray("\x04") + stored("true")));

    // Read again: the same switch and passwords, and no further rewrite.
    init::prefsdictionary.Clear();
    init::newloadprefs();
    EXPECT_EQ(read(QStringLiteral("HXPrpss.prf")), after);
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
    EXPECT_TRUE(init::checklevelpassword(0, QStringLiteral("admin")));
    EXPECT_TRUE(init::checklevelpassword(1, QStringLiteral("boss")));
    for (int level = 2; level <= 5; ++level)
        EXPECT_FALSE(init::haslevelpassword(level)) << level;
}

TEST_F(LevelPasswords, OtherSwitchesLeaveThePasswordOff)
{
    const QByteArray switches[] = {stored("TRUE"), stored("yes"), QByteArray(), QByteArray("true"), stored("true ")};
    for (const QByteArray &s : switches) {
        write(QStringLiteral("HXPrpss.prf"), recordsFile({s}));
        init::newloadprefs();
        EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("enablepass"))) << s.toHex().constData();
    }
}

TEST_F(LevelPasswords, MissingOrUnreadableFileGivesNoPasswords)
{
    init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
    init::prefsdictionary.setValue(QStringLiteral("editing"), QStringLiteral("x"));
    init::newloadprefs();
    EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("editing")), QString());

    QDir().mkpath(pref(QStringLiteral("HXPrpss.prf")));
    init::prefsdictionary.setValue(QStringLiteral("enablepass"), true);
    init::newloadprefs();
    EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
}

TEST_F(LevelPasswords, KeyValueFileWinsAndATypedPasswordThereIsHashed)
{
    write(QStringLiteral("HXPrpss.prf"), recordsFile({stored("true"), stored("fromfile")}));
    write(QStringLiteral("HXEPrefs.prf"), "<!!!fullaccess!!!>fromkv<!!!editing!!!>edit2");
    init::loadprefs();
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("enablepass")));
    EXPECT_TRUE(init::checklevelpassword(0, QStringLiteral("fromkv")));
    EXPECT_FALSE(init::checklevelpassword(0, QStringLiteral("fromfile")));
    EXPECT_EQ(init::levelforpassword(QStringLiteral("edit2")), 2);
    // After the save the records are empty and no file holds the passwords.
    const QByteArray kv = read(QStringLiteral("HXEPrefs.prf"));
    EXPECT_TRUE(kv.contains("<!!!fullaccess!!!><!!!"));
    EXPECT_TRUE(kv.contains("<!!!editing!!!><!!!"));
    for (const auto &f : allFiles()) {
        EXPECT_FALSE(f.second.contains("fromkv")) << f.first.toStdString();
        EXPECT_FALSE(f.second.contains("edit2")) << f.first.toStdString();
        EXPECT_FALSE(f.second.contains("fromfile")) << f.first.toStdString();
        EXPECT_FALSE(f.second.contains(stored("fromfile"))) << f.first.toStdString();
    }
}

TEST_F(LevelPasswords, SettingAndCheckingPasswords)
{
    init::setlevelpassword(3, QStringLiteral("R3ports"));
    EXPECT_TRUE(init::haslevelpassword(3));
    EXPECT_TRUE(init::checklevelpassword(3, QStringLiteral("r3ports")));
    EXPECT_TRUE(init::checklevelpassword(3, QStringLiteral("R3PORTS")));
    EXPECT_FALSE(init::checklevelpassword(3, QStringLiteral("r3port")));
    EXPECT_NE(init::prefsdictionary.Text(QStringLiteral("reports")), QStringLiteral("r3ports"));
    init::setlevelpassword(3, QString());
    EXPECT_FALSE(init::haslevelpassword(3));
    EXPECT_FALSE(init::checklevelpassword(3, QStringLiteral("r3ports")));
    EXPECT_FALSE(init::checklevelpassword(6, QString()));
    EXPECT_FALSE(init::checklevelpassword(-1, QString()));
    // A hash made from the text as typed, before passwords were folded.
    init::prefsdictionary.setValue(QStringLiteral("reports"), passwordhash::make(QStringLiteral("MiXed")));
    EXPECT_TRUE(init::checklevelpassword(3, QStringLiteral("MiXed")));

    init::setsupervisor(QStringLiteral("9911"));
    EXPECT_TRUE(init::checksupervisor(QStringLiteral("9911")));
    EXPECT_FALSE(init::checksupervisor(QStringLiteral("991")));
    EXPECT_TRUE(passwordhash::isHash(init::prefsdictionary.Text(QStringLiteral("supervisor"))));
}

class Operators : public PrefsTest {};

TEST_F(Operators, TheFileBecomesTheKeyAsItStands)
{
    write(QStringLiteral("HXOPPrefs.prf"), "Anna\rBen\nstill Ben");
    init::loadoperators();
    const QString ops = init::prefsdictionary.Text(QStringLiteral("operators"));
    EXPECT_EQ(ops, QStringLiteral("Anna\rBen\nstill Ben"));
    EXPECT_EQ(ops.split(QChar(13)), (QStringList{QStringLiteral("Anna"), QStringLiteral("Ben\nstill Ben")}));
}

TEST_F(Operators, OnlyTheFirst65535BytesAreRead)
{
    QByteArray big(70000, 'a');
    big[65534] = 'Z';
    big[65535] = 'Q';
    write(QStringLiteral("HXOPPrefs.prf"), big);
    init::loadoperators();
    const QString ops = init::prefsdictionary.Text(QStringLiteral("operators"));
    EXPECT_EQ(ops.size(), 65535);
    EXPECT_TRUE(ops.endsWith(QLatin1Char('Z')));
}

TEST_F(Operators, MissingEmptiesAndUnreadableKeeps)
{
    init::prefsdictionary.setValue(QStringLiteral("operators"), QStringLiteral("Old"));
    init::loadoperators();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("operators")), QString());

    init::prefsdictionary.setValue(QStringLiteral("operators"), QStringLiteral("Old"));
    QDir().mkpath(pref(QStringLiteral("HXOPPrefs.prf")));
    WarningLog log;
    init::loadoperators();
    EXPECT_TRUE(log.contains(QStringLiteral("Can't read prefs at: ")));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("operators")), QStringLiteral("Old"));
}

TEST_F(Operators, OperatorsReachTheKeyValueFileWithTheirBreaks)
{
    write(QStringLiteral("HXOPPrefs.prf"), "Anna\rBen");
    init::loadprefs();
    EXPECT_TRUE(read(QStringLiteral("HXEPrefs.prf")).contains("<!!!operators!!!>Anna\rBen<!!!"));
}

// Hash texts of the right shape whose cost or lengths are not the ones the
// program writes. Each is a true hash of "pw" (except the slow one), so a
// reader that took the text's own parameters would let "pw" in.
TEST_F(LevelPasswords, HashesOfAnotherCostOrLengthOpenNothing)
{
    const QByteArray salt16(16, 's');
    auto hashText = [](const QByteArray &iterations, const QByteArray &salt, const QByteArray &hash) {
        return "pbkdf2$" + iterations + '$' + salt.toBase64() + '$' + hash.toBase64();
    };
    struct Case {
        const char *name;
        QByteArray text;
    };
    const Case cases[] = {
        {"one round", hashText("1", salt16, passwordhash::pbkdf2("pw", salt16, 1))},
        {"ten million rounds", hashText("10000000", salt16, QByteArray(32, 'h'))},
        {"a longer result", hashText("60000", salt16, passwordhash::pbkdf2("pw", salt16, 60000, 64))},
        {"a shorter salt", hashText("60000", "salt", passwordhash::pbkdf2("pw", "salt", 60000))},
        {"rounds with a sign", hashText("+60000", salt16, passwordhash::pbkdf2("pw", salt16, 60000))},
    };
    // The sound form of the same password is read.
    ASSERT_TRUE(passwordhash::isHash(hashText("60000", salt16, passwordhash::pbkdf2("pw", salt16, 60000))));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = recordsFile({stored("true"), c.text});
        write(QStringLiteral("HXPrpss.prf"), file);
        init::prefsdictionary.Clear();
        init::newloadprefs();
        EXPECT_EQ(read(QStringLiteral("HXPrpss.prf")), file) << "not taken for an older password in clear";
        EXPECT_FALSE(passwordhash::isHash(QString::fromLatin1(c.text)));
        WarningLog log;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(init::levelforpassword(QStringLiteral("pw")), -1);
        EXPECT_EQ(init::levelforpassword(QString::fromLatin1(c.text)), -1);
        init::prefsdictionary.setValue(QStringLiteral("supervisor"), QString::fromLatin1(c.text));
        EXPECT_FALSE(init::checksupervisor(QStringLiteral("pw")));
        EXPECT_FALSE(init::checksupervisor(QString::fromLatin1(c.text)));
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_TRUE(log.contains(QStringLiteral("A stored password hash cannot be read")));
        EXPECT_FALSE(log.contains(QString::fromLatin1(c.text)));
    }
}

TEST_F(LevelPasswords, AnOversizedPreferenceFileIsNotRead)
{
    init::loadprefs();
    QByteArray big = "<!!!vatrate!!!>99<!!!";
    big.append(QByteArray(5 * 1024 * 1024, ' '));  // more than any preference file holds
    write(QStringLiteral("HXEPrefs.prf"), big);
    WarningLog log;
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_TRUE(log.contains(QStringLiteral("(the file is too large)")));
    EXPECT_NE(text("vatrate"), QStringLiteral("99"));
    EXPECT_EQ(read(QStringLiteral("HXEPrefs.prf")), big) << "left as it was";
}
