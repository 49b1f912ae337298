// Net pay in the formats of single companies, chosen by company code.

#include "Geradores.h"

namespace {

// The closing's paid marker condition of the date requests.
QString CondicaoPago(const Geracao &g)
{
    // With Pago false P gives 'F' and the middle test repeats the first; with Pago true, purchases
    // marked 'T' are also taken.
    return QStringLiteral("((pago='F') or (pago=") + g.P() + QStringLiteral(") or (t_pagamento='D'))");
}

// The first purchase of the closing ("Q1"): column DATA.
QString PrimeiraVenda(const Geracao &g)
{
    return QStringLiteral("SELECT FIRST(1) DATA FROM VENDA WHERE N_FECHAMENTO=") + Aspas(g.C()) + QStringLiteral(" and   ")
           + CondicaoPago(g) + QStringLiteral("  ORDER BY DATA");
}

// "SELECT cast(SUM(LIQUIDO) as numeric(9,2)) AS VALOR," + columns + "FROM P_FIRMA_FUNCI(" F "," C "," P ")" + where.
QString SomaLiquido(const Geracao &g, const QString &colunas, const QString &condicao)
{
    // colunas is joined straight to FROM and must end with a space; VALOR is column 1, so
    // condicao's GROUP BY numbers start at 2 with the first listed column.
    return QStringLiteral("SELECT cast(SUM(LIQUIDO) as numeric(9,2)) AS VALOR,") + colunas + QStringLiteral("FROM P_FIRMA_FUNCI(")
           + g.F() + u',' + g.C() + u',' + g.P() + u')' + condicao;
}

// Groups by columns 2 and 3, NOME and MATRICULA in both callers, keeping only total rows with
// positive net pay.
const QString kTotalPorNome = QStringLiteral("WHERE RAMO='T' and liquido>0 GROUP BY 2,3 ");

} // namespace

QString PrimeiraVendaEFechamento(const Geracao &g)
{
    return QStringLiteral("SELECT FIRST(1) DATA,D_FECHAMENTO FROM VENDA WHERE   ") + CondicaoPago(g)
           + QStringLiteral(" AND  N_FECHAMENTO=") + Aspas(g.C()) + QStringLiteral(" ORDER BY DATA");
}

QString Rodape(int detalhes, qint64 centavos)
{
    // The line count adds the header and the trailer: 3 details write 3 and then 5.
    return R(6, u'0', QString::number(detalhes)) + RValor(24, u'0', QString::number(centavos))
           + R(6, u'0', QString::number(detalhes + 2)) + u'2';
}

void FarmaciaEMercado(Geracao &g)
{
    // Left without its closing parenthesis: the second half of the union closes it with the alias
    // P2.
    const QString firmaFunci = QStringLiteral(" FROM P_FIRMA_FUNCI (") + g.F() + u',' + g.C() + u',' + g.P();
    ConjuntoDados &dados = g.consulta(QStringLiteral("SELECT CAST(LIQUIDO as numeric(9,2)) AS VALOR,  MATRICULA,RAMO,C_FUNCIONARIO ")
                                          + FirmaFunci(g) + QStringLiteral(" WHERE RAMO='T'    and liquido>0  ")
                                          + QStringLiteral(" UNION")
                                          + QStringLiteral(" SELECT cast(LIQUIDO AS Numeric(9,2)),MATRICULA,RAMO,C_FUNCIONARIO ")
                                          + firmaFunci + QStringLiteral(") P2 ")
                                          + QStringLiteral(" WHERE RAMO='F' and liquido>0 order by 4,3 "),
                                      g.nova);
    g.exigeLinhas(dados, u"MATRICULA");
    // An employee's pharmacy row ("F") right before the total row ("T").
    dados.ordenaPor({QStringLiteral("C_FUNCIONARIO"), QStringLiteral("RAMO")});

    ArquivoTexto farmacia(g.caminho(QStringLiteral("FARMACIA.TXT")));
    ArquivoTexto mercado(g.caminho(QStringLiteral("MERCADO.TXT")));
    const Registro r(dados);
    const auto linha = [&r](double valor) { return R(6, u'0', r[u"MATRICULA"]) + RValor(12, u' ', CD(G(valor))); };
    g.escrevendo(dados, [&] {
        // Each employee's optional 'F' row comes right before the 'T' row; F 30.00 then T 100.00
        // writes 30.00 to FARMACIA.TXT and 70.00 to MERCADO.TXT, while an employee with only a T
        // row writes the whole total to MERCADO.TXT.
        for (dados.primeiro(); !dados.fim(); dados.proximo()) {
            double valor = r.numero(u"VALOR");
            if (r[u"RAMO"] == u"F") {
                farmacia.escreve(linha(valor));
                // The next row (the employee's total) keeps what was not bought at pharmacies.
                const double emFarmacia = valor;
                // Steps onto the employee's total row; the loop's own proximo then moves past it.
                dados.proximo();
                valor = r.numero(u"VALOR") - emFarmacia;
            }
            // Compared in cents, so that a float remainder of a whole-pharmacy total writes nothing.
            if (Arredonda(valor) > 0)
                mercado.escreve(linha(valor));
        }
    });
    farmacia.fecha();
    mercado.fecha();
}

