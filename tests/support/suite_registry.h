#pragma once

// Suites of one area share an executable: each tst_<unit>.cpp ends with BRENVOX_TEST_MAIN(Class)
// instead of QTEST_MAIN, which registers the suite under its file's unit name, and the shared
// main (tests/suite_main.cpp) runs the one named first on the command line:
//   tst_<area> <unit> [Qt Test options]
// Each run still makes one application object and one test object, as QTEST_MAIN does.

#include <QTest>
#include <QThreadPool>
#include <QtGlobal>

#include <cstring>
#include <string>
#include <vector>

namespace testing {

struct Suite {
    std::string unit; // "price_alerts" for tst_price_alerts.cpp
    int (*run)(int argc, char* argv[]);
};

inline std::vector<Suite>& registeredSuites() {
    static std::vector<Suite> suites;
    return suites;
}

// `file` is the suite's __FILE__; its unit is the file name without the "tst_" prefix and the
// extension (unity batches keep each source's own __FILE__).
inline bool registerSuite(const char* file, int (*run)(int, char*[])) {
    const char* name = file;
    for (const char* c = file; *c; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    if (std::strncmp(name, "tst_", 4) == 0)
        name += 4;
    std::string unit(name);
    unit = unit.substr(0, unit.rfind('.'));
    registeredSuites().push_back({unit, run});
    return true;
}

} // namespace testing

// The application object of the suite's run: QApplication where the suite links the widgets (as
// QTEST_MAIN chooses), with Qt Test's fixed 96 dpi.
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define BRENVOX_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define BRENVOX_TEST_APPLICATION QGuiApplication
#else
#define BRENVOX_TEST_APPLICATION QCoreApplication
#endif

// The suite's own main(), as QTEST_MAIN_WRAPPER writes it, under a name of the suite's own; the
// arguments after the class set up the application object.
#define BRENVOX_TEST_SUITE(TestObject, ...)                                                        \
    static int brenvoxRunSuite_##TestObject(int argc, char* argv[]) {                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int code = QTest::qExec(&tc, argc, argv);                                            \
        /* The pool's threads end while the application and its fonts still stand. */              \
        QThreadPool::globalInstance()->waitForDone();                                              \
        return code;                                                                               \
    }                                                                                              \
    [[maybe_unused]] static const bool brenvoxSuiteRegistered_##TestObject =                       \
        testing::registerSuite(__FILE__, &brenvoxRunSuite_##TestObject);

#define BRENVOX_TEST_APP(Application)                                                              \
    Application app(argc, argv);                                                                   \
    app.setAttribute(Qt::AA_Use96Dpi, true);

// In place of QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN.
#define BRENVOX_TEST_MAIN(TestObject)                                                              \
    BRENVOX_TEST_SUITE(TestObject, BRENVOX_TEST_APP(BRENVOX_TEST_APPLICATION))
#define BRENVOX_TEST_GUILESS_MAIN(TestObject)                                                      \
    BRENVOX_TEST_SUITE(TestObject, BRENVOX_TEST_APP(QCoreApplication))
#define BRENVOX_TEST_APPLESS_MAIN(TestObject) BRENVOX_TEST_SUITE(TestObject)
