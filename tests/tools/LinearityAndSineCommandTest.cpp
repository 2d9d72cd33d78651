/*
 * Runs the linearity and sine commands of the command-line program on simulated records and holds
 * their figures against values worked out from the simulator's settings. Simulated() turns a
 * settings string into codes, the fixture stores them as a data file, and the tests check the exit
 * status, output and errors of each run, as JSON through Json() or as plain text. A run replaces
 * the output and errors of the one before, so they are checked before the next run. The last test
 * has the program log its own record first and then analyses that file.
 */
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <cmath>

#include "sim/NoiseModel.h"
#include "tests/tools/AnalysisCliFixture.h"

namespace tz4870 {

namespace {

// Data files of the simulated 16-bit TZ48016C-6, as the fixture writes
// them: 312.5 µV per code, codes -32768 to 32767, taken at 1 MHz.
std::vector<std::int32_t> Simulated(const std::string& configuration, std::size_t n) {
    const SimulationConfig config = SimulationConfig::Parse("part=TZ48016C-6;" + configuration);
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    NoiseModel model(config);
    std::vector<std::int32_t> codes(n);
    // Sample i is taken at i microseconds, so a frequency in the settings is also the number of
    // cycles in 1000000 samples.
    for (std::size_t i = 0; i < n; ++i) codes[i] = model.NextCode(static_cast<double>(i) * 1e-6, coding);
    return codes;
}

// 1237 whole cycles, overdriving both ends, with code 1000 missing.
constexpr const char* kOverdriven = "noise=50;signal=sine;freq=1237;amp=10.5;offset=0;missing=1000";
// One second at 1 MHz. 1237 shares no factor with 1000000, so no phase of the sine is sampled
// twice and the samples lie evenly over the cycle. With another count the hits spread less evenly
// over the codes, and the DNL limit in the first test may no longer hold.
constexpr std::size_t kCodeDensitySamples = 1000000;
// At 312.5 µV per code the amplitude of 9 V is 28800 codes and the noise is one code. 65536
// samples hold 655.38 cycles, not a whole number, so the choice of window shows in the figures.
constexpr const char* kTone = "noise=312.5;signal=sine;freq=10000.3;amp=9;offset=0;harmonic=3:-70";

// GoogleTest builds a new fixture object for each test, so the overdriven record is shared within
// one test and never between two.
class LinearityAndSineCommands : public AnalysisCliFixture {
  protected:
    // Adds --json, expects exit status 0 and parses what was printed. The checks are EXPECT
    // because ASSERT can't be used in a function that returns a value. After a failed parse the
    // returned object is empty, and the caller's own checks then fail on the missing values.
    QJsonObject Json(const QStringList& args) {
        EXPECT_EQ(Run(args + QStringList{"--json"}), 0) << errors;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(output, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << output.toStdString();
        return document.object();
    }

    const QString& Overdriven() {
        // An empty path means that the record isn't written yet. The million samples are simulated
        // at the first call and later calls return the same path.
        if (overdriven.isEmpty())
            overdriven = WriteDataFile("overdriven.adc", Simulated(kOverdriven, kCodeDensitySamples));
        return overdriven;
    }

    QString overdriven;
};

// The simulated converter has one known fault, so the whole result can be predicted: code 1000 is
// missing and the other codes differ only by the scatter of their hits.
TEST_F(LinearityAndSineCommands, LinearityGivesEveryKeyOfTheFullRange) {
    const QJsonObject json = Json({"linearity", Overdriven()});
    for (const char* key : {"input", "samples", "codes", "dnl", "inl", "dnl_min", "dnl_max", "inl_min",
                            "inl_max", "missing_codes", "hits_per_code", "beta_lsb_99"}) {
        EXPECT_TRUE(json.contains(key)) << key;
    }
    EXPECT_EQ(json["input"].toString(), "sine");
    EXPECT_EQ(json["samples"].toInteger(), static_cast<qint64>(kCodeDensitySamples));
    // The two end codes, -32768 and 32767, are left out because they also collect the clipped
    // samples. That leaves 65536 - 2 = 65534 codes.
    EXPECT_EQ(json["codes"].toArray(), (QJsonArray{-32767, 32766}));
    const QJsonArray dnl = json["dnl"].toArray();
    ASSERT_EQ(dnl.size(), 65534);
    // The list starts at code -32767, so code c is at index c + 32767. A code without hits has no
    // width, which is a DNL of exactly -1, the lowest there can be.
    EXPECT_EQ(dnl[1000 + 32767], (QJsonArray{1000, -1}));
    EXPECT_EQ(json["missing_codes"].toArray(), QJsonArray{1000});
    EXPECT_EQ(json["dnl_min"].toDouble(), -1.0);
    const double beta = json["beta_lsb_99"].toDouble();
    // 2.5758 is the two-sided 99 % point of the normal distribution. Near the middle of the sine a
    // code gets about 1e6 / (pi * 33600) = 9.5 hits, whose relative scatter is 1 / sqrt(9.5) =
    // 0.325, so the bound is about 0.84 LSB.
    EXPECT_NEAR(beta, 2.5758 * std::sqrt(M_PI * 33600.0 / 1e6), 0.02);
    // With randomly placed samples about one code in 200 would go above the bound. The evenly
    // spaced phases scatter less, so even the widest of the 65534 codes has to stay below it.
    EXPECT_LT(json["dnl_max"].toDouble(), beta);
    // Less the share of the samples clipped to the end codes.
    const double clipped = 2.0 / M_PI * std::acos(32767.0 / 33600.0);
    // The sine peaks at 10.5 V / 312.5 µV = 33600 codes, so about 14.2 % of the samples are
    // clipped. The other 858000 or so spread over 65534 codes give about 13.1 hits each.
    EXPECT_NEAR(json["hits_per_code"].toDouble(), (1.0 - clipped) * 1e6 / 65534.0, 0.3);

    ASSERT_EQ(Run({"linearity", Overdriven()}), 0) << errors;
    EXPECT_TRUE(output.contains("input: sine\nline: best-fit\nsamples: 1000000\ncodes: -32767 32766\n"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("\nmissing_codes: 1000\n")) << output.toStdString();
}

TEST_F(LinearityAndSineCommands, LinearityOverAWindowWithItsLine) {
    const QJsonObject json = Json({"linearity", Overdriven(), "--codes", "-500:1500", "--line", "end-point",
                                   "--input", "sine", "--plot", Path("lin.png")});
    EXPECT_EQ(json["codes"].toArray(), (QJsonArray{-500, 1500}));
    const QJsonArray inl = json["inl"].toArray();
    // INL is given at the transitions between codes, one more than there are codes: -500 to 1500
    // is 2001 codes with 2002 transitions. The end-point line goes through the first of them, so
    // its INL is exactly 0.
    ASSERT_EQ(inl.size(), 2002);
    EXPECT_EQ(inl[0], (QJsonArray{-500, 0}));
    // The missing code is a step of -1 in the transitions above it.
    EXPECT_NEAR(inl[1501].toArray()[1].toDouble(), -1.0 + 1501.0 / 2000.0, 0.2);
    // An image that can't be loaded has the size 0 by 0, so this also fails when no picture was
    // written.
    const QImage image(Path("lin.png"));
    EXPECT_EQ(image.size(), QSize(1200, 800));
}

// One run that must fail: its arguments, the exit status and a piece of text that the error
// message must hold.
struct RefusedCase {
    QStringList args;
    int status;
    const char* mentions;
};

TEST_F(LinearityAndSineCommands, BadArgumentsAndRecordsAreRefused) {
    const QString file = Overdriven();
    // 5 V is 16000 codes, so this sine stays far from both end codes, and a window starting at
    // -20000 reaches outside the codes it covers.
    const QString narrow =
        WriteDataFile("narrow.adc", Simulated("noise=50;signal=sine;freq=1237;amp=5", 20000));
    const QString constant = WriteDataFile("constant.adc", std::vector<std::int32_t>(1000, 7));
    QFile text(Path("text.adc"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello\r\n");
    text.close();
    // Status 2 stands for arguments that are refused, 8 for files that can't be read or written,
    // and 9 for records that are read but don't suit the analysis.
    const RefusedCase cases[] = {
        {{"linearity"}, 2, "no data file given"},
        {{"linearity", file, "--input", "square"}, 2, "--input needs sine or ramp"},
        {{"linearity", file, "--line", "straight"}, 2, "--line needs best-fit or end-point"},
        {{"linearity", file, "--codes", "5"}, 2, "--codes needs LO:HI"},
        {{"linearity", file, "--codes", "9:3"}, 2, "--codes needs LO:HI"},
        {{"linearity", file, "--plot", "x.jpg"}, 2, "ending in .png"},
        {{"linearity", Path("text.adc")}, 8, "is not a data file"},
        {{"linearity", Path("none.adc")}, 8, "none.adc"},
        {{"linearity", file, "--plot", Path("no/such/dir/x.png")}, 8, "cannot write"},
        {{"linearity", narrow}, 9, "overdrive both ends"},
        {{"linearity", narrow, "--codes", "-20000:0"}, 9, "not inside the codes analysed"},
        {{"linearity", constant}, 9, "only codes 7 to 7"},
        {{"sine"}, 2, "no data file given"},
        {{"sine", file, "--window", "kaiser"}, 2, "--window needs bh7, rect or hann"},
        {{"sine", file, "--harmonics", "1"}, 2, "--harmonics needs a whole number from 2 to 100"},
        {{"sine", file, "--period", "0"}, 2, "--period"},
        {{"sine", Path("text.adc")}, 8, "is not a data file"},
        {{"sine", constant}, 9, "constant"},
        {{"sine", WriteDataFile("short.adc", {1, 2, 3})}, 9, "at least 256"},
        {{"linearity", narrow, "--codes", "100:100"}, 9, "too few"},
        // 2 cycles in 4096 samples at 1 MHz, and a tone half a bin below Nyquist.
        {{"sine", WriteDataFile("dc.adc", Simulated("noise=312.5;signal=sine;freq=488.28125;amp=9", 4096))},
         9,
         "the tone lies 2 bins from DC"},
        {{"sine",
          WriteDataFile("nyq.adc", Simulated("noise=312.5;signal=sine;freq=499877.9296875;amp=9", 4096))},
         9,
         "within a bin of it"},
    };
    for (const RefusedCase& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args.join(' ').toStdString() << ": " << errors;
        EXPECT_NE(errors.find(c.mentions), std::string::npos)
            << c.args.join(' ').toStdString() << ": " << errors;
        // A refused run prints nothing on its output, so a script can't take part of a result for
        // a whole one. An error that quotes a "nan" would mean that a figure was computed from an
        // unsuitable record before it was refused.
        EXPECT_TRUE(output.isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_EQ(errors.find("nan"), std::string::npos) << errors;
    }
}

TEST_F(LinearityAndSineCommands, SineGivesEveryKey) {
    const QString file = WriteDataFile("tone.adc", Simulated(kTone, 65536));
    // The period is in milliseconds: 0.001 is the 1 µs between the simulated samples.
    const QJsonObject json = Json({"sine", file, "--period", "0.001", "--plot", Path("sine.png")});
    // A key whose value is null counts as contained, so jitter_limit_db has to be present here
    // although it has no value below.
    for (const char* key :
         {"frequency_hz",  "amplitude_codes", "offset_codes",     "snr_db",       "thd_db",
          "sinad_db",      "sfdr_db",         "enob_bits",        "enob_fs_bits", "fit_sinad_db",
          "fit_enob_bits", "noise_floor_db",  "jitter_limit_db",  "harmonics",    "warnings",
          "snr_dbfs",      "sfdr_dbfs",       "fit_enob_fs_bits", "window",       "harmonics_max_order"}) {
        EXPECT_TRUE(json.contains(key)) << key;
    }
    // A bin of the spectrum is 1e6 / 65536 = 15.3 Hz wide, so the frequency of the nearest bin
    // wouldn't be close enough.
    EXPECT_NEAR(json["frequency_hz"].toDouble(), 10000.3, 1e-3);
    EXPECT_NEAR(json["amplitude_codes"].toDouble(), 28800.0, 1.0);
    // The third harmonic is the only distortion simulated, so it sets both the THD and, as the
    // highest spur, the SFDR.
    EXPECT_NEAR(json["thd_db"].toDouble(), -70.0, 0.5);
    EXPECT_NEAR(json["sfdr_db"].toDouble(), 70.0, 0.5);
    EXPECT_TRUE(json["jitter_limit_db"].isNull());
    const QJsonArray harmonics = json["harmonics"].toArray();
    // Orders 2 to 9 make eight entries of order, frequency and level, so the third harmonic is at
    // index 1, at 3 * 10000.3 = 30000.9 Hz.
    ASSERT_EQ(harmonics.size(), 8);
    EXPECT_EQ(harmonics[1].toArray()[0].toInt(), 3);
    EXPECT_NEAR(harmonics[1].toArray()[1].toDouble(), 30000.9, 0.01);
    EXPECT_NEAR(harmonics[1].toArray()[2].toDouble(), -70.0, 0.5);
    EXPECT_EQ(json["warnings"].toArray(), QJsonArray{});
    EXPECT_EQ(QImage(Path("sine.png")).size(), QSize(1200, 500));

    const QJsonObject rect = Json({"sine", file, "--window", "rect", "--harmonics", "3"});
    // Without a period the rate is taken as 1 Hz, and 10000.3 Hz at 1 MHz becomes 0.0100003 cycles
    // per sample.
    EXPECT_NEAR(rect["frequency_hz"].toDouble(), 0.0100003, 1e-9);
    EXPECT_EQ(rect["harmonics"].toArray().size(), 2);
    const QJsonArray warnings = rect["warnings"].toArray();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].toString().startsWith("no --period")) << warnings[0].toString().toStdString();
    EXPECT_TRUE(warnings[1].toString().contains("not coherent")) << warnings[1].toString().toStdString();
    // The rectangular window spreads a tone of 655.38 cycles over the whole spectrum, where it
    // counts as noise. The same record therefore shows a much lower SNR than with the default
    // window.
    EXPECT_LT(rect["snr_db"].toDouble(), json["snr_db"].toDouble() - 20.0);

    ASSERT_EQ(Run({"sine", file, "--period", "0.001"}), 0) << errors;
    EXPECT_TRUE(output.startsWith("frequency_hz: 10000.3")) << output.toStdString();
    EXPECT_TRUE(output.contains("\nharmonic: 3 30000.9")) << output.toStdString();
    // JSON keeps a figure without a value as null, while the text form leaves its line out.
    EXPECT_FALSE(output.contains("jitter_limit_db")) << output.toStdString();
}

// One run that must succeed, with its complete output including the last line end.
struct PrintedCase {
    QStringList args;
    const char* printed;
};

// What each command prints, every byte of it, on small records: the keys,
// their order, the digits of each figure, lists, nulls and warnings.
TEST_F(LinearityAndSineCommands, PrintTheirFiguresAsTextAndJson) {
    const QString file = Overdriven();
    // 20000 samples can't fill 65534 codes, so most codes count as missing. The text form then
    // lists the first 20 and gives the total.
    const QString shortRecord =
        WriteDataFile("short_sine.adc", Simulated("noise=50;signal=sine;freq=1237;amp=10.5;offset=0", 20000));
    const QString tone = WriteDataFile("tone.adc", Simulated(kTone, 65536));
    // The ramp case can be followed by hand. Its seven codes have 8, 11, 10, 9, 9, 9 and 11 hits,
    // 67 in all or 9.57143 each. Code -3 gets 8 / 9.57143 - 1 = -0.164179, and each INL value is
    // the one before it plus the DNL of the code between. For the tone, full scale lies 20 *
    // log10(32768 / 28800) = 1.121 dB above the amplitude, which is the step from snr_db to
    // snr_dbfs.
    const PrintedCase cases[] = {
        {{"linearity", file, "--codes", "996:1003"},
         "input: sine\n"
         "line: best-fit\n"
         "samples: 1000000\n"
         "codes: 996 1003\n"
         "dnl_min: -1\n"
         "dnl_max: 0.2941\n"
         "inl_min: -0.384\n"
         "inl_max: 0.616\n"
         "missing_codes: 1000\n"
         "hits_per_code: 8.5\n"
         "beta_lsb_99: 0.8837\n"},
        {{"linearity", file, "--codes", "996:1003", "--json"},
         "{\"input\": \"sine\", \"line\": \"best-fit\", \"samples\": 1000000, \"codes\": [996, 1003], "
         "\"dnl\": [[996, 0.0588264], [997, 0.0588256], [998, 0.176472], [999, 0.294118], [1000, -1], [1001, "
         "0.0588226], [1002, 0.0588217], [1003, 0.294114]], \"inl\": [[996, -0.188916], [997, -0.080083], "
         "[998, 0.0287486], [999, 0.260783], [1000, 0.616019], [1001, -0.383981], [1002, -0.275153], [1003, "
         "-0.166325], [1004, 0.188907]], \"dnl_min\": -1, \"dnl_max\": 0.294118, \"inl_min\": -0.383981, "
         "\"inl_max\": 0.616019, \"missing_codes\": [1000], \"hits_per_code\": 8.5, \"beta_lsb_99\": "
         "0.8837}\n"},
        {{"linearity", file, "--codes", "-3:3", "--line", "end-point", "--input", "ramp", "--json"},
         "{\"input\": \"ramp\", \"line\": \"end-point\", \"samples\": 1000000, \"codes\": [-3, 3], \"dnl\": "
         "[[-3, -0.164179], [-2, 0.149254], [-1, 0.0447761], [0, -0.0597015], [1, -0.0597015], [2, "
         "-0.0597015], [3, 0.149254]], \"inl\": [[-3, 0], [-2, -0.164179], [-1, -0.0149254], [0, 0.0298507], "
         "[1, -0.0298507], [2, -0.0895522], [3, -0.149254], [4, 0]], \"dnl_min\": -0.164179, \"dnl_max\": "
         "0.149254, \"inl_min\": -0.164179, \"inl_max\": 0.0298507, \"missing_codes\": [], "
         "\"hits_per_code\": "
         "9.57143, \"beta_lsb_99\": 0.8326}\n"},
        {{"linearity", shortRecord},
         "input: sine\n"
         "line: best-fit\n"
         "samples: 20000\n"
         "codes: -32767 32766\n"
         "dnl_min: -1\n"
         "dnl_max: 4.277\n"
         "inl_min: -242.7\n"
         "inl_max: 304.1\n"
         "missing_codes: -32767 -32763 -32756 -32755 -32749 -32744 -32737 -32734 -32727 -32725 -32722 -32721 "
         "-32720 -32714 -32703 -32697 -32696 -32693 -32685 -32682 ... (48387 in all)\n"
         "hits_per_code: 0.261956\n"
         "beta_lsb_99: 5.917\n"},
        {{"sine", tone, "--period", "0.001"},
         "frequency_hz: 10000.3\n"
         "amplitude_codes: 28799.995\n"
         "offset_codes: 1.389268e-05\n"
         "snr_db: 85.893\n"
         "snr_dbfs: 87.014\n"
         "thd_db: -70.017\n"
         "sinad_db: 69.907\n"
         "sfdr_db: 70.017\n"
         "sfdr_dbfs: 71.139\n"
         "enob_bits: 11.32\n"
         "enob_fs_bits: 11.51\n"
         "fit_sinad_db: 69.898\n"
         "fit_enob_bits: 11.32\n"
         "fit_enob_fs_bits: 11.5\n"
         "noise_floor_db: -131.05\n"
         "window: bh7\n"
         "harmonics_max_order: 9\n"
         "harmonic: 2 20000.6 -117.12\n"
         "harmonic: 3 30000.9 -70.017\n"
         "harmonic: 4 40001.2 -118.91\n"
         "harmonic: 5 50001.5 -118.22\n"
         "harmonic: 6 60001.8 -115.72\n"
         "harmonic: 7 70002.1 -122.41\n"
         "harmonic: 8 80002.4 -117.57\n"
         "harmonic: 9 90002.7 -117.83\n"},
        {{"sine", tone, "--period", "0.001", "--json"},
         "{\"frequency_hz\": 10000.3, \"amplitude_codes\": 28799.995, \"offset_codes\": 1.389268e-05, "
         "\"snr_db\": 85.893, \"snr_dbfs\": 87.014, \"thd_db\": -70.017, \"sinad_db\": 69.907, \"sfdr_db\": "
         "70.017, \"sfdr_dbfs\": 71.139, \"enob_bits\": 11.32, \"enob_fs_bits\": 11.51, \"fit_sinad_db\": "
         "69.898, \"fit_enob_bits\": 11.32, \"fit_enob_fs_bits\": 11.5, \"noise_floor_db\": -131.05, "
         "\"jitter_limit_db\": null, \"window\": \"bh7\", \"harmonics_max_order\": 9, \"harmonics\": [[2, "
         "20000.6, -117.12], [3, 30000.9, -70.017], [4, 40001.2, -118.91], [5, 50001.5, -118.22], [6, "
         "60001.8, -115.72], [7, 70002.1, -122.41], [8, 80002.4, -117.57], [9, 90002.7, -117.83]], "
         "\"warnings\": []}\n"},
        {{"sine", tone, "--window", "rect", "--harmonics", "3"},
         "frequency_hz: 0.0100003\n"
         "amplitude_codes: 28799.995\n"
         "offset_codes: 1.3892684e-05\n"
         "snr_db: 8.6769\n"
         "snr_dbfs: 9.7981\n"
         "thd_db: -62.55\n"
         "sinad_db: 8.6777\n"
         "sfdr_db: 12.613\n"
         "sfdr_dbfs: 13.734\n"
         "enob_bits: 1.149\n"
         "enob_fs_bits: 1.335\n"
         "fit_sinad_db: 69.898\n"
         "fit_enob_bits: 11.32\n"
         "fit_enob_fs_bits: 11.5\n"
         "noise_floor_db: -53.831\n"
         "window: rect\n"
         "harmonics_max_order: 3\n"
         "harmonic: 2 0.0200006 -63.423\n"
         "harmonic: 3 0.0300009 -69.95\n"
         "warning: no --period: frequencies are in cycles per sample (a rate of 1 Hz)\n"
         "warning: the record is not coherent (655.37966 cycles) and the window lets the tone leak above a "
         "tenth of the noise; use bh7 or a whole number of cycles\n"},
        {{"sine", tone, "--window", "hann", "--harmonics", "4", "--json"},
         "{\"frequency_hz\": 0.0100003, \"amplitude_codes\": 28799.995, \"offset_codes\": 1.3892679e-05, "
         "\"snr_db\": 42.69, \"snr_dbfs\": 43.811, \"thd_db\": -70.011, \"sinad_db\": 42.685, \"sfdr_db\": "
         "42.599, \"sfdr_dbfs\": 43.721, \"enob_bits\": 6.798, \"enob_fs_bits\": 6.984, \"fit_sinad_db\": "
         "69.898, \"fit_enob_bits\": 11.32, \"fit_enob_fs_bits\": 11.5, \"noise_floor_db\": -87.845, "
         "\"jitter_limit_db\": null, \"window\": \"hann\", \"harmonics_max_order\": 4, \"harmonics\": [[2, "
         "0.0200006, -120.81], [3, 0.0300009, -70.011], [4, 0.0400012, -122.27]], \"warnings\": [\"no "
         "--period: frequencies are in cycles per sample (a rate of 1 Hz)\", \"the record is not coherent "
         "(655.37966 cycles) and the window lets the tone leak above a tenth of the noise; use bh7 or a "
         "whole "
         "number of cycles\"]}\n"},
    };
    for (const PrintedCase& c : cases) {
        EXPECT_EQ(Run(c.args), 0) << c.args.join(' ').toStdString() << ": " << errors;
        // The comparison is exact, so it relies on the noise model giving the same codes for the
        // same settings on each run. A change to the model's noise changes these texts too.
        EXPECT_EQ(output.toStdString(), c.printed) << c.args.join(' ').toStdString();
    }
}

// A log through the in-process simulator in simulated time: its samples
// come every 200 µs, so the log's own record gives the tone back exactly.
TEST_F(LinearityAndSineCommands, SineOfALogInSimulatedTime) {
    QProcess log;
    // The simulator's settings go into a copy of the environment that only this child process
    // gets.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TZ4870_SIMULATE",
                       "clock=virtual;part=TZ48016C-6;noise=312.5;signal=sine;freq=997.1;amp=9;offset=0;"
                       "harmonic=3:-80");
    log.setProcessEnvironment(environment);
    log.start(QStringLiteral(TZ4870_CLI),
              {"log", "-o", Path("sine_1.adc"), "--points", "16384", "--period", "0"});
    ASSERT_TRUE(log.waitForFinished(120000));
    ASSERT_EQ(log.exitCode(), 0) << log.readAllStandardError().toStdString();
    const QJsonObject json = Json({"sine", Path("sine_1.adc"), "--period", "0.2"});
    // The tolerance is one part in ten million, so even a tiny error in the spacing of the logged
    // samples would show.
    EXPECT_NEAR(json["frequency_hz"].toDouble(), 997.1, 1e-4);
    EXPECT_NEAR(json["amplitude_codes"].toDouble(), 28800.0, 1.0);
    // At 5000 samples per second the third harmonic, 2991.3 Hz, lies above half the rate and
    // appears at 5000 - 2991.3 = 2008.7 Hz. The THD is right only if the harmonic is looked for
    // there.
    EXPECT_NEAR(json["thd_db"].toDouble(), -80.0, 0.5);
    // The signal power is 28800² / 2. The noise power is 1 for the simulated noise of one code
    // plus 1/12 for rounding to whole codes, which gives about 85.8 dB.
    EXPECT_NEAR(json["snr_db"].toDouble(), 10.0 * std::log10(28800.0 * 28800.0 / 2.0 / (1.0 + 1.0 / 12.0)),
                0.3);
}

}  // namespace

}  // namespace tz4870
