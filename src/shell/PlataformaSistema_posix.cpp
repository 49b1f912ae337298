/*
 * Platform services on POSIX systems: elevated and detached starts, desktop launchers and killing
 * processes by name. Elevation goes through iniciaElevado, which starts the program directly under
 * root or hands it to pkexec. The service methods reuse it, so they report whether the start
 * succeeded, not how the program ended. Owner widgets are ignored here.
 */
#include "Plataforma.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Starts a program elevated: directly when this process already runs as root, through pkexec
// otherwise (where it is installed).
bool iniciaElevado(const QString &programa, const QStringList &argumentos)
{
    if (::geteuid() == 0)
        return QProcess::startDetached(programa, argumentos);
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        return false;
    // pkexec receives the program as its first argument, followed by the caller's arguments.
    return QProcess::startDetached(pkexec, QStringList{programa} + argumentos);
}

} // namespace

bool PlataformaSistema::ExecutaComoAdministrador(const QString &arquivo, const QString &parametros, QWidget *)
{
    // splitCommand honours quotes: the text "a b" c gives two arguments, a b and c.
    return iniciaElevado(arquivo, QProcess::splitCommand(parametros));
}

void PlataformaSistema::bipePadrao()
{
    QApplication::beep();
}

bool PlataformaSistema::executaOculto(const QString &programa)
{
    return QProcess::startDetached(programa, {});
}

QString PlataformaSistema::pastaAreaTrabalho()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

bool PlataformaSistema::criaAtalho(const Atalho &atalho)
{
    // A freedesktop launcher, the desktop shortcut of this system.
    QSaveFile arquivo(QDir(pastaAreaTrabalho()).filePath(atalho.nome + QStringLiteral(".desktop")));
    // QSaveFile writes to a temporary file that replaces the target only on commit, so a failed
    // write leaves any earlier launcher intact.
    if (!arquivo.open(QIODevice::WriteOnly))
        return false;
    // Example: alvo /opt/app and argumentos -x give Exec="/opt/app" -x. Name is trimmed, while the
    // file name uses nome as given.
    const QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%2\nExec=\"%3\" %4\nPath=%5\n")
                              .arg(atalho.nome.trimmed(), atalho.descricao, atalho.alvo, atalho.argumentos,
                                   atalho.pastaTrabalho);
    arquivo.write(texto.toUtf8());
    if (!arquivo.commit())
        return false;
    QFile::setPermissions(arquivo.fileName(), QFile::permissions(arquivo.fileName()) | QFile::ExeOwner);
    return true;
}

void PlataformaSistema::FinalizaProcesso(const QString &nome, bool terminar)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entrada : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const pid_t pid = entrada.toInt(&numero);
        // Only numeric entries are processes, and this process is skipped so it cannot kill
        // itself.
        if (!numero || pid == ::getpid())
            continue;
        // When the exe link cannot be read its target is empty, and comm, the kernel's short
        // process name, can still match.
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

bool PlataformaSistema::instalaServico(const QString &programa, QWidget *dono)
{
    return ExecutaComoAdministrador(programa, QStringLiteral("/INSTALL /SILENT"), dono);
}

bool PlataformaSistema::iniciaServico(const QString &servico, QWidget *)
{
    return iniciaElevado(QStringLiteral("systemctl"), {QStringLiteral("start"), servico});
}
