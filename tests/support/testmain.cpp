// The test programs' entry: an application object on the offscreen
// platform (pictures, fonts and windows need one), then GoogleTest.

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Where the build's programs and the test fixtures are, unless the
// environment says otherwise.
void setDefaultEnvironment()
{
    const QByteArray binary = QORID_TEST_BINARY_DIR;
    const QByteArray source = QORID_TEST_SOURCE_DIR;
    const struct {
        const char *name;
        QByteArray value;
    } defaults[] = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"QORID_BIN_DIR", binary + "/src"},
        {"QORID_TOOLS_DIR", binary + "/tools"},
        {"QORID_TEST_TOOLS_DIR", binary + "/tests/tools"},
        {"QORID_FIXTURES_DIR", source + "/tests/fixtures/access"},
    };
    for (const auto &entry : defaults) {
        if (qEnvironmentVariableIsEmpty(entry.name))
            qputenv(entry.name, entry.value);
    }
}

} // namespace

int main(int argc, char **argv)
{
    setDefaultEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
