/*
 * Runs the command-line program as a child process and judges it from outside, by exit status,
 * error output and the files it leaves. A test writes a data file into its own temporary
 * directory, passes it to Run and loads the resulting picture. Rows and Columns then find where
 * the trace or the bars lie by searching for their exact colour. The left half of a picture holds
 * the line plot and the right half the histogram, so the column bounds select the panel.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tz4870 {

// tz4870-cli plot run as a separate program, its pictures read back.
namespace {

// Opaque cyan in the 0xAARRGGBB layout of QRgb, the colour of trace and bars without --light. The
// alpha byte must be FF, since QImage::pixel returns it too and the comparison is exact.
constexpr QRgb kCyan = 0xFF00FFFF;

class PlotCommand : public ::testing::Test {
  protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A data file as Save Data writes it.
    QString WriteDataFile(const char* name, const std::vector<int>& codes,
                          const char* part = "TZ48010C-2") const {
        QByteArray text = QByteArray(part) +
                          ",101\r\nADC,4096,4.096,0.001,0.0\r\nChanID,0,0,CH0,0-4.096\r\n" +
                          "0,4.096,0.001,0.0,Volts\r\n" + QByteArray::number(static_cast<int>(codes.size())) +
                          ",1,    ,X\r\n";
        // The header line before the codes ends with their count, so three codes give "3,1,
        // ,X", then one code per line and END.
        for (int code : codes) text += QByteArray::number(code) + "\r\n";
        text += "END\r\n";
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The text is flushed when the local QFile is destroyed on return, so the file is complete
        // before a caller starts the program.
        file.write(text);
        return Path(name);
    }

    // Returns the exit code, or -1 after a crash, which matches none of the statuses expected
    // here. Each call overwrites errors, so a failure message streamed after Run shows the output
    // of that same run.
    int Run(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(TZ4870_CLI), QStringList{QStringLiteral("plot")} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        errors = process.readAllStandardError().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Rows (or columns) of the region holding at least one pixel of the colour.
    static std::vector<int> Rows(const QImage& image, int left, int right, QRgb colour) {
        // Rows come out in ascending order and once each, so front() and back() are the extremes
        // and size() is the thickness of a level line.
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = left; x < right; ++x) {
                if (image.pixel(x, y) == colour) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    }
    static std::vector<int> Columns(const QImage& image, int left, int right, QRgb colour) {
        std::vector<int> columns;
        for (int x = left; x < right; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) == colour) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    // Each test gets a new fixture, so files don't carry over between tests, and the directory is
    // removed with it.
    QTemporaryDir dir;
    std::string errors;
};

TEST_F(PlotCommand, DrawsBothPanelsSideBySideAtTheDefaultSize) {
    std::vector<int> codes;
    // 7919 leaves 7 modulo 23, so the codes step through all 23 values from 2037 to 2059 in a
    // scattered but repeatable order: 2037, 2044, 2051 and so on.
    for (int i = 0; i < 800; ++i) codes.push_back(2048 + (i * 7919) % 23 - 11);
    const QString data = WriteDataFile("noise.adc", codes);
    ASSERT_EQ(Run({data, "-o", Path("out.png")}), 0) << errors;
    const QImage image(Path("out.png"));
    ASSERT_EQ(image.size(), QSize(1200, 500));
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000);
    EXPECT_FALSE(Rows(image, 0, 600, kCyan).empty());
    EXPECT_FALSE(Rows(image, 600, 1200, kCyan).empty());
    // The trace of 800 samples on an axis of 1000 ends before the right edge.
    const std::vector<int> traceColumns = Columns(image, 0, 600, kCyan);
    // With a left margin m and the area reaching the panel edge at 600, the trace ends near m +
    // 0.8 x (600 - m). For m = 70 that is 494.
    EXPECT_LT(traceColumns.back(), 560);

    ASSERT_EQ(Run({data, "-o", Path("light.png"), "--light", "--size", "640x300"}), 0) << errors;
    const QImage light(Path("light.png"));
    ASSERT_EQ(light.size(), QSize(640, 300));
    EXPECT_EQ(light.pixel(639, 0), qRgb(192, 192, 192));
    // --light draws the trace in the same dark blue that LinePlot uses for printing.
    EXPECT_FALSE(Rows(light, 0, 320, qRgb(0, 32, 96)).empty());
}

TEST_F(PlotCommand, LinePlotShowsDeviationUnlessFullscale) {
    const QString data = WriteDataFile("flat.adc", std::vector<int>(100, 2048));
    ASSERT_EQ(Run({data, "-o", Path("dev.png"), "--size", "600x400"}), 0) << errors;
    ASSERT_EQ(Run({data, "-o", Path("full.png"), "--size", "600x400", "--fullscale"}), 0) << errors;
    const std::vector<int> deviation = Rows(QImage(Path("dev.png")), 0, 300, kCyan);
    const std::vector<int> fullscale = Rows(QImage(Path("full.png")), 0, 300, kCyan);
    // Equal samples give a level trace, which must be exactly one pixel thick for its row to be
    // unambiguous.
    ASSERT_EQ(deviation.size(), 1u);
    ASSERT_EQ(fullscale.size(), 1u);
    // At the middle of the area (0 of -16 .. 16), and at 2048 of 0 .. 2662.4.
    EXPECT_NEAR(deviation[0], 400 * 0.46, 20);
    // With a bottom strip of 35 the area is 365 high: the middle is near row 182, and 2048 of
    // 2662.4 lies near row 84, some 98 rows higher. The limit of 80 leaves room for other font
    // sizes.
    EXPECT_LT(fullscale[0], deviation[0] - 80);
}

TEST_F(PlotCommand, HistogramCentresOnTheDcCodeUnlessGivenACentre) {
    std::vector<int> codes;
    // Equal numbers of 2048 and 2050 put the mean at 2049, a code that never occurs.
    for (int i = 0; i < 200; ++i) codes.push_back(i % 2 ? 2050 : 2048);
    const QString data = WriteDataFile("two.adc", codes);
    ASSERT_EQ(Run({data, "-o", Path("dc.png"), "--size", "600x400"}), 0) << errors;
    ASSERT_EQ(Run({data, "-o", Path("fixed.png"), "--size", "600x400", "--center", "2040"}), 0) << errors;
    // Around the DC code 2049 the two bars stand either side of the empty
    // middle bin; around 2040 both stand right of the middle.
    const std::vector<int> dc = Columns(QImage(Path("dc.png")), 300, 600, kCyan);
    const std::vector<int> fixed = Columns(QImage(Path("fixed.png")), 300, 600, kCyan);
    ASSERT_FALSE(dc.empty());
    ASSERT_FALSE(fixed.empty());
    // The bars lie symmetrically about 2049, so the midpoint of their outer edges is the centre of
    // the axis. The panel layout is the same in both pictures, so this column also serves for the
    // one centred on 2040, where even 2048 is 8 codes to the right.
    const int middle = (dc.front() + dc.back()) / 2;
    EXPECT_EQ(std::count(dc.begin(), dc.end(), middle), 0);
    EXPECT_GT(fixed.front(), middle);
}

TEST_F(PlotCommand, WritesAVectorPdf) {
    const QString data = WriteDataFile("pdf.adc", std::vector<int>{1, 5, 3, 9, 2});
    ASSERT_EQ(Run({data, "-o", Path("out.pdf")}), 0) << errors;
    QFile pdf(Path("out.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // The size check rules out a file that holds little more than its header.
    EXPECT_GT(pdf.size(), 1000);
}

// The arguments are built by a function because the temporary paths are known only at run time.
// Status 2 stands for a command line that is refused, 8 for a file that can't be read or written.
struct FailureCase {
    const char* name;
    std::function<QStringList(const QString& data, const QString& dir)> args;
    int status;
};

TEST_F(PlotCommand, RejectsBadInputWithItsExitStatus) {
    const QString data = WriteDataFile("ok.adc", std::vector<int>{1, 2, 3});
    QFile text(Path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello\r\n");
    // Closing flushes the text, so the program reads the full line and rejects its content, not an
    // empty file.
    text.close();
    const FailureCase cases[] = {
        {"no output", [](const QString& d, const QString&) { return QStringList{d}; }, 2},
        {"no input",
         [](const QString&, const QString& o) {
             return QStringList{"-o", o + "/a.png"};
         },
         2},
        {"jpeg",
         [](const QString& d, const QString& o) {
             return QStringList{d, "-o", o + "/a.jpg"};
         },
         2},
        {"size",
         [](const QString& d, const QString& o) {
             return QStringList{d, "-o", o + "/a.png", "--size", "99x9"};
         },
         2},
        {"units",
         [](const QString& d, const QString& o) {
             return QStringList{d, "-o", o + "/a.png", "--units", "mV"};
         },
         2},
        {"bin width",
         [](const QString& d, const QString& o) {
             return QStringList{d, "-o", o + "/a.png", "--bin-width", "0"};
         },
         2},
        {"bits",
         [](const QString& d, const QString& o) {
             return QStringList{d, "-o", o + "/a.png", "--bits", "24"};
         },
         2},
        {"unknown",
         [](const QString& d, const QString& o) {
             return QStringList{d, "-o", o + "/a.png", "--zoom"};
         },
         2},
        {"missing file",
         [](const QString&, const QString& o) {
             return QStringList{o + "/none.adc", "-o", o + "/a.png"};
         },
         8},
        {"not a data file",
         [](const QString&, const QString& o) {
             return QStringList{o + "/notes.txt", "-o", o + "/a.png"};
         },
         8},
        {"unwritable",
         [](const QString& d, const QString& o) {
             // The directory no/such is never created, so opening the output fails although the
             // input and options are valid.
             return QStringList{d, "-o", o + "/no/such/a.png"};
         },
         8},
    };
    for (const FailureCase& c : cases) {
        EXPECT_EQ(Run(c.args(data, dir.path())), c.status) << c.name << ": " << errors;
        EXPECT_FALSE(errors.empty()) << c.name;
    }
    // The refused commands that name a.png in this directory share that one path, so a single
    // check at the end shows that none of them left a picture behind.
    EXPECT_FALSE(QFile::exists(Path("a.png")));
}

}  // namespace

}  // namespace tz4870
