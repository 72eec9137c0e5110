#pragma once
// Dictionary: an insertion-ordered map from a text key to a value, with keys
// compared ignoring letter case. It keeps the spelling a key was first stored
// with, and enumerates keys in the order they were first stored.
//
// Values are QVariant holding text, a flag (bool), a 32-bit integer or a
// double. Readers ask for the kind they need; the conversions below are the
// one rule the whole program shares, so that a value written to a text file
// and read back as text converts to the same flag or number as before:
//   - a flag's text is "True" or "False"; text to flag takes true/false in
//     any letter case, and otherwise a number (non-zero is true);
//   - an integer's text is its decimal digits with a leading "-" when negative;
//     text to a number takes the number at the start of the text ("." as the
//     decimal point; "12abc" gives 12, "abc" gives 0); the words True/False
//     give 1/0.
// Asking for the value of a key that is not there throws KeyNotFoundException.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

class KeyNotFoundException : public std::runtime_error {
public:
    explicit KeyNotFoundException(const QString &key);
    QString key() const { return m_key; }

private:
    QString m_key;
};

class Dictionary {
public:
    bool HasKey(const QString &key) const;
    // The value of a key; throws KeyNotFoundException when absent.
    QVariant Value(const QString &key) const;
    // The value of a key, or fallback when absent.
    QVariant Lookup(const QString &key, const QVariant &fallback) const;
    // Adds the key or replaces its value (keeping its place and spelling).
    void setValue(const QString &key, const QVariant &value);
    void insert(const QString &key, const QVariant &value) { setValue(key, value); }
    // Removes the key; false when it was not there.
    bool Remove(const QString &key);
    void Clear();
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The key at a position 0 to Count() - 1, in enumeration order.
    QString Key(int index) const { return m_entries.at(index).first; }
    QStringList Keys() const;

    // The value of a key converted to a kind; throw when the key is absent.
    QString Text(const QString &key) const { return textOf(Value(key)); }
    bool Bool(const QString &key) const { return boolOf(Value(key)); }
    int Int(const QString &key) const { return intOf(Value(key)); }
    double Double(const QString &key) const { return doubleOf(Value(key)); }

    // The shared conversions.
    static QString textOf(const QVariant &v);
    static bool boolOf(const QVariant &v);
    static int intOf(const QVariant &v);
    static double doubleOf(const QVariant &v);
    // The number at the start of a text, "." as the decimal point; 0 when
    // the text does not start with one (after leading blanks).
    static double leadingNumber(QStringView text);

private:
    static QString fold(const QString &key) { return key.toCaseFolded(); }
    QList<QPair<QString, QVariant>> m_entries;
    QHash<QString, int> m_index;
};

namespace init {
// Every setting of the program, for the whole run (see prefs/prefs.h).
extern Dictionary &prefsdictionary;
} // namespace init
