// The booking walk, driven for bench/booking_walk.py to measure: the booking
// page of the main window as start-up wires it, in a multi-item transaction
// (the user's current items listed again after each booking) with the due
// date skipped, so a Return in the item field books the item and lists it.
// Two walks, each one Return key in the item field:
//
//   book-out  an item in stock, booked out to the user typed;
//   question  an item out to another user, which the user typed brings
//             back: the operator is asked whether to book it in with this
//             user (the program's own question window, answered Yes by its
//             key), and the list shows the user's items without it.
//
// Local SQLite files in a temporary folder; no service is needed.
//
//   booking_walk                run both walks, print the rows the list shows
//   booking_walk --only WALK    run that walk alone
//   booking_walk --warm 1       book another item out to the user first, so
//                               each walk is a booking after the run's first
//                               (its connection and kept statements made),
//                               as every booking but a run's first is
//   booking_walk --trace FILE   also log every access to our libraries'
//                               writable data (.data and .bss) made during
//                               each Return into FILE: walk, library, offset,
//                               read or write, and library:offset of the
//                               instruction and of the calls above it
//
// Under callgrind, collect from the function hx_walk_return only
// (--collect-atstart=no --toggle-collect=hx_walk_return*), which sends the
// Return and returns once the page is through with it.
//
// The trace makes the data pages of every libhx_*.so unreadable while a
// Return runs; each access faults, is logged, and its page is opened for
// that one instruction (the trap flag) and closed again after it. A page
// shared with the lazily bound jump table faults on each call through it
// too; those accesses are outside .data and .bss and are not logged.
#include "benchutil.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

namespace du = databaseutils;

// ---- The data trace ----

struct Section {
    uintptr_t lo, hi;  // the section, as loaded
    int lib;
};
struct Library {
    char path[512];
    uintptr_t base;
};
constexpr int kFrames = 6;
struct Access {
    uintptr_t addr;
    // The instruction that made it and the return addresses above it, by the
    // frame pointers (the debug build keeps them); 0 past the last found.
    uintptr_t pc[kFrames];
    bool write;
};

Library g_libs[128];
int g_libCount = 0;
Section g_sections[512];
int g_sectionCount = 0;
// Page-aligned ranges that are closed while armed.
uintptr_t g_pageLo[512], g_pageHi[512];
int g_pageCount = 0;
Access g_log[1 << 20];
int g_logCount = 0;
volatile sig_atomic_t g_armed = 0;
uintptr_t g_open[8];
int g_openCount = 0;
long g_pageSize = 4096;
uintptr_t g_stackLo = 0, g_stackHi = 0;

void readSections(const char *path, uintptr_t base, int lib)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return;
    Elf64_Ehdr eh;
    if (pread(fd, &eh, sizeof eh, 0) != sizeof eh) {
        close(fd);
        return;
    }
    std::vector<Elf64_Shdr> sh(eh.e_shnum);
    pread(fd, sh.data(), sizeof(Elf64_Shdr) * eh.e_shnum, off_t(eh.e_shoff));
    const Elf64_Shdr &strs = sh[eh.e_shstrndx];
    std::vector<char> names(strs.sh_size);
    pread(fd, names.data(), strs.sh_size, off_t(strs.sh_offset));
    close(fd);
    for (const Elf64_Shdr &s : sh) {
        const char *name = names.data() + s.sh_name;
        if ((std::strcmp(name, ".data") == 0 || std::strcmp(name, ".bss") == 0) && s.sh_size > 0 &&
            g_sectionCount < 512) {
            g_sections[g_sectionCount++] = {base + s.sh_addr, base + s.sh_addr + s.sh_size, lib};
            const uintptr_t lo = (base + s.sh_addr) & ~uintptr_t(g_pageSize - 1);
            const uintptr_t hi = (base + s.sh_addr + s.sh_size + g_pageSize - 1) & ~uintptr_t(g_pageSize - 1);
            g_pageLo[g_pageCount] = lo;
            g_pageHi[g_pageCount++] = hi;
        }
    }
}

int collectLibraries(dl_phdr_info *info, size_t, void *)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libhx_") || g_libCount >= 128)
        return 0;
    Library &l = g_libs[g_libCount];
    std::snprintf(l.path, sizeof l.path, "%s", info->dlpi_name);
    l.base = info->dlpi_addr;
    readSections(l.path, l.base, g_libCount);
    ++g_libCount;
    return 0;
}

void closePages()
{
    for (int i = 0; i < g_pageCount; ++i)
        mprotect(reinterpret_cast<void *>(g_pageLo[i]), g_pageHi[i] - g_pageLo[i], PROT_NONE);
}

