/*
 * POSIX implementation of ServicosDoSistema: elevated and hidden starts, desktop launchers,
 * killing by name, and installing or starting services. comandoElevado builds the command line for
 * every elevated run. ExecutaComoAdministrador starts that command detached, while instalaServico
 * and iniciaServico hand it to executaEEspera. executaEEspera waits up to kLimiteServicoMs and
 * returns an empty string on success or a Portuguese message otherwise.
 */
#include "ServicosDoSistema.h"

#include "GravacaoArquivo.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Sixty seconds, the longest executaEEspera lets a command run before killing it.
constexpr int kLimiteServicoMs = 60000;

// The command line that runs a program with administrator rights: the program itself when this
// process runs as root, through pkexec otherwise (where it is installed, else as it is). pkexec
// starts programs with a clean environment, so the display is passed on explicitly.
QStringList comandoElevado(const QString &programa, const QStringList &argumentos)
{
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (::geteuid() == 0 || pkexec.isEmpty())
        return QStringList{programa} + argumentos;
    // Example: with only DISPLAY=:0 set, the result is pkexec env DISPLAY=:0 followed by the
    // program and its arguments. env sets the variables and then runs the program.
    QStringList comando{pkexec, QStringLiteral("env")};
    for (const char *variavel : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
        if (qEnvironmentVariableIsSet(variavel))
            comando << QString::fromLatin1(variavel) + u'=' + qEnvironmentVariable(variavel);
    }
    return comando + QStringList{programa} + argumentos;
}

// Runs a command and waits for it, events running meanwhile. Empty when it ended with status 0,
// otherwise why not.
QString executaEEspera(const QStringList &comando)
{
    const QString nome = QFileInfo(comando.first()).fileName();
    QProcess processo;
    QEventLoop espera;
    // Either the process ending or the limit timer quits the local loop, whichever comes first.
    QObject::connect(&processo, &QProcess::finished, &espera, &QEventLoop::quit);
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &espera, &QEventLoop::quit);

    processo.start(comando.first(), comando.mid(1));
    // waitForStarted blocks without serving events; a failure to start returns at once with Qt's
    // error text.
    if (!processo.waitForStarted())
        return QStringLiteral("não foi possível executar %1: %2").arg(comando.first(), processo.errorString());
    limite.start(kLimiteServicoMs);
    // The loop only runs while the process is alive. A finished signal emitted before exec would
    // not quit it, and the wait would last the whole limit.
    if (processo.state() != QProcess::NotRunning)
        espera.exec();
    // Still running here means the limit fired, so the process is killed and reaped before the
    // message is built.
    if (processo.state() != QProcess::NotRunning) {
        processo.kill();
        processo.waitForFinished();
        return QStringLiteral("%1 não terminou em %2 s").arg(nome).arg(kLimiteServicoMs / 1000);
    }
    // A process ended by a signal counts as abnormal, whatever its code.
    if (processo.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 terminou de forma anormal").arg(nome);
    if (processo.exitCode() != 0) {
        // Only the first stderr line is kept. For example, code 1 with stderr "erro A" then "erro
        // B" yields "pkexec terminou com o código 1 (erro A)" when elevation went through pkexec,
        // since nome comes from the first element.
        const QString motivo = QString::fromLocal8Bit(processo.readAllStandardError()).trimmed().section(u'\n', 0, 0);
        return QStringLiteral("%1 terminou com o código %2").arg(nome).arg(processo.exitCode())
               + (motivo.isEmpty() ? QString() : QStringLiteral(" (") + motivo + u')');
    }
    return {};
}

} // namespace

bool ServicosDoSistema::ExecutaComoAdministrador(const QString &arquivo, const QString &parametros)
{
    // Checked here because comandoElevado would otherwise fall back to an unelevated command line.
    if (::geteuid() != 0 && QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty())
        return false; // nothing here can grant the rights
    const QStringList comando = comandoElevado(arquivo, QProcess::splitCommand(parametros));
    return QProcess::startDetached(comando.first(), comando.mid(1));
}

bool ServicosDoSistema::executaOculto(const QString &programa)
{
    return QProcess::startDetached(programa, {});
}

bool ServicosDoSistema::criaAtalho(const Atalho &atalho)
{
    // A freedesktop launcher, the desktop shortcut of this system.
    const QString areaTrabalho = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // mkpath creates the desktop folder when missing and also succeeds when it already exists.
    if (!QDir().mkpath(areaTrabalho))
        return false;
    const QString caminho = QDir(areaTrabalho).filePath(atalho.nome + QStringLiteral(".desktop"));
    const QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%2\nExec=\"%3\" %4\nPath=%5\n")
                              .arg(atalho.nome.trimmed(), atalho.descricao, atalho.alvo, atalho.argumentos,
                                   atalho.pastaTrabalho);
    // A non-empty result from GravaArquivoAtomico is treated as failure.
    if (!GravaArquivoAtomico(caminho, texto.toUtf8()).isEmpty())
        return false;
    QFile::setPermissions(caminho, QFile::permissions(caminho) | QFile::ExeOwner);
    return true;
}

void ServicosDoSistema::FinalizaProcesso(const QString &nome, bool terminar)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entrada : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const pid_t pid = entrada.toInt(&numero);
        if (!numero || pid == ::getpid())
            continue;
        const QString executavel = QFileInfo(proc.filePath(entrada + QStringLiteral("/exe"))).symLinkTarget();
        QFile comm(proc.filePath(entrada + QStringLiteral("/comm")));
        const QString curto = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        const bool mesmo = QFileInfo(executavel).fileName().compare(nome, Qt::CaseInsensitive) == 0
                           || executavel.compare(nome, Qt::CaseInsensitive) == 0
                           || curto.compare(nome, Qt::CaseInsensitive) == 0;
        if (mesmo && terminar)
            ::kill(pid, SIGKILL);
    }
}

QString ServicosDoSistema::instalaServico(const QString &programa)
{
    return executaEEspera(comandoElevado(programa, {QStringLiteral("/INSTALL"), QStringLiteral("/SILENT")}));
}

QString ServicosDoSistema::iniciaServico(const QString &servico)
{
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    // Looked up first so that its absence gets its own message and the full path is handed to the
    // elevated command.
    if (systemctl.isEmpty())
        return QStringLiteral("systemctl não encontrado: este sistema não tem o gerenciador de serviços que inicia %1").arg(servico);
    return executaEEspera(comandoElevado(systemctl, {QStringLiteral("start"), servico}));
}
