#pragma once
// Writes a table as an XML data packet in the native writer's shape: the prolog, two spaces,
// then the whole packet on one line. The result is 8-bit text: ASCII and characters
// 0xA0-0xFF as single bytes, every other character as a decimal reference, so that it passes
// the link's cipher unchanged and reads back as the same text.

#include "Tabela.h"

#include <QByteArray>

QByteArray EscrevePacoteXml(const Tabela &tabela);

// The same packet written row by row, for rows that are not kept (a query's rows as they are
// fetched): each row is written as it comes, so its values are held only as the packet's own
// 8-bit text. Gives the bytes EscrevePacoteXml gives for a dataset of these fields and rows.
class EscritorPacoteXml
{
public:
    explicit EscritorPacoteXml(QList<Campo> campos);

    // Values in field order, as ConjuntoDados::acrescentaLinha takes them.
    void acrescentaLinha(const QVariantList &valores);
    int quantidadeLinhas() const { return m_quantidadeLinhas; }
    // Bytes of the rows written so far.
    qsizetype tamanhoLinhas() const { return m_linhas.size(); }
    // The whole packet; the rows written are dropped.
    QByteArray conclui();

private:
    QList<Campo> m_campos;
    QList<bool> m_largos; // Inteiro fields with a value beyond 32 bits so far
    QList<QByteArray> m_iniciosAtributo;
    QVariantList m_linha;
    QByteArray m_linhas;
    int m_quantidadeLinhas = 0;
};
