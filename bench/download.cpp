// Download of a product program through the server link: a loopback peer (a child process, so
// that its memory is not counted) serves an "ARQUIVO" reply carrying a 32 MiB program file,
// enciphered and framed as the server does. Measures, in one run:
//  - the time from Transmite to the program durably saved (an atomic, synced file);
//  - the floor of that same work: a plain socket read loop moving the same framed bytes, plus an
//    atomic, synced save of the same 32 MiB;
//  - their ratio, on the line that begins "razao:", and the client's peak memory against the file.
// Each measure is repeated (5 times, or as many as the first argument says) and the best is kept;
// the spread between the best and the worst run is printed beside it, since the machines it runs
// on are shared. The floor of a run is its own plain read plus its own save, so that the time to
// the saved file and the floor are both whole runs.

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

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype kTamanhoArquivo = 32 * 1024 * 1024;

QByteArray programaDeTeste()
{
    QByteArray programa(kTamanhoArquivo, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(programa.data()), programa.size() / 4);
    return programa;
}

// The peer: the logon by the script, the program file for "ARQUIVO", and on a second port the
// same framed bytes written raw for the plain read loop, once per connection.
[[noreturn]] void servePar(int canal)
{
    int argc = 1;
    char nome[] = "par";
    char *argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);

    ConjuntoDados pacote;
    pacote.defineCampos({{QStringLiteral("ARQUIVO"), TipoCampo::Blob, 0, 0}});
    pacote.acrescentaLinha({programaDeTeste()});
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

double msDesde(const QElapsedTimer &relogio) { return relogio.nsecsElapsed() / 1e6; }

// Writes the bytes to the file atomically and durably (QSaveFile syncs before it renames).
bool salva(const QString &caminho, const QByteArray &bytes)
{
    QSaveFile arquivo(caminho);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size() && arquivo.commit();
}

// Reads everything the peer's raw port sends, until it closes, with a plain socket read loop.
double leituraSimplesMs(quint16 porta, qint64 *lidos)
{
    QTcpSocket socket;
    QElapsedTimer relogio;
    relogio.start();
    socket.connectToHost(QHostAddress::LocalHost, porta);
    QEventLoop laco;
    *lidos = 0;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { *lidos += socket.readAll().size(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &laco, &QEventLoop::quit);
    laco.exec();
    return msDesde(relogio);
}

// The best (smallest) of a measure's runs, and how far the worst was from it.
struct Medida
{
    QList<double> execucoes;
    double melhor() const { return *std::min_element(execucoes.begin(), execucoes.end()); }
    double pior() const { return *std::max_element(execucoes.begin(), execucoes.end()); }
    QByteArray texto() const
    {
        return QByteArray::number(melhor(), 'f', 1) + " ms (pior +" + QByteArray::number(pior() - melhor(), 'f', 1)
               + " ms)";
    }
};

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
    const int repeticoes = qMax(1, app.arguments().value(1, QStringLiteral("5")).toInt());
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
    const QByteArray programa = programaDeTeste();

    Medida ateSalvo, resposta, gravacao, leitura, gravacaoPiso, piso;
    qint64 picoKb = 0;
    qint64 bytesQuadro = 0;
    for (int i = 0; i < repeticoes; ++i) {
        zeraPicoDeMemoria();
        const qint64 memoriaAntes = memoriaPicoKb();
        QElapsedTimer relogio;
        relogio.start();
        const QString resultado = tt.Transmite(1, QStringLiteral("ARQUIVO") + Preenche(u"VENDA", u" ", false, 20), 90000);
        const double respostaMs = msDesde(relogio);
        const bool salvo = resultado == u"OK" && salva(pasta.filePath(QStringLiteral("VENDA.exe")), tt.Consulta.blob(u"ARQUIVO"));
        const double ateSalvoMs = msDesde(relogio);
        picoKb = qMax(picoKb, memoriaPicoKb() - memoriaAntes);
        tt.Consulta.fecha();
        QFile salvoEmDisco(pasta.filePath(QStringLiteral("VENDA.exe")));
        if (!salvo || !salvoEmDisco.open(QIODevice::ReadOnly) || salvoEmDisco.readAll() != programa) {
            std::fprintf(stderr, "download falhou: %s\n", qPrintable(resultado));
            return 1;
        }
        ateSalvo.execucoes << ateSalvoMs;
        resposta.execucoes << respostaMs;
        gravacao.execucoes << ateSalvoMs - respostaMs;

        leitura.execucoes << leituraSimplesMs(portas[1], &bytesQuadro);

        relogio.start();
        if (!salva(pasta.filePath(QStringLiteral("PISO.exe")), programa))
            return 1;
        gravacaoPiso.execucoes << msDesde(relogio);
        piso.execucoes << leitura.execucoes.last() + gravacaoPiso.execucoes.last();
    }
    kill(filho, SIGTERM);
    waitpid(filho, nullptr, 0);

    std::printf("arquivo: %lld bytes, resposta enquadrada: %lld bytes; melhor de %d execucoes\n",
                static_cast<long long>(kTamanhoArquivo), static_cast<long long>(bytesQuadro), repeticoes);
    std::printf("Transmite ate o arquivo salvo: %s\n", ateSalvo.texto().constData());
    std::printf("  resposta carregada: %s; gravar com sync: %s\n", resposta.texto().constData(),
                gravacao.texto().constData());
    std::printf("leitura simples dos mesmos bytes: %s\n", leitura.texto().constData());
    std::printf("gravacao atomica com sync do mesmo arquivo: %s\n", gravacaoPiso.texto().constData());
    std::printf("piso (leitura simples + gravacao da mesma execucao): %s\n", piso.texto().constData());
    std::printf("razao: %.2fx o piso (alvo: no maximo 1.5x)\n", ateSalvo.melhor() / piso.melhor());
    std::printf("memoria de pico do cliente: %.1f MiB = %.2fx o arquivo (alvo: no maximo 4x)\n", picoKb / 1024.0,
                picoKb * 1024.0 / kTamanhoArquivo);
    return 0;
}