void openPages()
{
    for (int i = 0; i < g_pageCount; ++i)
        mprotect(reinterpret_cast<void *>(g_pageLo[i]), g_pageHi[i] - g_pageLo[i], PROT_READ | PROT_WRITE);
}

bool closedPage(uintptr_t a)
{
    for (int i = 0; i < g_pageCount; ++i)
        if (a >= g_pageLo[i] && a < g_pageHi[i])
            return true;
    return false;
}

void onFault(int sig, siginfo_t *si, void *ctx)
{
    const auto a = reinterpret_cast<uintptr_t>(si->si_addr);
    if (!g_armed || !closedPage(a)) {
        signal(sig, SIG_DFL);
        return;  // faults again, without the handler
    }
    auto *uc = static_cast<ucontext_t *>(ctx);
    for (int i = 0; i < g_sectionCount; ++i)
        if (a >= g_sections[i].lo && a < g_sections[i].hi && g_logCount < int(std::size(g_log))) {
        {
            Access &e = g_log[g_logCount++];
            e = {a, {uintptr_t(uc->uc_mcontext.gregs[REG_RIP])}, (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0};
            auto bp = uintptr_t(uc->uc_mcontext.gregs[REG_RBP]);
            for (int k = 1; k < kFrames && bp >= g_stackLo && bp + 16 <= g_stackHi && (bp & 7) == 0; ++k) {
                e.pc[k] = reinterpret_cast<const uintptr_t *>(bp)[1];
                const uintptr_t up = reinterpret_cast<const uintptr_t *>(bp)[0];
                if (up <= bp)
                    break;
                bp = up;
            }
        }
            break;
        }
    const uintptr_t page = a & ~uintptr_t(g_pageSize - 1);
    mprotect(reinterpret_cast<void *>(page), size_t(g_pageSize), PROT_READ | PROT_WRITE);
    if (g_openCount < 8)
        g_open[g_openCount++] = page;
    uc->uc_mcontext.gregs[REG_EFL] |= 0x100;
}

void onStep(int, siginfo_t *, void *ctx)
{
    auto *uc = static_cast<ucontext_t *>(ctx);
    uc->uc_mcontext.gregs[REG_EFL] &= ~0x100;
    for (int i = 0; i < g_openCount; ++i)
        mprotect(reinterpret_cast<void *>(g_open[i]), size_t(g_pageSize), PROT_NONE);
    g_openCount = 0;
}

void installTrace()
{
    g_pageSize = sysconf(_SC_PAGESIZE);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *lo = nullptr;
        size_t size = 0;
        pthread_attr_getstack(&attr, &lo, &size);
        g_stackLo = reinterpret_cast<uintptr_t>(lo);
        g_stackHi = g_stackLo + size;
        pthread_attr_destroy(&attr);
    }
    dl_iterate_phdr(collectLibraries, nullptr);
    struct sigaction sa {};
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sa.sa_sigaction = onFault;
    sigaction(SIGSEGV, &sa, nullptr);
    sa.sa_sigaction = onStep;
    sigaction(SIGTRAP, &sa, nullptr);
}

// ---- The page ----

void exec(const QString &base, const QString &sql, const QVariantList &values = {})
{
    du::DbHandle db = du::dbopen(base);
    if (!du::datasqlexecute(db, sql, values))
        qFatal("%s", qPrintable(db->ErrorMessage()));
    du::dbclose(db);
}

