#pragma once
// Runs one of the project's programs for a test, letting this process's event loop run meanwhile
// (so a scripted peer in the test keeps answering), and collects its exit status and output.

#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

struct Execucao
{
    int status = -1; // -1: did not end normally within the limit
    QString saida;
    QString erros;
};

inline Execucao executaPrograma(const QString &programa, const QStringList &argumentos,
                                const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment(),
                                int limiteMs = 60000)
{
    QProcess processo;
    processo.setProcessEnvironment(ambiente);
    QSignalSpy fim(&processo, &QProcess::finished);
    processo.start(programa, argumentos);
    if (!fim.wait(limiteMs)) {
        processo.kill();
        processo.waitForFinished();
    }
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromUtf8(processo.readAllStandardOutput()), QString::fromUtf8(processo.readAllStandardError())};
}
