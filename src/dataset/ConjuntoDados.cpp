/*
 * Keeps a Tabela of fields and rows, a cursor made of a row index and an end flag, and an open
 * flag. Loading and writing are passed to the XML reader, the XML writer and the binary writer.
 * Each operation that replaces, clears or reorders the rows ends in primeiro(), which puts the
 * cursor back on row 0. Reads go through valorAtual, which settles the field lookup, the current
 * row and NULL in one place. Appending converts each value to its field's type before storing it.
 */
#include "ConjuntoDados.h"

#include "EscritorPacoteXml.h"
#include "LeitorPacoteXml.h"
#include "PacoteBinario.h"
#include "Textos.h"
#include "ValoresPacote.h"

#include <QDateTime>

#include <algorithm>

namespace {

// -1, 0 or 1 as `a` sorts before, with or after `b` in an index on a field of type `tipo`.
int comparaValores(TipoCampo tipo, const QVariant &a, const QVariant &b)
{
    // An invalid QVariant is NULL and sorts first: NULL against a value gives 0 - 1 = -1, and two
    // NULLs give 0.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    // sinal needs only operator<, so it serves integers, doubles, booleans, dates, times and byte
    // arrays alike.
    const auto sinal = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (tipo) {
    case TipoCampo::Inteiro: return sinal(a.toLongLong(), b.toLongLong());
    case TipoCampo::Decimal:
    case TipoCampo::Real: return sinal(a.toDouble(), b.toDouble());
    case TipoCampo::Logico: return sinal(a.toBool(), b.toBool());
    case TipoCampo::Data: return sinal(a.toDate(), b.toDate());
    case TipoCampo::Hora: return sinal(a.toTime(), b.toTime());
    case TipoCampo::DataHora: return sinal(a.toDateTime(), b.toDateTime());
    case TipoCampo::Blob: return sinal(a.toByteArray(), b.toByteArray());
    case TipoCampo::Texto:
    case TipoCampo::Memo: break;
    }
    // Texts compare case-sensitively, and QString::compare's result is reduced to -1, 0 or 1 by
    // comparing it with 0.
    return sinal(QString::compare(a.toString(), b.toString(), Qt::CaseSensitive), 0);
}

} // namespace

void ConjuntoDados::defineCampos(QList<Campo> campos)
{
    // Old rows are dropped together with the old fields, whose columns they were laid out for.
    m_tabela = Tabela{std::move(campos), {}};
    m_ativo = false;
    primeiro();
}

const QList<Campo> &ConjuntoDados::campos() const
{
    return m_tabela.campos;
}

int ConjuntoDados::indiceCampo(QStringView nome) const
{
    return m_tabela.indiceCampo(nome);
}

bool ConjuntoDados::ativo() const
{
    return m_ativo;
}

void ConjuntoDados::abre()
{
    if (m_ativo)
        return;
    m_ativo = true;
    primeiro();
}

void ConjuntoDados::fecha()
{
    m_tabela.linhas.clear();
    m_ativo = false;
    primeiro();
}

bool ConjuntoDados::vazio() const
{
    return m_tabela.linhas.isEmpty();
}

int ConjuntoDados::quantidadeLinhas() const
{
    return int(m_tabela.linhas.size());
}

void ConjuntoDados::primeiro()
{
    m_linha = 0;
    // With rows, fim is cleared; with none, the cursor is at the end at once.
    m_fim = vazio();
}

void ConjuntoDados::proximo()
{
    // From the last row the index stays put and only fim is set, so linha() still names that row.
    if (m_linha + 1 < quantidadeLinhas()) {
        ++m_linha;
        m_fim = false;
    } else {
        m_fim = true;
    }
}

void ConjuntoDados::anterior()
{
    if (m_linha > 0)
        --m_linha;
    m_fim = vazio();
}

bool ConjuntoDados::fim() const
{
    return m_fim;
}

int ConjuntoDados::linha() const
{
    return vazio() ? -1 : m_linha;
}

const QVariant *ConjuntoDados::valorAtual(QStringView campo, TipoCampo *tipo) const
{
    const int coluna = indiceCampo(campo);
    // Checked before indexing, because m_linha is 0 on an empty table, which has no row 0.
    if (coluna < 0 || vazio())
        return nullptr;
    const QVariant &valor = m_tabela.linhas[m_linha][coluna];
    if (tipo)
        *tipo = m_tabela.campos[coluna].tipo;
    // A stored invalid QVariant is NULL and reads as nullptr, the same as a missing field.
    return valor.isValid() ? &valor : nullptr;
}

