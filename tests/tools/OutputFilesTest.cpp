/*
 * Runs each file-writing command against awkward outputs and checks both the exit status and what
 * is left in the folder. A table of writers holds the argument lists; In() makes a suitable input,
 * Args() puts the real paths in, and Contents() and Others() look at the files afterwards. The
 * tests cover an output that is the input, an existing file, a folder or a pipe, an unusable
 * input, and a write that fails halfway. Most tests go through the whole table in one folder, so
 * outputs have to be removed or overwritten between writers.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <csignal>

#include "tests/tools/AnalysisCliFixture.h"

namespace tz4870 {

namespace {

// What every command that writes a file does with it: written whole or not
// at all, never over its own input, never over an existing file unasked.
class OutputFiles : public AnalysisCliFixture {
  protected:
    // One command under test. The suffix of the output name matters, since the commands refuse a
    // picture name that doesn't suit them.
    struct Writer {
        const char* name;
        QStringList args;  // OUT stands for the output, IN for the input
        const char* output;
        bool needsASine = false;
    };

    // Noise for most writers; an overdriving sine for those whose analyses
    // need one.
    QString In(const Writer& writer) {
        if (!writer.needsASine) return WriteDataFile("in.adc", NoiseCodes(3000, 3.0, 100.0, 1));
        std::vector<std::int32_t> codes(20000);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            // The peak of 40000 is beyond the 16-bit range, so the clamp piles samples up on both
            // end codes, as linearity needs. 0.0123 radians a step is about 511 samples per cycle,
            // or 39 cycles in the record. The limits are long because lround returns long and
            // clamp takes a single type.
            const double value = 40000.0 * std::sin(0.0123 * static_cast<double>(i));
            codes[i] = static_cast<std::int32_t>(std::clamp(std::lround(value), -32768L, 32767L));
        }
        return WriteDataFile("sine.adc", codes);
    }

    QStringList Args(const Writer& writer, const QString& in, const QString& out) const {
        QStringList args = writer.args;
        // The anchors make only a whole argument match. Once the input path is in place, letters
        // such as OUT inside it are left alone by the second replacement.
        args.replaceInStrings(QRegularExpression("^IN$"), in);
        args.replaceInStrings(QRegularExpression("^OUT$"), out);
        return args;
    }

    static QByteArray Contents(const QString& path) {
        QFile file(path);
        // The marker keeps a file that can't be opened apart from an empty one, and is too short
        // to pass as a real output.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Names in the folder other than the data files: a left-over temporary
    // file shows here.
    QStringList Others() const {
        // Hidden files are listed too, because a temporary file may have a name that starts with a
        // dot.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeIf([](const QString& name) { return name.endsWith(".adc"); });
        return names;
    }

    // The exit status with the file size limit at `bytes` and SIGXFSZ at its
    // default action, as a user's shell leaves them.
    int RunLimited(const QStringList& args, rlim_t bytes) {
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit tight = previous;
        // Only the soft limit is lowered. It can be raised again up to the untouched hard limit
        // without special rights.
        tight.rlim_cur = bytes;
        // An ignored signal stays ignored in a started program, so the default action has to be in
        // place before the start.
        const auto handler = std::signal(SIGXFSZ, SIG_DFL);
        QProcess process;
        ::setrlimit(RLIMIT_FSIZE, &tight);
        process.start(QStringLiteral(TZ4870_CLI), args);
        const bool started = process.waitForStarted();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);
        // Checked only after the limit and the signal handler are restored, so that a failed start
        // doesn't affect later tests.
        EXPECT_TRUE(started);
        EXPECT_TRUE(process.waitForFinished(120000));
        errors = process.readAllStandardError().toStdString();
        // A command killed by the signal gives -1, which can't be mistaken for its own failure
        // status 8.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Two writers share out.png and three share out.pdf, so a file left by one is in the way of
    // the next.
    const std::vector<Writer> writers{
        {"export", {"export", "IN", "-o", "OUT"}, "out.csv"},
        {"plot", {"plot", "IN", "-o", "OUT"}, "out.png"},
        {"report", {"report", "IN", "-o", "OUT"}, "out.pdf"},
        {"analyze --plot", {"analyze", "IN", "--period", "1", "--plot", "OUT"}, "out.png"},
        {"linearity --plot", {"linearity", "IN", "--plot", "OUT"}, "out.pdf", true},
        {"sine --plot", {"sine", "IN", "--plot", "OUT"}, "out.pdf", true},
    };
    // Writers checked for refusals only: their analyses need a sine's codes.
    const std::vector<Writer> refusing{
        {"linearity --plot", {"linearity", "IN", "--plot", "OUT"}, "out.png"},
        {"sine --plot", {"sine", "IN", "--plot", "OUT"}, "out.png"},
    };
};

TEST_F(OutputFiles, NeverReplaceTheirInputOrAnExistingFileUnasked) {
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString in = In(writer);
        const QByteArray input = Contents(in);
        // Pictures are refused by their name already; a CSV by being the input.
        EXPECT_EQ(Run(Args(writer, in, in) << "--force"), 2);
        if (QString(writer.output).endsWith(".csv")) {
            EXPECT_NE(errors.find("is the input file"), std::string::npos) << errors;
        }
        EXPECT_EQ(Contents(in), input);

        const QString out = Path(writer.output);
        QFile existing(out);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        EXPECT_EQ(Run(Args(writer, in, out)), 8);
        EXPECT_NE(errors.find("exists; add --force"), std::string::npos) << errors;
        EXPECT_EQ(Contents(out), "keep me");
        EXPECT_EQ(Run(Args(writer, in, out) << "--force"), 0) << errors;
        // The old content was 7 bytes, so more than 100 shows that it was replaced.
        EXPECT_GT(Contents(out).size(), 100);

        ASSERT_TRUE(QFile::remove(out));
        ASSERT_TRUE(QDir(dir.path()).mkdir(writer.output));
        // --force allows replacing a file but not a folder of the same name.
        EXPECT_EQ(Run(Args(writer, in, out) << "--force"), 8);
        EXPECT_NE(errors.find("is a folder"), std::string::npos) << errors;
        QDir(dir.path()).rmdir(writer.output);
        // The output itself is gone by now, so whatever is listed is a left-over.
        EXPECT_EQ(Others(), QStringList()) << "left behind";
    }
}

// The input is noise, which these analyses can't use. Status 8 with the message about the existing
// file shows that the output is checked before the record is judged.
TEST_F(OutputFiles, TheLinearityAndSinePlotsNeverReplaceAFileUnasked) {
    const QString in = WriteDataFile("in.adc", NoiseCodes(3000, 3.0, 100.0, 1));
    for (const Writer& writer : refusing) {
        SCOPED_TRACE(writer.name);
        const QString out = Path(writer.output);
        QFile existing(out);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        EXPECT_EQ(Run(Args(writer, in, out)), 8);
        EXPECT_NE(errors.find("exists; add --force"), std::string::npos) << errors;
        EXPECT_EQ(Contents(out), "keep me");
        QFile::remove(out);
    }
}

TEST_F(OutputFiles, AFailingInputLeavesAnExistingOutputAsItWas) {
    QFile notData(Path("notdata.adc"));
    ASSERT_TRUE(notData.open(QIODevice::WriteOnly));
    notData.write("hello\r\n1\r\n");
    notData.close();
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString out = Path(writer.output);
        QFile existing(out);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        // --force rules out a refusal because the output exists, so the failure comes from the
        // input. The old file must survive until a new one is complete.
        EXPECT_EQ(Run(Args(writer, Path("notdata.adc"), out) << "--force"), 8);
        EXPECT_EQ(Contents(out), "keep me");
        QFile::remove(out);
    }
    EXPECT_EQ(Others(), QStringList());
}

TEST_F(OutputFiles, AFullDiskIsAFailureAndLeavesNoFile) {
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString in = In(writer);
        const QString out = Path(writer.output);
        // Too little room for any of the outputs.
        EXPECT_EQ(RunLimited(Args(writer, in, out), 2000), 8);
        EXPECT_NE(errors.find("File too large"), std::string::npos) << errors;
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(Others(), QStringList()) << "left behind";
    }
}

TEST_F(OutputFiles, ALogIsNeverAFolderOrAPipe) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.adc"));
    // Opening a pipe for writing normally waits for a reader, so the command has to look at the
    // kind of file first or it would hang here.
    ASSERT_EQ(::mkfifo(Path("pipe.adc").toLocal8Bit().constData(), 0600), 0);
    const struct {
        QString output;
        const char* message;
    } cases[] = {{Path("folder.adc"), "is a folder"}, {Path("pipe.adc"), "is not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Refused before any device is looked for, so no simulator is needed.
        EXPECT_EQ(Run({"log", "-o", c.output, "--points", "5", "--force"}), 8);
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // message begins.
        EXPECT_EQ(errors.rfind("tz4870-cli log: '" + c.output.toStdString() + "' " + c.message, 0), 0u)
            << errors;
    }
}

TEST_F(OutputFiles, PicturesAreDrawnWithoutQtsWarningsOutsideADesktopSession) {
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString in = In(writer);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt applications may warn on standard error when this variable is missing, as it is in a
        // cron job or a bare remote shell. The error output has to stay empty even then.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TZ4870_CLI), Args(writer, in, Path(writer.output)) << "--force");
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardError().toStdString(), "");
    }
}

}  // namespace

}  // namespace tz4870
