// Arbitrary bytes, in arbitrary chunks, as replies of a logged-on link: the receiver and the reply
// processor must never crash, hang or read out of bounds.

#include "JanelaGravadora.h"
#include "Transmissao.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    static int argc = 1;
    static char nome[] = "fuzz_recepcao";
    static char *argv[] = {nome, nullptr};
    static QCoreApplication app(argc, argv);

    JanelaGravadora janela;
    TT tt(janela, {QStringLiteral("4890"), QStringLiteral("KTRWMZ"), QStringLiteral("/nonexistent")});
    tt.sessao.ChaveSessao = QStringLiteral("SESS42");
    tt.sessao.SessaoAutenticada = true;

    // The first byte of each piece gives the length of the next chunk.
    QByteArray entrada(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    while (!entrada.isEmpty()) {
        const int pedaco = 1 + quint8(entrada[0]);
        tt.recebePedaco(entrada.mid(1, pedaco));
        entrada.remove(0, 1 + pedaco);
    }
    return 0;
}