bool ConjuntoDados::nulo(QStringView campo) const
{
    return valorAtual(campo) == nullptr;
}

QVariant ConjuntoDados::valor(QStringView campo) const
{
    const QVariant *valor = valorAtual(campo);
    return valor ? *valor : QVariant();
}

QString ConjuntoDados::texto(QStringView campo) const
{
    // tipo is filled only when valorAtual finds a value, and it is read only after that check.
    TipoCampo tipo;
    const QVariant *valor = valorAtual(campo, &tipo);
    if (!valor)
        return {};
    switch (tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo: return valor->toString();
    case TipoCampo::Inteiro: return QString::number(valor->toLongLong());
    case TipoCampo::Decimal:
    case TipoCampo::Real: return FormatoGeral(valor->toDouble());
    case TipoCampo::Logico: return valor->toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TipoCampo::Data: return valor->toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TipoCampo::Hora: return valor->toTime().toString(QStringLiteral("HH:mm:ss"));
    case TipoCampo::DataHora: return DataHoraTexto(valor->toDateTime());
    // Each byte becomes the character with the same code, so toLatin1 turns it back unchanged.
    case TipoCampo::Blob: return QString::fromLatin1(valor->toByteArray());
    }
    return {};
}

QByteArray ConjuntoDados::blob(QStringView campo) const
{
    TipoCampo tipo;
    const QVariant *valor = valorAtual(campo, &tipo);
    // A non-Blob field falls back to its text as Latin-1 bytes; a missing field or NULL gives
    // empty bytes.
    if (valor && tipo == TipoCampo::Blob)
        return valor->toByteArray();
    return texto(campo).toLatin1();
}

void ConjuntoDados::acrescentaLinha(const QVariantList &valores)
{
    // The row gets one slot per field: extra values are ignored and missing ones stay invalid,
    // i.e. NULL. With three fields and values {a}, the row is {a, NULL, NULL}.
    QVariantList linha(m_tabela.campos.size());
    for (int i = 0; i < linha.size() && i < valores.size(); ++i)
        linha[i] = ValorDoTipo(m_tabela.campos[i].tipo, valores[i]);
    m_tabela.linhas.append(std::move(linha));
    m_ativo = true;
    m_linha = quantidadeLinhas() - 1;
    m_fim = false;
}

bool ConjuntoDados::carregaXml(QByteArrayView pacote, QString *erro, QList<TrechoBase64> trechos)
{
    Tabela tabela;
    QString motivo;
    // Parsing goes into a local table, so a failed load leaves m_tabela and the cursor untouched.
    if (!LePacoteXml(pacote, &tabela, &motivo, std::move(trechos))) {
        if (erro)
            *erro = motivo;
        return false;
    }
    m_tabela = std::move(tabela);
    m_ativo = true;
    primeiro();
    return true;
}

QByteArray ConjuntoDados::xml() const
{
    return EscrevePacoteXml(m_tabela);
}

QByteArray ConjuntoDados::binario() const
{
    return EscrevePacoteBinario(m_tabela);
}

void ConjuntoDados::copiaDe(const ConjuntoDados &outro)
{
    m_tabela = outro.m_tabela;
    m_ativo = outro.m_ativo;
    primeiro();
}

void ConjuntoDados::ordenaPor(const QStringList &campos)
{
    QList<int> colunas;
    for (const QString &campo : campos) {
        // Unknown names are dropped. If none remain, the comparator returns false for every pair
        // and the order is unchanged.
        if (const int coluna = indiceCampo(campo); coluna >= 0)
            colunas << coluna;
    }
    std::stable_sort(m_tabela.linhas.begin(), m_tabela.linhas.end(),
                     [&](const QVariantList &a, const QVariantList &b) {
                         for (const int coluna : std::as_const(colunas)) {
                             // The first listed column that differs decides. Rows equal on every
                             // listed column compare as not less, and stable_sort keeps them in
                             // their previous order.
                             if (const int c = comparaValores(m_tabela.campos[coluna].tipo, a[coluna], b[coluna]))
                                 return c < 0;
                         }
                         return false;
                     });
    primeiro();
}
