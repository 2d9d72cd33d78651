/*
 * Runs the command-line tool's analyze, stats, plot, report and export commands on small data
 * files and compares exit status, printed figures, messages and written files with values worked
 * out beforehand. Each test writes its input through the fixture, calls Run and then reads
 * `output` and `errors`, which hold the last run only, so checks must come before the next Run.
 * Noise comes from fixed seeds, which keeps the statistical tolerances repeatable. Json wraps the
 * analyze run whose output is parsed rather than matched as text.
 */
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tests/tools/AnalysisCliFixture.h"

namespace tz4870 {

namespace {

class AnalyzeCommand : public AnalysisCliFixture {
  protected:
    // Runs analyze with --json and parses its standard output. The checks are not fatal: after a
    // failed run the caller gets an empty object, whose fields read as 0 or null, so later
    // failures in the same test may only follow from the first. `errors` stays readable
    // afterwards.
    QJsonObject Json(const QStringList& args) {
        EXPECT_EQ(Run(QStringList{"analyze", "--json"} + args), 0) << errors;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(output, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << output.toStdString();
        return document.object();
    }
};

// A log's --period is the pause after each sample, not the interval: the
// help of both readers of a period says which one they want.
TEST_F(AnalyzeCommand, HelpAsksForTheMeasuredIntervalNotTheLogsPause) {
    for (const char* command : {"analyze", "export"}) {
        EXPECT_EQ(Run(QStringList{command, "--help"}), 0) << command;
        // simplified() turns line breaks and runs of spaces into single spaces, so the sentences
        // match wherever the help text wraps.
        const QString help = QString::fromUtf8(output).simplified();
        EXPECT_TRUE(help.contains("the measured interval between samples in milliseconds")) << command;
        EXPECT_TRUE(help.contains("log's --period is the pause after each sample")) << command;
    }
}

TEST_F(AnalyzeCommand, GivesTheFiguresOfWhiteNoiseWithinTheirBounds) {
    constexpr std::size_t n = 50000;
    constexpr double sigma = 4.0;
    constexpr double fs = 500.0;
    const QString file = WriteDataFile("noise.adc", NoiseCodes(n, sigma, 1000.0, 3));
    const QJsonObject json = Json({file, "--period", "2"});

    // Rounding to whole codes adds an error spread evenly over one code, with variance 1/12:
    // sqrt(16 + 0.0833) is about 4.0104.
    const double expected = std::sqrt(sigma * sigma + 1.0 / 12.0);  // with the rounding to codes
    EXPECT_EQ(json["count"].toInteger(), static_cast<qint64>(n));
    // Both bounds are five standard errors wide: about 0.089 codes for the mean (sigma / sqrt(n))
    // and 0.063 for the deviation (sigma / sqrt(2n)).
    EXPECT_NEAR(json["mean"].toDouble(), 1000.0, 5 * sigma / std::sqrt(n));
    EXPECT_NEAR(json["std"].toDouble(), expected, 5 * expected / std::sqrt(2.0 * n));
    EXPECT_EQ(json["peak_to_peak"].toDouble(), json["max"].toDouble() - json["min"].toDouble());
    EXPECT_NEAR(json["effective_resolution_bits"].toDouble(), 16 - std::log2(json["std"].toDouble()), 1e-6);
    EXPECT_NEAR(json["noise_free_resolution_bits"].toDouble(),
                16 - std::log2(json["peak_to_peak"].toDouble()), 1e-6);
    // A 2 ms period gives 1000 / 2 = 500 samples a second.
    EXPECT_DOUBLE_EQ(json["sample_rate_hz"].toDouble(), fs);

    // The density is flat at sigma * sqrt(2 / fs) codes/rtHz.
    const QJsonArray asd = json["asd"].toArray();
    // A fatal check, because the mean below divides by the size and last() needs an element.
    ASSERT_GT(asd.size(), 100);
    double sum = 0;
    for (const auto& point : asd) sum += point.toArray()[1].toDouble();
    // Single bins of a noise spectrum scatter widely, so only their mean is held to 3 %: 4.0104 *
    // sqrt(2 / 500) is about 0.254 codes/rtHz.
    EXPECT_NEAR(sum / asd.size(), expected * std::sqrt(2.0 / fs), 0.03 * expected * std::sqrt(2.0 / fs));
    EXPECT_LT(asd.last().toArray()[0].toDouble(), fs / 2);

    // The Allan deviation falls as tau^-1/2 from sigma at tau = 1/fs.
    const QJsonArray adev = json["adev"].toArray();
    ASSERT_GE(adev.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const double tau = adev[i].toArray()[0].toDouble();
        // The averaging times double from one sample: 2 ms, 4 ms and so on up to 128 samples, 256
        // ms, at i = 7, where the prediction has fallen to 4.0104 / sqrt(128), about 0.35 codes.
        EXPECT_DOUBLE_EQ(tau, (1 << i) / fs);
        const double predicted = expected / std::sqrt(tau * fs);
        EXPECT_NEAR(adev[i].toArray()[1].toDouble(), predicted, 0.15 * predicted) << "tau " << tau;
    }
}

TEST_F(AnalyzeCommand, FindsA50HzPickupAtItsFrequency) {
    std::vector<std::int32_t> codes = NoiseCodes(20000, 1.0, 0.0, 8);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // At 1000 samples a second the tone repeats every 20 samples. The offset of -5000 is far
        // larger than its amplitude of 40, so a mean leaking into the lowest bins could outgrow
        // the peak at 50 Hz.
        codes[i] += static_cast<std::int32_t>(
            std::lround(-5000 + 40 * std::sin(2 * std::numbers::pi * 50 * i / 1000.0)));
    }
    const QJsonObject json = Json({WriteDataFile("mains.adc", codes), "--period", "1"});
    const QJsonArray asd = json["asd"].toArray();
    const auto peak = std::max_element(asd.begin(), asd.end(), [](const auto& a, const auto& b) {
        return a.toArray()[1].toDouble() < b.toArray()[1].toDouble();
    });
    // The list starts at the first bin above zero frequency, so its first frequency is also the
    // bin spacing. The peak may miss 50 Hz by that much, since the tone need not fall on a bin.
    const double binWidth = asd[0].toArray()[0].toDouble();
    EXPECT_NEAR(peak->toArray()[0].toDouble(), 50.0, binWidth);
}

TEST_F(AnalyzeCommand, GivesConstantCodesNoSpreadAndTheFullResolution) {
    // With no spread, bits - log2(spread) would be infinite, so both resolutions must stop at the
    // 18 bits given by --bits.
    const QJsonObject json =
        Json({WriteDataFile("flat.adc", std::vector<std::int32_t>(3000, -1234)), "--bits", "18"});
    EXPECT_EQ(json["std"].toDouble(), 0.0);
    EXPECT_EQ(json["peak_to_peak"].toDouble(), 0.0);
    EXPECT_EQ(json["mean"].toDouble(), -1234.0);
    EXPECT_EQ(json["effective_resolution_bits"].toDouble(), 18.0);
    EXPECT_EQ(json["noise_free_resolution_bits"].toDouble(), 18.0);
    // Without --period there is no time axis and so no spectrum.
    EXPECT_FALSE(json.contains("asd"));
    EXPECT_FALSE(json.contains("sample_rate_hz"));
}

TEST_F(AnalyzeCommand, ReadsEveryCodePastTheWindowAndNoMissingOnes) {
    // 40000 codes, more than Load Data's window keeps; 5 more announced but
    // absent (a cancelled log) are no samples.
    std::vector<std::int32_t> codes(40000, 10);
    // The only 12 comes first, where a window that kept just the latest codes would lose it and
    // report a maximum of 10. Absent codes filled in as 0 would show up in the minimum.
    codes[0] = 12;
    ASSERT_EQ(Run({"analyze", WriteDataFile("long.adc", codes, 40005, false)}), 0) << errors;
    EXPECT_TRUE(output.contains("count: 40000\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("min: 10\n"));
    EXPECT_TRUE(output.contains("max: 12\n"));
    EXPECT_TRUE(output.contains("peak_to_peak: 2\n"));
}

TEST_F(AnalyzeCommand, PrintsKeyValueLinesInCodesAndVolts) {
    // The deviation divides by the count, not by one less: (4 + 0 + 4) / 3 = 2.667, whose root is
    // 1.63299; dividing by 2 would give 2.
    ASSERT_EQ(Run({"analyze", WriteDataFile("three.adc", {100, 102, 104}), "--ref", "4.096", "--bits", "16"}),
              0);
    // 4.096 V over 2^16 codes, times the file's input span of 5.
    EXPECT_TRUE(output.startsWith(
        "count: 3\nmean: 102\nstd: 1.632993161855452\nmin: 100\nmax: 104\npeak_to_peak: 4\n"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("volts_per_code: 0.0003125\n"));
    // 102 codes * 0.0003125 V = 0.031875 V, and the spread of 4 codes costs log2(4) = 2 of the 16
    // bits.
    EXPECT_TRUE(output.contains("mean_volts: 0.031875\n"));
    EXPECT_TRUE(output.contains("noise_free_resolution_bits: 14\n"));
}

TEST_F(AnalyzeCommand, DrawsTheSpectrumAndTheAllanDeviation) {
    const QString file = WriteDataFile("plot.adc", NoiseCodes(4096, 3.0, 0.0, 2));
    for (const char* name : {"out.png", "out.pdf"}) {
        ASSERT_EQ(Run({"analyze", file, "--period", "1", "--plot", Path(name)}), 0) << errors;
        // The PDF is judged by its size alone; only the PNG is read back and its pixels looked at.
        EXPECT_GT(QFile(Path(name)).size(), 1000) << name;
    }
    const QImage image(Path("out.png"));
    EXPECT_EQ(image.size(), QSize(1200, 500));
    // Dark traces on white in both halves.
    for (const int left : {0, 600}) {
        // Counts pixels darker than grey level 100, leaving out the first 100 columns of each
        // 600-pixel half, so each panel must have its own dark marks in the remaining 500 columns.
        int dark = 0;
        for (int y = 0; y < 500; ++y) {
            for (int x = left + 100; x < left + 600; ++x) dark += qGray(image.pixel(x, y)) < 100;
        }
        EXPECT_GT(dark, 200) << "panel at " << left;
    }
}

// The CSV holds the Allan deviation of the JSON, digit for digit, each
// point inside its 68 % interval, which narrows with the points averaged.
TEST_F(AnalyzeCommand, WritesTheAllanDeviationWithItsIntervalAsCsv) {
    const QString file = WriteDataFile("allan.adc", NoiseCodes(8192, 3.0, 0.0, 5));
    const QJsonObject json = Json({file, "--period", "1", "--csv", Path("allan.csv")});
    QFile csv(Path("allan.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Splitting at the line feeds leaves an empty piece after the last one. With the header that
    // makes two pieces that are not points, hence the size - 2 below.
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.front(), "tau_s,adev_codes,low_codes,high_codes\r");
    EXPECT_EQ(lines.back(), "") << "every row ends in CR LF";
    const QJsonArray adev = json["adev"].toArray();
    const QJsonArray bounds = json["adev_bounds"].toArray();
    ASSERT_EQ(lines.size() - 2, adev.size());
    ASSERT_GE(adev.size(), 8);
    double lastWidth = 0;
    for (int i = 0; i < adev.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(lines[i + 1].endsWith('\r'));
        // Drops the carriage return first, as it would otherwise stay on the last cell.
        const QList<QByteArray> cells = lines[i + 1].chopped(1).split(',');
        ASSERT_EQ(cells.size(), 4);
        const double tau = cells[0].toDouble();
        const double value = cells[1].toDouble();
        const double low = cells[2].toDouble();
        const double high = cells[3].toDouble();
        // Exact comparison of doubles is meant here and for the next three cells: the CSV must
        // carry enough digits to read back as the very number in the JSON.
        EXPECT_EQ(tau, adev[i].toArray()[0].toDouble());
        EXPECT_EQ(value, adev[i].toArray()[1].toDouble());
        EXPECT_EQ(low, bounds[i].toArray()[1].toDouble());
        EXPECT_EQ(high, bounds[i].toArray()[2].toDouble());
        EXPECT_LT(low, value);
        EXPECT_GT(high, value);
        // Taken relative to the value, because the deviation itself falls as tau grows and could
        // hide the widening. Longer times leave fewer points to average, so each interval must be
        // wider than the one before; the starting 0 only asks the first to have some width.
        const double width = (high - low) / value;
        EXPECT_GT(width, lastWidth);
        lastWidth = width;
    }
}

TEST_F(AnalyzeCommand, PrintsEveryDigitOfTheFiguresOfAFullSpan) {
    // A 20-bit part's whole range: 1.04858e+06 would not be its peak-to-peak.
    const QString file = WriteDataFile("span.adc", {0, 1048575, 524288, 1});
    ASSERT_EQ(Run({"analyze", file, "--bits", "20"}), 0) << errors;
    EXPECT_TRUE(output.contains("\nmax: 1048575\npeak_to_peak: 1048575\n")) << output.toStdString();
    const QJsonObject json = Json({file, "--bits", "20"});
    EXPECT_EQ(json["peak_to_peak"].toInteger(), 1048575);
    // (0 + 1048575 + 524288 + 1) / 4 = 1572864 / 4 = 393216.
    EXPECT_EQ(json["mean"].toDouble(), 393216.0);
}

TEST_F(AnalyzeCommand, QuotesBothNoiseFreeResolutionsAndNoneAboveTheConverters) {
    std::vector<std::int32_t> codes(10000, 100);
    codes[17] = 101;
    // One code in 10000 off by one gives a deviation of about 0.01, so 12 - log2(0.01) would be
    // 18.6 bits and the 6.6 sigma figure 15.9. Both must be held at the converter's 12.
    const QJsonObject capped = Json({WriteDataFile("one-off.adc", codes), "--bits", "12"});
    EXPECT_EQ(capped["effective_resolution_bits"].toDouble(), 12.0);
    EXPECT_EQ(capped["noise_free_resolution_bits_6p6sigma"].toDouble(), 12.0);

    const QJsonObject noise = Json({WriteDataFile("noise.adc", NoiseCodes(20000, 8.0, 0.0, 4))});
    EXPECT_DOUBLE_EQ(noise["peak_to_peak_6p6sigma"].toDouble(), 6.6 * noise["std"].toDouble());
    // 6.6 * 8 = 52.8 codes, which leaves about 10.28 of 16 bits.
    EXPECT_NEAR(noise["noise_free_resolution_bits_6p6sigma"].toDouble(), 16 - std::log2(6.6 * 8.0), 0.02);
    // Among 20000 samples the extremes lie more than 6.6 sigma apart, so the figure from the
    // observed peak-to-peak is the lower one.
    EXPECT_LT(noise["noise_free_resolution_bits"].toDouble(),
              noise["noise_free_resolution_bits_6p6sigma"].toDouble());
}

TEST_F(AnalyzeCommand, RefusesAFileWithoutCodesAndLeavesOutWhatTooFewCodesCannotGive) {
    // One file announces no codes and the other announces 500 but holds none; both must fail
    // alike, as the announced count alone makes no samples.
    for (const QString& file :
         {WriteDataFile("header-only.adc", {}, 0, false), WriteDataFile("announced.adc", {}, 500, false)}) {
        EXPECT_EQ(Run({"analyze", file}), 8) << output.toStdString();
        EXPECT_NE(errors.find("no samples in '" + file.toStdString() + "'"), std::string::npos) << errors;
        EXPECT_TRUE(output.isEmpty());
    }
    const QJsonObject json = Json({WriteDataFile("one.adc", {42}), "--period", "1"});
    EXPECT_EQ(json["count"].toInteger(), 1);
    EXPECT_EQ(json["mean"].toDouble(), 42.0);
    // A single code has a mean but no spread. JSON keeps these keys with null, so a reader finds
    // them, while the text form further down leaves the line out.
    for (const char* name : {"std", "peak_to_peak", "effective_resolution_bits", "noise_free_resolution_bits",
                             "noise_density_codes_per_rthz"}) {
        EXPECT_TRUE(json[name].isNull()) << name;
    }
    ASSERT_EQ(Run({"analyze", WriteDataFile("one.adc", {42})}), 0);
    EXPECT_FALSE(output.contains("std:")) << output.toStdString();
}

TEST_F(AnalyzeCommand, EveryCommandThatReadsCodesSaysHowManyLinesWereNotNumbers) {
    QFile file(Path("garbled.adc"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two bad lines are "abc" and " 12x": a number with letters after it does not count as
    // one. The blank line is not reported.
    file.write(
        "TZ48016C-6,101\r\nADC,65536,2.5,0.000190734863,0.0\r\nChanID,0,0,CH0,0-2.5\r\n"
        "0,2.5,0.000190734863,0.0,Volts\r\n5,1,    ,X\r\n100\r\nabc\r\n-7\r\n\r\n 12x\r\nEND\r\n");
    file.close();
    const QString in = Path("garbled.adc");
    const QStringList commands[] = {
        {"analyze", in},
        {"stats", in},
        {"export", in, "-o", Path("garbled.csv")},
        {"plot", in, "-o", Path("garbled.png")},
        {"report", in, "-o", Path("garbled.pdf")},
    };
    // Bad lines are a warning on standard error and not a failure, so each command still exits
    // with 0.
    for (const QStringList& args : commands) {
        EXPECT_EQ(Run(args), 0) << args.front().toStdString() << ": " << errors;
        EXPECT_NE(
            errors.find("tz4870-cli " + args.front().toStdString() + ": 2 lines not a number, read as 0\n"),
            std::string::npos)
            << args.front().toStdString() << ": " << errors;
    }
    ASSERT_EQ(Run({"analyze", WriteDataFile("clean.adc", {1, 2})}), 0);
    EXPECT_EQ(errors.find("not a number"), std::string::npos) << errors;
}

// A code no 16-bit converter gives (or no 32-bit integer holds) is counted
// and told as a line that is not a number is: it looks like a sample.
TEST_F(AnalyzeCommand, EveryCommandThatReadsCodesSaysHowManyWereOutOfRange) {
    QFile file(Path("wild.adc"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Out of range are 99999999999, 32768 (one above the top) and -1048576. The lowest valid code,
    // -32768, must not be counted.
    file.write(
        "TZ48016C-6,101\r\nADC,65536,2.5,0.000190734863,0.0\r\nChanID,0,0,CH0,0-2.5\r\n"
        "0,2.5,0.000190734863,0.0,Volts\r\n5,1,    ,X\r\n100\r\n99999999999\r\n32768\r\n-1048576\r\n"
        "-32768\r\nEND\r\n");
    file.close();
    const QString in = Path("wild.adc");
    const std::string told =
        ": 3 codes out of range -32768 to 32767, read as written (beyond 32 bits as the nearest 32-bit "
        "code)\n";
    const QStringList commands[] = {
        {"analyze", in},
        {"stats", in},
        {"export", in, "-o", Path("wild.csv"), "--units", "counts"},
        {"plot", in, "-o", Path("wild.png")},
        {"report", in, "-o", Path("wild.pdf")},
    };
    for (const QStringList& args : commands) {
        EXPECT_EQ(Run(args), 0) << args.front().toStdString() << ": " << errors;
        // Compares the whole of standard error, so any further message fails the test too.
        EXPECT_EQ(errors, "tz4870-cli " + args.front().toStdString() + told) << args.front().toStdString();
    }
    // Run again because `output` now holds what the last command of the loop printed. The maximum
    // is 99999999999 brought down to the largest 32-bit integer.
    ASSERT_EQ(Run({"analyze", in}), 0);
    EXPECT_TRUE(output.contains("\nmin: -1048576\nmax: 2147483647\n")) << output.toStdString();
    QFile csv(Path("wild.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Reads the file the export in the loop above wrote. mid(1, 5) skips the header and takes the
    // five rows; with --units counts the last column repeats the code.
    EXPECT_EQ(
        csv.readAll().split('\n').mid(1, 5).join('|').toStdString(),
        "0,100,100\r|1,2147483647,2147483647\r|2,32768,32768\r|3,-1048576,-1048576\r|4,-32768,-32768\r");
}

class StatsCommand : public AnalysisCliFixture {};

TEST_F(StatsCommand, NamesAFileThatIsNotDataAndSaysWhenTheWindowCapsTheCount) {
    QFile notData(Path("notdata.adc"));
    ASSERT_TRUE(notData.open(QIODevice::WriteOnly));
    notData.write("hello\r\n1\r\n");
    notData.close();
    EXPECT_EQ(Run({"stats", Path("notdata.adc")}), 8);
    EXPECT_EQ(errors, "tz4870-cli stats: '" + Path("notdata.adc").toStdString() + "' is not a data file\n");

    // stats looks at no more than 30000 codes, where analyze reads the whole file. The shortened
    // count is still a success, but standard error has to tell of it; a file that fits leaves
    // standard error empty.
    ASSERT_EQ(Run({"stats", WriteDataFile("long.adc", std::vector<std::int32_t>(30005, 9))}), 0) << errors;
    EXPECT_TRUE(output.startsWith("count: 30000\n")) << output.toStdString();
    EXPECT_EQ(errors,
              "tz4870-cli stats: count is the window's 30000 of the file's 30005 codes (the window keeps "
              "at most 30000)\n");
    ASSERT_EQ(Run({"stats", WriteDataFile("short.adc", std::vector<std::int32_t>(100, 9))}), 0);
    EXPECT_EQ(errors, "");
}

TEST_F(StatsCommand, PrintsTheSameKeysAsJson) {
    const QString file = WriteDataFile("three.adc", {100, 102, 105});
    ASSERT_EQ(Run({"stats", file, "--json"}), 0) << errors;
    const QJsonObject json = QJsonDocument::fromJson(output).object();
    // QJsonObject returns its keys in sorted order, so this list is alphabetical and says nothing
    // of the order in which the text form prints them.
    EXPECT_EQ(json.keys(), (QStringList{"count", "dc", "mean", "rms"}));
    EXPECT_EQ(json["count"].toInteger(), 3);
    EXPECT_EQ(json["dc"].toInteger(), 102);
    EXPECT_DOUBLE_EQ(json["mean"].toDouble(), 307.0 / 3.0);
    ASSERT_EQ(Run({"stats", file}), 0);
    EXPECT_TRUE(output.startsWith("count: 3\ndc: 102\nmean: 102.333333\n")) << output.toStdString();
}

TEST_F(StatsCommand, PlotAndReportTakeTheWholeCodeRangeOfA20BitPart) {
    // A 20-bit part's own DC code at mid-scale.
    const QString file = WriteDataFile("wide.adc", std::vector<std::int32_t>(200, 262144));
    for (const char* command : {"plot", "report"}) {
        const QString out = Path(command) + ".png";
        EXPECT_EQ(
            Run({command, file, "-o", out, "--bits", "20", "--center", "262144", "--bin-width", "100000"}), 0)
            << command << ": " << errors;
        // The first run has already written `out`, hence --force: the status 2 must come from the
        // centre, 1048577, which is 2^20 + 1.
        EXPECT_EQ(Run({command, file, "-o", out, "--force", "--center", "1048577"}), 2) << command;
    }
}

// A record four times longer than the codes the Allan deviation holds, so
// that its longest averaging times read their codes back from a temporary
// copy: every octave up to a quarter of the record, nothing left behind,
// and a folder that cannot take the copy said as other file errors are.
TEST_F(AnalyzeCommand, TakesTheCurvesOverEveryCodeThroughATemporaryCopy) {
    constexpr std::size_t n = 600000;
    const QString file = WriteDataFile("long.adc", NoiseCodes(n, 6.0, 30000.0, 8));
    const QString temporary = Path("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    // The commands run here see TMPDIR as set for the test, and the later
    // tests as they found it.
    struct Restored {
        // The old value is taken when `restored` is created, so that must stay ahead of the
        // qputenv below. `set` is needed because qgetenv returns an empty array both for an empty
        // and for an unset variable. The destructor also runs when a fatal check leaves the test
        // early.
        QByteArray value = qgetenv("TMPDIR");
        bool set = qEnvironmentVariableIsSet("TMPDIR");
        ~Restored() { set ? qputenv("TMPDIR", value) : qunsetenv("TMPDIR"); }
    } restored;
    qputenv("TMPDIR", temporary.toUtf8());
    const QJsonObject json = Json({file, "--period", "2"});
    EXPECT_TRUE(errors.empty()) << errors;
    EXPECT_TRUE(QDir(temporary).isEmpty());
    EXPECT_EQ(json["count"].toInteger(), static_cast<qint64>(n));
    const QJsonArray adev = json["adev"].toArray();
    // The times double from 1 to 2^17 = 131072 samples; the next, 262144, would pass a quarter of
    // the 600000 codes.
    ASSERT_EQ(adev.size(), 18);  // m = 1 .. 131072 <= 150000
    EXPECT_EQ(adev.last().toArray()[0].toDouble(), 131072 * 0.002);
    // White noise: sigma / sqrt(m), here at m = 4096 (some 400 degrees of
    // freedom).
    EXPECT_NEAR(adev[12].toArray()[1].toDouble(), 6.0 / 64.0, 0.1 * 6.0 / 64.0);

    const QString missing = Path("no-such-folder");
    qputenv("TMPDIR", missing.toUtf8());
    EXPECT_EQ(Run({"analyze", file, "--period", "2"}), 8);
    EXPECT_NE(errors.find("tz4870-cli analyze: cannot make the temporary copy of the record (4 "
                          "bytes a code) in '" +
                          missing.toStdString() + "': No such file or directory"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(output.isEmpty());
    // Without a period there are no curves, and no copy is needed.
    EXPECT_EQ(Run({"analyze", file}), 0) << errors;
}

// One row of the exit status table; `name` appears in the message when the row fails.
struct ExitCase {
    const char* name;
    QStringList args;  // "FILE" is replaced by a valid data file
    int status;
};

TEST_F(AnalyzeCommand, ExitsAsStatsDoes) {
    const QString valid = WriteDataFile("ok.adc", {1, 2, 3});
    QFile notData(Path("notdata.adc"));
    ASSERT_TRUE(notData.open(QIODevice::WriteOnly));
    notData.write("hello\r\n1\r\n");
    notData.close();
    // Status 2 stands for arguments that are refused, 8 for files that cannot be read or written.
    // The limits are tried from just outside where possible: 3600001 ms is one over an hour. A
    // period of 1e-310 ms is above zero, yet 1000 divided by it overflows a double.
    const ExitCase cases[] = {
        {"no file", {}, 2},
        {"unknown option", {"FILE", "--fast"}, 2},
        {"period zero", {"FILE", "--period", "0"}, 2},
        {"period below a microsecond", {"FILE", "--period", "1e-310"}, 2},
        {"period above an hour", {"FILE", "--period", "3600001"}, 2},
        {"bits out of range", {"FILE", "--bits", "24"}, 2},
        {"plot without period", {"FILE", "--plot", "x.png"}, 2},
        {"plot not png or pdf", {"FILE", "--period", "1", "--plot", "x.jpg"}, 2},
        {"missing file", {Path("absent.adc")}, 8},
        {"not a data file", {Path("notdata.adc")}, 8},
        {"unwritable plot", {"FILE", "--period", "1", "--plot", Path("no/such/dir.png")}, 8},
        {"csv without period", {"FILE", "--csv", "x.csv"}, 2},
        {"csv and plot one file", {"FILE", "--period", "1", "--plot", "x.png", "--csv", "x.png"}, 2},
        {"unwritable csv", {"FILE", "--period", "1", "--csv", Path("no/such/dir.csv")}, 8},
    };
    for (const ExitCase& c : cases) {
        QStringList args = c.args;
        // The anchors replace only an argument that is exactly FILE, so a path that happens to
        // contain the word stays as it is.
        args.replaceInStrings(QRegularExpression("^FILE$"), valid);
        EXPECT_EQ(Run(QStringList{"analyze"} + args), c.status) << c.name;
        // Every refusal must also say something on standard error, whatever its status.
        EXPECT_FALSE(errors.empty()) << c.name;
    }
}

}  // namespace

}  // namespace tz4870
