#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace varnook::test {

TempHome::TempHome() = default;

QString TempHome::path() const { return dir_.path() + QLatin1Char('/'); }

void TempHome::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    QDir().mkpath(QFileInfo(f.fileName()).path());
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray TempHome::read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString examplesDir() { return QStringLiteral(VARNOOK_SOURCE_DIR "/examples/"); }

QByteArray runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return {};
    return process.readAllStandardOutput();
}

QString pdfText(const QString& pdfPath) {
    return QString::fromUtf8(runProgram(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}));
}

}  // namespace varnook::test
