// Arbitrary bytes, in arbitrary chunks, as replies of a logged-on link: the receiver and the reply
// processor must never crash, hang or read out of bounds.
//
// Input: pieces of one length byte n, then up to n + 1 bytes handed to the receiver as one chunk.
//
// The link has no socket, so no wait of a reply handler can block: the requests of the logon
// completion and of the update go nowhere and end at once, and the link stays logged on.
//
// Random bytes hardly ever make a frame that deciphers, so a run given an empty corpus folder first
// writes seed inputs into it: valid framed replies of every kind, alone, together and split.

#include "Cifra.h"
#include "JanelaGravadora.h"
#include "Ligacao.h"
#include "Log.h"
#include "PaginaCodigo.h"
#include "SementesFuzz.h"
#include "Textos.h"
#include "Transmissao.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

const QString kChaveSessao = QStringLiteral("SESS42");

// A reply as the server frames it: the 15-digit length, then the text enciphered under the key.
QByteArray quadro(const QByteArray &texto)
{
    const QByteArray corpo = CifraQuadro(kChaveSessao, texto);
    return Preenche(QString::number(corpo.size()), u"0", false, 15).toLatin1() + corpo;
}

// Bytes as the harness's input: chunks of at most `pedaco` bytes, each after its length byte.
QByteArray emPedacos(const QByteArray &bytes, int pedaco)
{
    QByteArray entrada;
    for (qsizetype i = 0; i < bytes.size(); i += pedaco) {
        const QByteArray parte = bytes.mid(i, pedaco);
        entrada += char(parte.size() - 1);
        entrada += parte;
    }
    return entrada;
}

QList<QByteArray> sementes()
{
    ConjuntoDados atualizacao;
    atualizacao.defineCampos({{QStringLiteral("Arquivo"), TipoCampo::Blob, 0, 0}});
    atualizacao.abre();
    atualizacao.acrescentaLinha({QByteArray("#!/bin/sh\nexit 0\n")});

    const QList<QByteArray> respostas = {
        "ST" + kChaveSessao.toLatin1() + "G_V_P",
        "SLG_V_P",
        "SU0000000" + Para8Bits(u"Farmácia Boa Saúde").leftJustified(50, ' ') + "G_V_P",
        "SM       2.7G_V_P",
        "SM       9.9G_V_P",
        respostaSC({inteiro("PRIORIDADE"), texto("IP", 50)}, {{2, "10.0.0.2"}, {1, "10.0.0.1"}}),
        respostaSC({texto("TIPO"), texto("C_CF")}, {{"F", "1"}}),
        "SCG_V_P",
        "SE00001Erro no servidorG_V_P",
        "SI00001Aviso do servidorG_V_P",
        "SF" + atualizacao.xml() + "G_V_P",
    };
    QList<QByteArray> entradas;
    QByteArray todas;
    for (const QByteArray &resposta : respostas) {
        const QByteArray q = quadro(resposta);
        entradas << emPedacos(q, 256);
        todas += q;
    }
    entradas << emPedacos(todas, 256) << emPedacos(todas, 7)
             << emPedacos("HTTP/1.0 200 Connection established\r\n\r\n" + quadro("SLG_V_P"), 256);
    return entradas;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Its own arguments, so that the application cannot take any from the fuzzer's.
    static int argcApp = 1;
    static char nome[] = "fuzz_recepcao";
    static char *argvApp[] = {nome, nullptr};
    static QCoreApplication app(argcApp, argvApp);
    // The log goes nowhere; Qt's warning that /dev/null cannot seek to its end is noise here.
    DefineArquivoLog(QStringLiteral("/dev/null"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    SemeiaCorpusVazio(*argc, *argv, sementes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    JanelaGravadora janela;
    TT tt(janela, {QStringLiteral("4890"), QStringLiteral("KTRWMZ"), QStringLiteral("/nonexistent")});
    tt.sessao.ChaveSessao = kChaveSessao;
    tt.sessao.SessaoAutenticada = true;

    for (size_t i = 0; i < tamanho;) {
        const size_t pedaco = qMin<size_t>(1 + dados[i], tamanho - i - 1);
        tt.recebePedaco(QByteArray(reinterpret_cast<const char *>(dados + i + 1), qsizetype(pedaco)));
        i += 1 + pedaco;
    }
    return 0;
}
