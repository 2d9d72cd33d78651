/*
 * Runs the command line's export on small data files and compares the CSV byte for byte, or by
 * chosen rows for a long file, along with the exit codes. Most tests go through the fixture's Run;
 * the locale test starts its own process because it needs a changed environment.
 */
#include <QRegularExpression>

#include "tests/tools/AnalysisCliFixture.h"

namespace tz4870 {

namespace {

class ExportCommand : public AnalysisCliFixture {
  protected:
    // Opened without text mode, so the CR LF line ends reach the comparisons unchanged.
    QByteArray Csv() const {
        QFile file(Path("out.csv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

struct UnitsCase {
    const char* units;
    QByteArray expected;
};

// One code is 2.5 * 5 / 65536 = 0.0001907348633 V, or 1000000 / 65536 = 15.25878906 ppm, both to
// ten significant digits.
TEST_F(ExportCommand, WritesEveryCodeInTheChosenUnits) {
    const QString file = WriteDataFile("run.adc", {0, 1, -2});
    // The file's 16 bits, 2.5 V reference and input span 5.
    const UnitsCase cases[] = {
        {"volts", "index,code,volts\r\n0,0,0\r\n1,1,0.0001907348633\r\n2,-2,-0.0003814697266\r\n"},
        {"counts", "index,code,counts\r\n0,0,0\r\n1,1,1\r\n2,-2,-2\r\n"},
        {"ppm", "index,code,ppm\r\n0,0,0\r\n1,1,15.25878906\r\n2,-2,-30.51757812\r\n"},
    };
    for (const UnitsCase& c : cases) {
        // One file for every case: each replaces the last.
        ASSERT_EQ(Run({"export", file, "-o", Path("out.csv"), "--units", c.units, "--force"}), 0) << errors;
        EXPECT_EQ(Csv(), c.expected) << c.units;
    }
}

// The period is in milliseconds and the column in seconds: index 30000 at 0.5 gives 15, and its
// code is 30000 % 7 = 5.
TEST_F(ExportCommand, GivesTimesFromThePeriodAndReadsPastTheWindow) {
    std::vector<std::int32_t> codes(30010);
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<std::int32_t>(i % 7);
    // Two codes announced but absent are no samples, as Load Data reads them.
    ASSERT_EQ(Run({"export", WriteDataFile("long.adc", codes, 30012, false), "-o", Path("out.csv"),
                   "--period", "0.5", "--units", "counts"}),
              0)
        << errors;
    // Splitting at the line feed leaves the carriage return on each row, and the header puts
    // sample i in row i + 1.
    const QList<QByteArray> rows = Csv().split('\n');
    ASSERT_EQ(rows.size(), 1 + 30010 + 1);  // the last split is empty
    EXPECT_EQ(rows[0], "index,time_s,code,counts\r");
    EXPECT_EQ(rows[3], "2,0.001,2,2\r");
    EXPECT_EQ(rows[30001], "30000,15,5,5\r");
    EXPECT_EQ(rows[30010], "30009,15.0045,0,0\r");
    EXPECT_EQ(rows[30011], "");
}

TEST_F(ExportCommand, UsesTheDecimalPointUnderAnyLocale) {
    const QString file = WriteDataFile("run.adc", {3});
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables. German writes a decimal comma, which would
    // split a number into two CSV fields.
    environment.insert("LC_ALL", "de_DE.UTF-8");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TZ4870_CLI), {"export", file, "-o", Path("out.csv"), "--period", "1.5"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0);
    EXPECT_EQ(Csv(), "index,time_s,code,volts\r\n0,0,3,0.0005722045898\r\n");
}

TEST_F(ExportCommand, ExitsAsStatsDoes) {
    const QString file = WriteDataFile("run.adc", {1});
    // A missing output name or an unknown unit gives 2; an input or output file that cannot be
    // opened gives 8.
    EXPECT_EQ(Run({"export", file}), 2);
    EXPECT_EQ(Run({"export", file, "-o", Path("out.csv"), "--units", "mV"}), 2);
    EXPECT_EQ(Run({"export", Path("absent.adc"), "-o", Path("out.csv")}), 8);
    EXPECT_EQ(Run({"export", file, "-o", Path("no/such/out.csv")}), 8);
    EXPECT_FALSE(errors.empty());
}

}  // namespace

}  // namespace tz4870
