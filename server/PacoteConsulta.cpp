/*
 * Builds a dataset packet from an executed query. It maps each column's database type to a field
 * type, then fetches rows one at a time. Each row is appended to the packet writer, and the row
 * count and packet size are checked as it goes. On a limit or a failed fetch it closes the cursor
 * and gives nullopt with the reason; otherwise it returns the writer holding every row.
 */
#include "PacoteConsulta.h"

namespace {

using TipoColuna = Firebird::Coluna::Tipo;

constexpr int kBytesPorCaractere = 4; // connections use UTF8
constexpr int kLarguraDecimal = 18;

Campo CampoDaColuna(const Firebird::Coluna &coluna)
{
    // Fields default to text; only the text cases need a width.
    Campo campo{coluna.nome, TipoCampo::Texto};
    switch (coluna.tipo) {
    case TipoColuna::Inteiro: campo.tipo = TipoCampo::Inteiro; break;
    case TipoColuna::Decimal:
        campo.tipo = TipoCampo::Decimal;
        campo.largura = kLarguraDecimal;
        campo.decimais = coluna.decimais;
        break;
    case TipoColuna::Real: campo.tipo = TipoCampo::Real; break;
    case TipoColuna::Logico: campo.tipo = TipoCampo::Logico; break;
    case TipoColuna::Data: campo.tipo = TipoCampo::Data; break;
    case TipoColuna::Hora: campo.tipo = TipoCampo::Hora; break;
    case TipoColuna::DataHora: campo.tipo = TipoCampo::DataHora; break;
    case TipoColuna::Memo: campo.tipo = TipoCampo::Memo; break;
    case TipoColuna::Blob: campo.tipo = TipoCampo::Blob; break;
    case TipoColuna::Texto:
    case TipoColuna::TextoFixo:
    // Width in characters from the byte length; example: 40 bytes give width 10. `qMax` keeps it
    // at least 1.
    case TipoColuna::Outro: campo.largura = qMax(1, coluna.bytes / kBytesPorCaractere); break;
    }
    return campo;
}

// CHAR comes padded with spaces to its length: the value is the text without them.
QVariant SemEnchimento(QVariant valor)
{
    QString texto = valor.toString();
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1] == u' ')
        --fim;
    texto.truncate(fim);
    return texto;
}

} // namespace

std::optional<EscritorPacoteXml> PacoteDaConsulta(Firebird::Instrucao &consulta, LimitesConsulta limites,
                                                  FalhaConsulta *falha, Firebird::Status *status)
{
    QList<Campo> campos;
    for (int i = 0; i < consulta.colunas(); ++i)
        campos << CampoDaColuna(consulta.coluna(i));

    EscritorPacoteXml pacote(campos);
    int linhas = 0;
    // One row buffer is reused for every fetched row.
    QVariantList linha(campos.size());
    *falha = FalhaConsulta::Nenhuma;
    const auto falhou = [&](FalhaConsulta motivo) {
        consulta.fechaCursor();
        *falha = motivo;
        return std::nullopt;
    };
    while (consulta.proxima(status)) {
        // Example: with a limit of 2, rows one and two pass and fetching a third fails; a limit of
        // 0 fails on the first row.
        if (linhas++ == limites.linhas)
            return falhou(FalhaConsulta::Linhas);
        for (int i = 0; i < campos.size(); ++i) {
            linha[i] = consulta.valor(i, status);
            if (status->falhou())
                return falhou(FalhaConsulta::Erro);
            // Null CHAR values are left as read, not turned into text.
            if (consulta.coluna(i).tipo == TipoColuna::TextoFixo && !consulta.nulo(i))
                linha[i] = SemEnchimento(std::move(linha[i]));
        }
        pacote.acrescentaLinha(linha);
        // Checked after appending, so the packet may pass the limit by one row before this fails.
        if (pacote.tamanhoLinhas() > limites.bytes)
            return falhou(FalhaConsulta::Bytes);
    }
    // `proxima` returns false both at the end of the rows and on an error; the status tells which.
    if (status->falhou())
        return falhou(FalhaConsulta::Erro);
    return pacote;
}
