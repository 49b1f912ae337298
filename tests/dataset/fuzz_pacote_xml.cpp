// Any input either fails to load, leaving the dataset as it was, or loads into a dataset whose
// XML packet reads back to the same packet.
#include "ConjuntoDados.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArrayView pacote(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    ConjuntoDados conjunto;
    conjunto.defineCampos({{QStringLiteral("antes"), TipoCampo::Texto, 0, 0}});
    const QByteArray vazio = conjunto.xml();
    if (!conjunto.carregaXml(pacote)) {
        if (conjunto.xml() != vazio || conjunto.ativo())
            std::abort();
        return 0;
    }
    for (conjunto.primeiro(); !conjunto.fim(); conjunto.proximo()) {
        for (const Campo &campo : conjunto.campos()) {
            conjunto.texto(campo.nome);
            conjunto.blob(campo.nome);
        }
    }
    conjunto.binario();

    const QByteArray escrito = conjunto.xml();
    ConjuntoDados relido;
    if (!relido.carregaXml(escrito) || relido.campos() != conjunto.campos()
        || relido.quantidadeLinhas() != conjunto.quantidadeLinhas())
        std::abort();
    // Decimal values are rounded to their scale on the first write; from then on it is stable.
    const QByteArray reescrito = relido.xml();
    ConjuntoDados terceiro;
    if (!terceiro.carregaXml(reescrito) || terceiro.xml() != reescrito)
        std::abort();
    return 0;
}