void prepare()
{
    bench::useLocalFolder(bench::tempDir().path());
    AppState::setSupportLoc(bench::tempDir().path());
    init::prefolder = bench::tempDir().filePath(QStringLiteral("Preferences"));
    QDir().mkpath(init::prefolder);
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    init::dbNames.userbase = QStringLiteral("halvxusers");
    init::dbNames.locbase = QStringLiteral("halvxloc");
    init::dbNames.logbase = QStringLiteral("halvxlog");
    for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase})
        du::createnewdb(db);
    du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    du::dbcreatetablesB(init::dbNames.userbase, QStringLiteral("users"));
    for (const char *t : {"log", "curlist", "reservelist", "complist"})
        du::dbcreatetablesB(init::dbNames.logbase, QLatin1String(t));
    // Each a single item: one unit, in store while it is in and on its loan
    // while it is out (one in store beside a loan would make it a stock
    // item of two units, which a user who holds none of them cannot bring
    // back).
    const QString item = QStringLiteral("INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield12, itemfield29, "
                                        "itemfield36) VALUES (?, ?, ?, ?, ?, '')");
    exec(init::dbNames.itemsbase, item,
         {QStringLiteral("I1"), QStringLiteral("Drill"), QStringLiteral("IN"), QString(), QStringLiteral("1")});
    exec(init::dbNames.itemsbase, item,
         {QStringLiteral("I2"), QStringLiteral("Saw"), QStringLiteral("OUT"), QStringLiteral("U2"), QStringLiteral("0")});
    exec(init::dbNames.itemsbase, item,
         {QStringLiteral("I0"), QStringLiteral("Hammer"), QStringLiteral("IN"), QString(), QStringLiteral("1")});
    for (const char *u : {"U1", "U2"})
        exec(init::dbNames.userbase,
             QStringLiteral("INSERT INTO users (userfield0, userfield1, userfield2, userfield3) VALUES (?, 'Ms', 'Ann', 'Lee')"),
             {QLatin1String(u)});
    exec(init::dbNames.logbase,
         QStringLiteral("INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, dispnum, "
                        "serial, usernamef) VALUES ('2026-03-01', '10:00', '2026-03-01', 'I2', 'U2', 'Ann Lee', "
                        "'OUT', 1, 'T1', '', 'Ann Lee')"));
    // The booking page as start-up wires it.
    app::installMenuCommands();
    app::linkParts();
    mainwin::main &w = mainwin::instance();
    w.TabPanel1()->setPanelCount(13);
    w.TabPanel1()->setValue(1);
    w.Toplabel()->setText(QStringLiteral("Book In/Out"));
    w.due()->show();
    w.bookquancan()->hide();
    w.show();
    QApplication::setActiveWindow(&w);
    // After the window's own start, which reads the preferences' file.
    init::setDefaultPrefs();
    auto &p = init::prefsdictionary;
    p.setValue(QStringLiteral("bookingmode"), 0);
    p.setValue(QStringLiteral("initialbooking"), QStringLiteral("OUT"));
    p.setValue(QStringLiteral("duedatequantity"), QStringLiteral("Do not evaluate"));
    p.setValue(QStringLiteral("multiitem"), true);
    p.setValue(QStringLiteral("skipdueback"), true);
    p.setValue(QStringLiteral("confirmbooking"), false);
    p.setValue(QStringLiteral("limititems"), 0);
    p.setValue(QStringLiteral("createitems"), false);
    init::data1title = QStringLiteral("item");
    init::data2title = QStringLiteral("user");
    init::data3title = QStringLiteral("location");
    init::numusers = 2;
    init::numitems = 3;

}

// Answers the program's question window with its own key (Return is Yes)
// while one shows; anything else modal is refused as a failed walk.
int g_answered = 0;

void answerQuestions()
{
    auto *t = new QTimer(qApp);
    QObject::connect(t, &QTimer::timeout, [] {
        if (qEnvironmentVariableIsSet("HX_WALK_DEBUG"))
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->isVisible())
                    std::printf("  shown: %s %s\n", t->metaObject()->className(), qPrintable(t->objectName()));
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (modal->objectName() != QLatin1String("yesno"))
                qFatal("the walk showed a window it did not expect: %s", qPrintable(modal->objectName()));
            if (qEnvironmentVariableIsSet("HX_WALK_DEBUG"))
                std::printf("  answered %s\n", qPrintable(modal->objectName()));
            ++g_answered;
            QTest::keyClick(modal, Qt::Key_Return);
        }
    });
    t->start(5);
}

QString listed()
{
    kinds::Listbox *list = mainwin::instance().ListBox9();
    QStringList rows;
    for (int r = 0; r < list->ListCount(); ++r)
        rows << list->Cell(r, 2);
    return rows.join(QLatin1Char(' '));
}

} // namespace

