#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tz4870 {

// tz4870-cli run as a user runs it on data files the test writes, with
// codes whose statistics are known in advance.
class AnalysisCliFixture : public ::testing::Test {
  protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A data file as a log of the 16-bit TZ48016C-6 writes it (2.5 V
    // reference, input span 5); `announced` defaults to the codes given.
    QString WriteDataFile(const char* name, const std::vector<std::int32_t>& codes, int announced = -1,
                          bool end = true) const {
        QByteArray text =
            "TZ48016C-6,101\r\nADC,65536,2.5,0.000190734863,0.0\r\nChanID,0,0,CH0,0-2.5\r\n"
            "0,2.5,0.000190734863,0.0,Volts\r\n" +
            QByteArray::number(announced < 0 ? static_cast<int>(codes.size()) : announced) + ",1,    ,X\r\n";
        for (const std::int32_t code : codes) text += QByteArray::number(code) + "\r\n";
        if (end) text += "END\r\n";
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return Path(name);
    }

    static std::vector<std::int32_t> NoiseCodes(std::size_t n, double sigma, double offset,
                                                std::uint64_t seed) {
        std::mt19937_64 generator(seed);
        std::normal_distribution<double> normal(offset, sigma);
        std::vector<std::int32_t> codes(n);
        for (auto& code : codes) code = static_cast<std::int32_t>(std::lround(normal(generator)));
        return codes;
    }

    // The exit status; stdout in `output`, stderr in `errors`.
    int Run(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(TZ4870_CLI), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        output = process.readAllStandardOutput();
        errors = process.readAllStandardError().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir dir;
    QByteArray output;
    std::string errors;
};

}  // namespace tz4870
