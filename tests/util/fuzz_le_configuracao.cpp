// Arbitrary text to LeConfiguracao: it must give a text or nullopt, never fail otherwise.
//
// Input: a mode byte, then the data. Mode even: the data is the file, read through the code page.
// Mode odd: the data is a configuration text; its envelope, cut or altered at a place taken from
// the input, is read back (unaltered, it must give the text again), reaching the inner layers
// that random files rarely get to.

#include "Envelope.h"
#include "Log.h"
#include "PaginaCodigo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The log goes nowhere; Qt's warning that /dev/null cannot seek to its end is noise here.
    DefineArquivoLog(QStringLiteral("/dev/null"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    const QByteArrayView resto(dados + 1, qsizetype(tamanho - 1));
    if (dados[0] % 2 == 0) {
        LeConfiguracao(De8Bits(resto));
        return 0;
    }

    // The text: codes 1 to 254 (255 may come back as 0, a property of the cipher).
    QString texto = De8Bits(resto.first(qMin<qsizetype>(resto.size(), 256)));
    for (QChar &c : texto)
        c = QChar(1 + c.unicode() % 254);
    QString arquivo = GravaConfiguracao(texto);
    const uint8_t alteracao = dados[0] >> 1;
    if (alteracao == 0) {
        if (LeConfiguracao(arquivo) != texto)
            std::abort();
        return 0;
    }
    const qsizetype posicao = (qsizetype(alteracao) * 7919) % arquivo.size();
    if (alteracao % 2)
        arquivo.truncate(posicao);
    else
        arquivo[posicao] = QChar(u'0' + alteracao % 43);
    LeConfiguracao(arquivo);
    return 0;
}
