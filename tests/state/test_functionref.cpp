// A borrowed callable calls the caller's own object: state the callable
// keeps between calls, and arguments taken by reference, are the caller's.
#include <gtest/gtest.h>

#include <QString>

#include "state/functionref.h"

namespace {

int callTwice(FunctionRef<int(int)> f) { return f(1) + f(1); }

void appendTo(FunctionRef<void(QString &)> f, QString &text) { f(text); }

bool askedIfGiven(FunctionRef<bool()> ask) { return ask && ask(); }

} // namespace

TEST(FunctionRef, CallsTheCallersObjectWithoutCopyingIt)
{
    // A visitor that counts its calls: a copy would count in the copy.
    struct Counter {
        int calls = 0;
        int operator()(int step) { return calls += step; }
    } counter;
    EXPECT_EQ(callTwice(counter), 1 + 2);
    EXPECT_EQ(counter.calls, 2);

    // A mutable lambda's captured state, the same.
    int seen = 0;
    auto next = [n = 10, &seen](int step) mutable {
        seen = n;
        return n += step;
    };
    EXPECT_EQ(callTwice(next), 11 + 12);
    EXPECT_EQ(next(0), 12);
    EXPECT_EQ(seen, 12);
}

TEST(FunctionRef, ReferenceArgumentsReachTheCallable)
{
    QString text = QStringLiteral("a");
    appendTo([](QString &t) { t += QLatin1Char('b'); }, text);
    EXPECT_EQ(text, QStringLiteral("ab"));
}

TEST(FunctionRef, NoneIsFalseAndIsNotCalled)
{
    struct Case {
        bool given;
        bool answer;
        bool expected;
    };
    const Case cases[] = {{false, true, false}, {true, true, true}, {true, false, false}};
    for (const Case &c : cases) {
        int asked = 0;
        auto ask = [&] {
            ++asked;
            return c.answer;
        };
        EXPECT_EQ(c.given ? askedIfGiven(ask) : askedIfGiven(nullptr), c.expected);
        EXPECT_EQ(asked, c.given ? 1 : 0);
    }
}
