/*
 * Answers per-column questions about a Tabela's rows: which field has a name (ignoring case), how
 * wide a Texto column's longest value is, and whether any integer in a column falls outside 32
 * bits.
 */
#include "Tabela.h"

#include <algorithm>
#include <limits>

int Tabela::indiceCampo(QStringView nome) const
{
    for (int i = 0; i < campos.size(); ++i) {
        if (QStringView(campos[i].nome).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Tabela::larguraNecessaria(int coluna) const
{
    qsizetype largura = campos[coluna].largura;
    for (const QVariantList &linha : linhas) {
        // NULL values are skipped, so a column that is all NULL keeps its declared width.
        if (linha[coluna].isValid())
            largura = std::max(largura, linha[coluna].toString().size());
    }
    return int(largura);
}

bool Tabela::inteiroLargo(int coluna) const
{
    return std::any_of(linhas.begin(), linhas.end(), [coluna](const QVariantList &linha) { return inteiroLargo(linha[coluna]); });
}

bool Tabela::inteiroLargo(const QVariant &valor)
{
    if (!valor.isValid())
        return false;
    const qint64 numero = valor.toLongLong();
    return numero < std::numeric_limits<qint32>::min() || numero > std::numeric_limits<qint32>::max();
}