void PastasFarmaciaSupermercado(Geracao &g)
{
    const QString parametros = u'(' + g.F() + u',' + g.C() + u',' + g.P() + u')';
    // Supermarket ('S' and 'G') and pharmacy ('F') sums per name and registration, ordered by the
    // RAMOS column so every 'F' row comes before the 'S' rows.
    ConjuntoDados &dados = g.consulta(
        SomaLiquido(g, QStringLiteral("NOME,'S' AS RAMOS,MATRICULA "), QStringLiteral("WHERE RAMO='S' OR RAMO='G' GROUP BY 2,4 "))
            + QStringLiteral("UNION ") + QStringLiteral("SELECT cast(SUM(LIQUIDO) as numeric(9,2)) AS VALOR,NOME,'F' ")
            + QStringLiteral("AS RAMOS,MATRICULA FROM P_FIRMA_FUNCI") + parametros
            + QStringLiteral("WHERE RAMO='F'  GROUP BY 2,4 ORDER BY 3"),
        g.T.ConsultaA);
    g.exigeLinhas(dados, u"NOME");

    const Registro r(dados);
    // The rows of one branch, from the current row on, into the folder's FPARQ07.TXT.
    const auto escrevePasta = [&](const QString &pasta, const QString &codigo, bool farmacia) {
        CriaPasta(g.caminho(pasta));
        ArquivoTexto arquivo(g.caminho(pasta + QStringLiteral("\\FPARQ07.TXT")));
        // Stops at the first row of the other branch and leaves the dataset there for the next
        // call.
        for (; !dados.fim() && (r[u"RAMOS"] == u"F") == farmacia; dados.proximo())
            arquivo.escreve(R(5, u'0', r[u"MATRICULA"]) + codigo + RValor(14, u'0', CN(r[u"VALOR"])));
        arquivo.fecha();
    };
    g.escrevendo(dados, [&] {
        // When supermarket rows follow, the pharmacy run ends on the first of them, so the second
        // test, read afterwards, picks the Supermercado folder; with no pharmacy rows only the
        // second runs.
        if (r[u"RAMOS"] == u"F")
            escrevePasta(QStringLiteral("Farmacia"), QStringLiteral("0213"), true);
        if (r[u"RAMOS"] != u"F")
            escrevePasta(QStringLiteral("Supermercado"), QStringLiteral("0218"), false);
    });
}

void CabecalhoDetalheRodape(Geracao &g)
{
    // Employee rows go to ConsultaB and the date request to ConsultaA, since consulta closes its
    // destination and would otherwise drop these rows.
    ConjuntoDados &dados = g.consulta(SomaLiquido(g, QStringLiteral("NOME,MATRICULA "), kTotalPorNome), g.T.ConsultaB);
    g.exigeLinhas(dados, u"NOME");
    const QDate primeiraVenda = DataDe(g.consulta(PrimeiraVenda(g), g.T.ConsultaA).valor(u"DATA"));

    // Filled by the line callback and read by the trailer, which escreveArquivo calls only after
    // every row.
    int detalhes = 0;
    double total = 0;
    g.escreveArquivo(
        QStringLiteral("Convenio.txt"), dados,
        [&](const Registro &r) {
            ++detalhes;
            total += r.numero(u"VALOR");
            return R(11, u'0', r[u"MATRICULA"]) + QStringLiteral("651000000000") + RValor(13, u'0', CN(r[u"VALOR"])) + u'1';
        },
        [&](const Registro &) {
            QString ano = QString::number(primeiraVenda.year());
            // A two-character year is widened with "20"; the header is the month in two places,
            // the year and 31 zeros.
            if (ano.size() == 2)
                ano.prepend(QStringLiteral("20"));
            return R(2, u'0', QString::number(primeiraVenda.month())) + ano + QString(31, u'0');
        },
        [&] { return Rodape(detalhes, CN(G(total)).toLongLong()); });
}

void MatriculaEValor(Geracao &g)
{
    // One line per registration with a positive total: the registration in 6 places and its summed
    // amount, with "." passed to D, in 10, into Convenio.txt.
    g.gera({.pedido = SomaLiquido(g, QStringLiteral("MATRICULA "), QStringLiteral("WHERE RAMO='T' and liquido>0 GROUP BY 2 ")),
            .destino = &g.T.ConsultaB,
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.txt"),
            .linha = [](const Registro &r) { return R(6, u'0', r[u"MATRICULA"]) + RValor(10, u'0', D(u".", r[u"VALOR"])); }});
}

void RegistrosDatados(Geracao &g)
{
    ConjuntoDados &dados = g.consulta(SomaLiquido(g, QStringLiteral("NOME,MATRICULA "), kTotalPorNome), g.T.ConsultaB);
    g.exigeLinhas(dados, u"NOME");
    // The date row is read once, before the lines are written: mm is the closing's month and fim,
    // shared by every line, is the first purchase date's digits, the closing date's digits and
    // "SNSN".
    const Registro datas(g.consulta(PrimeiraVendaEFechamento(g), g.T.ConsultaA));
    const QDate fechamento = datas.data(u"D_FECHAMENTO");
    const QString mm = R(2, u'0', QString::number(fechamento.month()));
    const QString fim = DigitosData(datas.data(u"DATA")) + DigitosData(fechamento) + QStringLiteral("SNSN");
    g.escreveArquivo(QStringLiteral("Convenio.txt"), dados, [&](const Registro &r) {
        return mm + QStringLiteral("5153") + R(9, u'0', r[u"MATRICULA"]) + QStringLiteral("00000001") + RValor(11, u'0', CN(r[u"VALOR"]))
               + u'1' + fim;
    });
}