// The one Return of a walk, and the page's work on it.
extern "C" __attribute__((noinline)) void hx_walk_return(QWidget *field)
{
    QTest::keyClick(field, Qt::Key_Return);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char *tracePath = nullptr;
    const char *only = nullptr;
    bool warm = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--trace") == 0)
            tracePath = argv[i + 1];
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (std::strcmp(argv[i], "--warm") == 0)
            warm = std::strcmp(argv[i + 1], "0") != 0;
    }
    prepare();
    // The start's own work done first (the printer list's tool, read when it
    // ends), so that a question's wait does not run it inside the walk.
    QTest::qWait(1500);
    answerQuestions();
    mainwin::main &w = mainwin::instance();
    if (warm) {
        // Not through hx_walk_return: this booking is not measured.
        w.userid()->setText(QStringLiteral("U1"));
        QTest::keyClick(w.userid(), Qt::Key_Return);
        w.itemid()->setText(QStringLiteral("I0"));
        QTest::keyClick(w.itemid(), Qt::Key_Return);
        QCoreApplication::processEvents();
        if (!listed().split(QLatin1Char(' ')).contains(QLatin1String("I0"))) {
            std::printf("the warm-up booking did not list I0\n");
            return 1;
        }
    }
    if (tracePath)
        installTrace();
    FILE *trace = tracePath ? std::fopen(tracePath, "w") : nullptr;
    struct Walk {
        const char *name;
        const char *item;
        bool listed;  // the item is among the user's items after the walk
        int asks;     // questions the walk asks
    };
    int failed = 0;
    int asked = 0;
    for (const Walk &walk : {Walk{"book-out", "I1", true, 0}, Walk{"question", "I2", false, 1}}) {
        if (only && std::strcmp(only, walk.name) != 0)
            continue;
        asked += walk.asks;
        w.userid()->setText(QStringLiteral("U1"));
        QTest::keyClick(w.userid(), Qt::Key_Return);
        w.itemid()->setText(QLatin1String(walk.item));
        QCoreApplication::processEvents();
        g_logCount = 0;
        if (tracePath) {
            g_armed = 1;
            closePages();
        }
        hx_walk_return(w.itemid());
        if (tracePath) {
            openPages();
            g_armed = 0;
            for (int i = 0; i < g_logCount; ++i)
                for (int s = 0; s < g_sectionCount; ++s)
                    if (g_log[i].addr >= g_sections[s].lo && g_log[i].addr < g_sections[s].hi) {
                        const Library &l = g_libs[g_sections[s].lib];
                        std::fprintf(trace, "%s %s %lx %c", walk.name, l.path,
                                     static_cast<unsigned long>(g_log[i].addr - l.base), g_log[i].write ? 'w' : 'r');
                        for (int k = 0; k < kFrames && g_log[i].pc[k]; ++k) {
                            // A return address names its call: one byte back.
                            const uintptr_t pc = g_log[i].pc[k] - (k > 0 ? 1 : 0);
                            Dl_info at{};
                            if (dladdr(reinterpret_cast<void *>(pc), &at) && at.dli_fname)
                                std::fprintf(trace, " %s:%lx", at.dli_fname,
                                             static_cast<unsigned long>(pc - uintptr_t(at.dli_fbase)));
                        }
                        std::fputc('\n', trace);
                        break;
                    }
        }
        QCoreApplication::processEvents();
        const QString rows = listed();
        std::printf("%s: the current items list shows %s (focus %s, item field %s)\n", walk.name, qPrintable(rows),
                    QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none",
                    qPrintable(w.itemid()->text()));
        if (qEnvironmentVariableIsSet("HX_WALK_DEBUG")) {
            du::DbHandle db = du::dbopen(init::dbNames.logbase);
            du::RecordSetPtr rs = du::datasqlselect(db, QStringLiteral("SELECT itemid, userid FROM curlist"));
            for (; rs && !rs->atEOF(); rs->MoveNext())
                std::printf("  loan %s %s\n", qPrintable(rs->IdxField(1)->StringValue()), qPrintable(rs->IdxField(2)->StringValue()));
            du::dbclose(db);
            db = du::dbopen(init::dbNames.itemsbase);
            rs = du::datasqlselect(db, QStringLiteral("SELECT itemfield0, itemfield7, itemfield12 FROM items"));
            for (; rs && !rs->atEOF(); rs->MoveNext())
                std::printf("  item %s %s %s\n", qPrintable(rs->IdxField(1)->StringValue()),
                            qPrintable(rs->IdxField(2)->StringValue()), qPrintable(rs->IdxField(3)->StringValue()));
            du::dbclose(db);
        }
        // The booking was made, not refused: a walk that ended in a
        // refusal's message would measure the refusal.
        {
            du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
            const du::FieldPtr f = du::firstcolumn(du::datasqlselect(
                db, QStringLiteral("SELECT itemfield7 || '/' || itemfield12 FROM items WHERE itemfield0 = ?"),
                {QLatin1String(walk.item)}));
            const QString status = f ? f->StringValue() : QString();
            du::dbclose(db);
            const QString expected = walk.listed ? QStringLiteral("OUT/U1") : QStringLiteral("IN/");
            if (status != expected) {
                std::printf("%s: the item is %s, not %s\n", walk.name, qPrintable(status), qPrintable(expected));
                ++failed;
            }
        }
        if (rows.split(QLatin1Char(' ')).contains(QLatin1String(walk.item)) != walk.listed) {
            std::printf("%s: the item booked is %s\n", walk.name, walk.listed ? "not listed" : "listed");
            ++failed;
        }
    }
    if (g_answered != asked) {
        std::printf("%d questions answered, %d asked\n", g_answered, asked);
        ++failed;
    }
    if (trace)
        std::fclose(trace);
    return failed ? 1 : 0;
}
