// Download of a product program through the server link: a loopback peer (a child process, so
// that its memory is not counted) serves an "ARQUIVO" reply carrying a 32 MiB program file,
// enciphered and framed as the server does. Measures the time from Transmite to the blob saved on
// disk, the time a plain socket read loop takes to move the same framed bytes, their ratio, and
// the client's peak memory against the file size.

#include "Cifra.h"
#include "ConjuntoDados.h"
#include "PaginaCodigo.h"
#include "JanelaGravadora.h"
#include "ParScriptado.h"
#include "Textos.h"
#include "Transmissao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype kTamanhoArquivo = 32 * 1024 * 1024;

// The peer: the logon by the script, the program file for "ARQUIVO", and on a second port the
// same framed bytes written raw for the plain read loop.
[[noreturn]] void servePar(int canal)
{
    int argc = 1;
    char nome[] = "par";
    char *argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);

    QByteArray programa(kTamanhoArquivo, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(programa.data()), programa.size() / 4);
    ConjuntoDados pacote;
    pacote.defineCampos({{QStringLiteral("ARQUIVO"), TipoCampo::Blob, 0, 0}});
    pacote.acrescentaLinha({programa});
    programa.clear();
    const QByteArray texto = "SC" + pacote.xml() + "G_V_P";
    pacote.fecha();

    // The reply goes under the session key the peer hands out at logon.
    ParScriptado par;
    const QByteArray corpo = CifraQuadro(Texto8Bits(par.chaveSessao), texto);
    const QByteArray quadro = Preenche(QString::number(corpo.size()), u"0", false, 15).toLatin1() + corpo;
    par.aoReceber = [&](ParScriptado &p, const QByteArray &m) {
        if (m.startsWith("TC")) {
            p.enviaBruto(quadro);
            return true;
        }
        return false;
    };
    QTcpServer bruto;
    bruto.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&bruto, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = bruto.nextPendingConnection();
        s->write(quadro);
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [s] {
            if (s->bytesToWrite() == 0)
                s->disconnectFromHost();
        });
    });
    const quint16 portas[2] = {par.porta(), bruto.serverPort()};
    if (write(canal, portas, sizeof portas) != sizeof portas)
        _exit(1);
    app.exec();
    _exit(0);
}

qint64 memoriaPicoKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &linha : status.readAll().split('\n')) {
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

void zeraPicoDeMemoria()
{
    QFile limpa(QStringLiteral("/proc/self/clear_refs"));
    if (limpa.open(QIODevice::WriteOnly))
        limpa.write("5");
}

// Reads everything the peer's raw port sends, until it closes, with a plain socket read loop.
double leituraSimplesMs(quint16 porta, qint64 *lidos)
{
    QTcpSocket socket;
    QElapsedTimer relogio;
    relogio.start();
    socket.connectToHost(QHostAddress::LocalHost, porta);
    QEventLoop laco;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { *lidos += socket.readAll().size(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &laco, &QEventLoop::quit);
    laco.exec();
    return relogio.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    int canal[2];
    if (pipe(canal) != 0)
        return 1;
    const pid_t filho = fork();
    if (filho == 0)
        servePar(canal[1]);
    quint16 portas[2] = {};
    if (read(canal[0], portas, sizeof portas) != sizeof portas)
        return 1;

    QCoreApplication app(argc, argv);
    QTemporaryDir pasta;
    JanelaGravadora janela;
    TT tt(janela, {QStringLiteral("4890"), QStringLiteral("KTRWMZ"), pasta.path()});
    ParametrosConexao p;
    p.Cn_IP = QStringLiteral("127.0.0.1");
    p.Cn_F_PORTA = QString::number(portas[0]);
    p.Cn_TERMINAL = QStringLiteral("4890");
    p.Cn_CHAVE = QStringLiteral("KTRWMZ");
    if (tt.Conectar(p) != u"CONECTADO") {
        std::fprintf(stderr, "logon falhou\n");
        return 1;
    }

    zeraPicoDeMemoria();
    const qint64 memoriaAntes = memoriaPicoKb();
    QElapsedTimer relogio;
    relogio.start();
    const QString resultado = tt.Transmite(1, QStringLiteral("ARQUIVO") + Preenche(u"VENDA", u" ", false, 20), 90000);
    const double respostaMs = relogio.nsecsElapsed() / 1e6;
    QSaveFile arquivo(pasta.filePath(QStringLiteral("VENDA.exe")));
    const bool salvo = resultado == u"OK" && arquivo.open(QIODevice::WriteOnly)
                       && arquivo.write(tt.Consulta.blob(u"ARQUIVO")) == kTamanhoArquivo && arquivo.commit();
    const double linkMs = relogio.nsecsElapsed() / 1e6;
    const qint64 picoKb = memoriaPicoKb() - memoriaAntes;
    if (!salvo) {
        std::fprintf(stderr, "download falhou: %s\n", qPrintable(resultado));
        return 1;
    }
    tt.Consulta.fecha();

    qint64 bytesQuadro = 0;
    const double simplesMs = leituraSimplesMs(portas[1], &bytesQuadro);
    kill(filho, SIGTERM);
    waitpid(filho, nullptr, 0);

    std::printf("arquivo: %lld bytes, resposta enquadrada: %lld bytes\n", static_cast<long long>(kTamanhoArquivo),
                static_cast<long long>(bytesQuadro));
    std::printf("Transmite ate o arquivo salvo: %.1f ms (resposta carregada em %.1f ms; gravar com sync %.1f ms)\n",
                linkMs, respostaMs, linkMs - respostaMs);
    std::printf("leitura simples dos mesmos bytes: %.1f ms\n", simplesMs);
    std::printf("razao: %.2fx (alvo: no maximo 2x)\n", linkMs / simplesMs);
    std::printf("memoria de pico do cliente: %.1f MiB = %.2fx o arquivo (alvo: no maximo 6x)\n", picoKb / 1024.0,
                picoKb * 1024.0 / kTamanhoArquivo);
    return 0;
}
