/*
 * Looks codes up by direct index into the generated table.
 */
#include "Mensagens.h"

const TMensagemErro &MensagemDoCodigo(qint64 codigo)
{
    static constexpr TMensagemErro vazia;
    // Out-of-range codes get the static empty entry, never an index outside the array.
    if (codigo < CodigoMinimo || codigo > CodigoMaximo)
        return vazia;
    return MensagensErro[std::size_t(codigo - CodigoMinimo)];
}

bool TemMensagem(qint64 codigo)
{
    return MensagemDoCodigo(codigo).Codigo == codigo;
}
