// Layouts built from the sales of the closing: each purchase discounted by its DESCONTO
// percentage and added up per employee here, not by the server's net-pay procedure.

#include "Geradores.h"

#include "Planilha.h"

namespace {

// Unpaid purchases, paid ones when the paid marker is 'T', and those of payment type "D".
QString PagoOuDebito(const Geracao &g)
{
    // The three alternatives are parenthesised so their ORs stay inside the caller's chain of
    // ANDs. The text ends in " AND ", so a caller must always append another condition after it.
    return QStringLiteral("((V.pago='F') or (v.pago=") + g.P() + QStringLiteral(") or (v.t_pagamento='D')) AND ");
}

// The purchases per merchant of layout 6, after the select list.
QString VendasPorComercio(const Geracao &g)
{
    // Ends with "V.cancelado='F' AND ", so Layout6 must append its firm and closing (and merchant
    // name) conditions before the GROUP BY.
    return QStringLiteral(" FROM venda v ,trabalho t ,comercio c where v.c_funcionario=t.c_funcionario and v.c_firma=t.c_firma"
                          "             and v.c_comercio=c.controle and v.enviar_folha='T' AND v.excluido='F' AND  ")
           + PagoOuDebito(g) + QStringLiteral("V.cancelado='F' AND ");
}

// The purchases per registration of layout 7 (and 9), pharmacy or not, by `ramo`.
QString VendasPorRamo(const Geracao &g, const QString &ramo)
{
    // `ramo` is spliced between the join condition and the sent-to-payroll test, so it must begin
    // and end with "and", as both constants below do. The amount is the value less DESCONTO
    // percent, summed per registration: 200 at 10 gives 200-200*10/100 = 180.
    return QStringLiteral("SELECT matricula,sum(valor-valor*v.desconto/100)as valor FROM venda v ,trabalho t where "
                          "v.c_funcionario=t.c_funcionario and v.c_firma=t.c_firma")
           + ramo + QStringLiteral("v.enviar_folha='T' AND v.excluido='F' AND  ") + PagoOuDebito(g)
           + QStringLiteral("V.cancelado='F' AND ") + QStringLiteral("v.c_firma=") + Aspas(g.F()) + QStringLiteral(" and ")
           + QStringLiteral("v.n_fechamento=") + Aspas(g.C()) + QStringLiteral(" ") + QStringLiteral("group by 1 ");
}

// The surrounding spaces and the "and" on each side let the text sit between two conditions of
// `VendasPorRamo`.
const QString kRamoFarmacia = QStringLiteral("  and v.ramo='F'  and ");
const QString kOutrosRamos = QStringLiteral("    and v.ramo<>'F'         and ");

// The purchases per employee of the companies 1131 and 1963, after the select list; `filtro`
// comes before the cancelled-purchase test.
QString VendasPorFuncionario(const Geracao &g, const QString &filtro)
{
    // Grouped by the first two columns, so each caller's select list must put two plain columns
    // before the sum. `filtro` must end in AND or be blank, as `ValoresSeparadosPorVirgula`
    // passes. Firm and closing are inserted without `Aspas`.
    return QStringLiteral(" FROM venda v ,trabalho t, funcionario f where v.c_funcionario=t.c_funcionario and "
                          "v.c_firma=t.c_firma             and v.c_funcionario=f.controle         and v.excluido='F' AND ")
           + filtro + QStringLiteral("V.cancelado='F' AND ") + PagoOuDebito(g) + QStringLiteral("v.enviar_folha='T' AND ")
           + QStringLiteral("v.c_firma=") + g.F() + QStringLiteral(" and ") + QStringLiteral("v.n_fechamento=") + g.C()
           + QStringLiteral(" ") + QStringLiteral(" group by 1,2 ");
}

// One part of the remittance union: its agreement-code column and its merchant filter.
QString ParteRemessa(const Geracao &g, const QString &convenio, const QString &filtro)
{
    // The four grouped columns include the literal agreement code, so each union part yields one
    // row per code, registration, closing and date. `filtro` must end in AND since `PagoOuDebito`
    // follows it.
    return QStringLiteral("SELECT ") + convenio
           + QStringLiteral(",matricula,N_FECHAMENTO,D_FECHAMENTO AS data,sum(valor-valor*(V.DESCONTO)/100)as valor "
                            "FROM venda v ,trabalho t, COMERCIO C where v.c_funcionario=t.c_funcionario and "
                            "v.c_firma=t.c_firma             and v.c_comercio=c.controle         and v.excluido='F' AND "
                            "t.bloqueado='F' AND T.EXCLUIDO='F' AND  ")
           + filtro + PagoOuDebito(g) + QStringLiteral("v.c_firma=") + g.F() + QStringLiteral(" and ")
           + QStringLiteral("v.n_fechamento=") + g.C() + QStringLiteral(" ") + QStringLiteral(" group by 1,2,3,4 ");
}

// One pass of layout 7 into its file: per row the registration, then the amount with a decimal
// comma, each on a line of its own.
void DuasLinhasPorMatricula(Geracao &g, const QString &ramo, const QString &arquivo)
{
    // `ConsultaB` is reused, so each pass replaces the rows of the previous one.
    ConjuntoDados &dados = g.consulta(VendasPorRamo(g, ramo), g.T.ConsultaB);
    ArquivoTexto saida(g.caminho(arquivo));
    const Registro r(dados);
    for (dados.primeiro(); !dados.fim(); dados.proximo()) {
        saida.escreve(r[u"MATRICULA"]);
        // A summed amount of 180,5 is written as "180,50".
        saida.escreve(D(u",", r[u"VALOR"]));
    }
    saida.fecha();
}

// Used by Layout8 before the folder is created, so a closing without rows stops the export with an
// informational notice and writes nothing.
void SemLinhasFechamentoNaoEncontrado(const ConjuntoDados &dados)
{
    if (!dados.ativo() || dados.vazio())
        throw Parada{Aviso{QStringLiteral("Fechamento não encontrado"), kTituloFolha, IconeAviso::Informacao}};
}

} // namespace

// One line per registration and event, with a header and a footer built from what the line lambda
// counted. `detalhes` and `centavos` are captured by reference, so the footer sees the totals only
// if `gera` calls it after every line.
void Layout4(Geracao &g)
{
    // Both the SQL's EVENTO column and the 9-character field come from this one setting. `R` keeps
    // the first 3 characters for one field and pads the setting to 9 for the other.
    const QString evento = g.configuracao(4, QStringLiteral("SELECT ESPECIFICACAO "), u"ESPECIFICACAO");
    int detalhes = 0;
    qint64 centavos = 0;
    g.gera({.pedido = QStringLiteral("SELECT extract(month from v.d_fechamento) as mes,extract(year from v.d_fechamento) as ano, cast(")
                      + Aspas(evento)
                      + QStringLiteral(" as varchar(500)) AS EVENTO,matricula,sum(valor-(valor * desconto * 0.01))as valor from venda v ")
                      + QStringLiteral(" inner join trabalho t on t.c_firma=v.c_firma and t.c_funcionario=v.c_funcionario ")
                      + QStringLiteral(" where v.c_firma=") + g.F() + QStringLiteral(" AND V.N_FECHAMENTO =") + Aspas(g.C())
                      + QStringLiteral(" group by 1,2,3,4 ORDER BY MATRICULA"),
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.TXT"),
            .linha = [&](const Registro &r) {
                // CN turns 180,5 into "18050", so `centavos` grows by 18050. `RValor` below throws
                // ValorNaoCabe if the cents need more than 13 digits.
                const QString valor = CN(r[u"VALOR"]);
                ++detalhes;
                centavos += valor.toLongLong();
                return R(11, u'0', r[u"matricula"]) + R(3, u'0', r[u"evento"]) + R(9, u'0', evento) + RValor(13, u'0', valor) + u'1';
            },
            .cabecalho = [](const Registro &r) { return R(2, u'0', r[u"MES"]) + R(4, u'0', r[u"ANO"]) + QString(31, u'0'); },
            .rodape = [&] { return Rodape(detalhes, centavos); }});
}

// Purchases are written one row each, not summed. There is no debit-type or sent-to-payroll test,
// and rows are ordered by CPF then purchase date.
void Layout5(Geracao &g)
{
    ConjuntoDados &dados = g.consulta(
        QStringLiteral("SELECT FI.cnpj AS CNPJ_SIND,C.CNPJ, CPF,PARCELA,DATA, (VALOR - (VALOR* V.DESCONTO * 0.01)) AS VALOR,"
                       "V.D_FECHAMENTO FROM VENDA V,FUNCIONARIO F,COMERCIO C,FIRMA FI WHERE C.controle=V.c_comercio AND "
                       "V.c_funcionario=F.controle AND FI.CONTROLE=V.C_FIRMA AND (V.pago='F' or v.pago=")
            + g.P() + QStringLiteral(") AND V.excluido='F' AND V.cancelado='F' AND V.C_FIRMA=") + g.F()
            + QStringLiteral(" AND V.N_FECHAMENTO =") + Aspas(g.C()) + QStringLiteral(" ORDER BY 3,5"),
        g.nova);
    // Checked first, because the file name below is built from the first row.
    g.exigeLinhas(dados, u"CPF");
    const Registro primeira(dados);
    const QDate fechamento = primeira.data(u"D_FECHAMENTO");
    // With the union's CNPJ in CNPJ_SIND and a closing in month 7, the name is that CNPJ, "_07",
    // the four-digit year and ".TXT".
    const QString arquivo = primeira[u"CNPJ_SIND"] + u'_' + R(2, u'0', QString::number(fechamento.month()))
                            + QString::number(fechamento.year()) + QStringLiteral(".TXT");
    g.escreveArquivo(arquivo, dados, [](const Registro &r) {
        // CD gives every digit of the two-decimal amount: 12,5 becomes "12.50" then "1250",
        // right-aligned in 10 blanks. DigitosData gives the purchase date as ddMMyyyy.
        return R(9, u' ', r[u"CPF"]) + R(14, u' ', r[u"CNPJ"]) + DigitosData(r.data(u"DATA")) + R(5, u' ', r[u"PARCELA"])
               + RValor(10, u' ', CD(r[u"VALOR"]));
    });
}

void Layout6(Geracao &g)
{
    // Company 726 takes the amount with a decimal comma, every other company in cents.
    const bool comVirgula = NumeroFirma(g.F()) == 726;
    // The merchant names go to `ConsultaA` because the loop below re-queries `ConsultaB` once per
    // name. Querying into the same dataset would replace the rows being iterated.
    ConjuntoDados &comercios = g.consulta(QStringLiteral("SELECT DISTINCT(razao)as razao") + VendasPorComercio(g)
                                              + QStringLiteral("v.c_firma=") + g.F() + QStringLiteral(" and ")
                                              + QStringLiteral("v.n_fechamento=") + g.C() + QStringLiteral(" ")
                                              + QStringLiteral("group by 1 "),
                                          g.T.ConsultaA);
    g.exigeLinhas(comercios, u"RAZAO");
    for (comercios.primeiro(); !comercios.fim(); comercios.proximo()) {
        const QString razao = comercios.texto(u"RAZAO");
        // The name passes through `Aspas`, so a merchant name containing a quote gets it doubled
        // instead of ending the SQL string.
        ConjuntoDados &vendas = g.consulta(QStringLiteral("SELECT matricula,razao,sum(valor-valor*v.desconto/100)as valor")
                                               + VendasPorComercio(g) + QStringLiteral("c.razao=") + Aspas(razao)
                                               + QStringLiteral(" and ") + QStringLiteral("v.c_firma=") + Aspas(g.F())
                                               + QStringLiteral(" and ") + QStringLiteral("v.n_fechamento=") + Aspas(g.C())
                                               + QStringLiteral(" ") + QStringLiteral("group by 1,2 "),
                                           g.T.ConsultaB);
        // One folder per merchant name under the output path, each with its own Convenio.TXT.
        const QString pasta = NomeDePasta(razao);
        CriaPasta(g.caminho(pasta));
        ArquivoTexto arquivo(g.caminho(pasta + QStringLiteral("\\Convenio.TXT")));
        const Registro r(vendas);
        for (vendas.primeiro(); !vendas.fim(); vendas.proximo()) {
            arquivo.escreve(r[u"MATRICULA"]);
            // The summed amount 180,5 is "180,50" for company 726 and "18050" for the others.
            arquivo.escreve(comVirgula ? D(u",", r[u"VALOR"]) : CN(r[u"VALOR"]));
        }
        arquivo.fecha();
    }
}

void Layout7(Geracao &g)
{
    // No empty check: a pass without rows writes an empty file.
    DuasLinhasPorMatricula(g, kRamoFarmacia, QStringLiteral("\\Farmacia.TXT"));
    // The second pass also uses `ConsultaB`, so after this call it holds the non-pharmacy rows.
    DuasLinhasPorMatricula(g, kOutrosRamos, QStringLiteral("\\convenio.TXT"));
}

void Layout8(Geracao &g)
{
    // The quoted aliases become the spreadsheet's title row, since the export writes field names
    // as titles. Month and year come from `current_date`, not from the closing. With the outer
    // join, a purchase without a merchant code keeps a null Verba, which the export leaves as an
    // empty cell.
    ConjuntoDados &dados = g.consulta(
        QStringLiteral("SELECT  matricula as \"ID contratados\", extract(month FROM (current_date))as \"Mês\",  extract(year FROM "
                       "(current_date))as \"Ano\", codigo as Verba, 1 as \"Ref.Quit.\", 1 as Modo,  "
                       "sum(valor-valor*v.desconto/100)as valor FROM trabalho t, venda v    left outer join cod_comer_firma c on "
                       "c.c_firma=v.c_firma and c.c_comercio=v.c_comercio  where  v.c_funcionario=t.c_funcionario and  "
                       "v.c_firma=t.c_firma             and  v.enviar_folha='T' AND  v.excluido='F' AND  ")
            + PagoOuDebito(g) + QStringLiteral(" V.cancelado='F' AND ") + QStringLiteral(" v.c_firma=") + Aspas(g.F())
            + QStringLiteral(" and ") + QStringLiteral(" v.n_fechamento=") + Aspas(g.C()) + QStringLiteral(" ")
            + QStringLiteral(" group by 1,2,3,4,5,6 "),
        g.T.ConsultaA);
    SemLinhasFechamentoNaoEncontrado(dados);
    // The base folder must exist before the export reserves its temporary file beside the target.
    CriaPasta(g.caminho(QString()));
    // A failed export has already shown its own messages, so an empty Parada only stops the run.
    if (!ExportaPlanilhaComTitulos(dados, g.caminho(QStringLiteral("Convenio.xlsx")), g.janela()))
        throw Parada{};
}

void Layout9(Geracao &g)
{
    // The settings of layout 3: VERBA is the three-character event code of the lines.
    g.configuracao(3, QStringLiteral("SELECT CONTROLE,VERBA,CODIGO "), u"CONTROLE", g.T.ConsultaB);
    // Read immediately, before the next query reuses a dataset.
    const QString verba = g.T.ConsultaB.texto(u"VERBA");
    // The closing's pharmacy purchases, left in ConsultaA for the caller as layout 7 leaves its
    // rows; a failure stops the export before any file is written.
    g.consulta(VendasPorRamo(g, kRamoFarmacia), g.T.ConsultaA);
    LiquidoPorCpf(g, verba, QStringLiteral("Convenio.txt"));
}

void RemessaPorConvenio(Geracao &g)
{
    // Company 1071 writes "08" in every line; any other company writes "12".
    const QString empresa = NumeroFirma(g.F()) == 1071 ? QStringLiteral("08") : QStringLiteral("12");
    // The agreement codes split the merchants: pharmacy (ramo F) gets 395, optics 384, and all
    // others 340. Only the first part names its column "convenio", and a UNION takes its column
    // names from its first SELECT. Results are sorted by registration, then code.
    g.gera({.pedido = ParteRemessa(g, QStringLiteral("'395' as convenio"),
                                   QStringLiteral("c.ramo='F' AND V.cancelado='F' AND v.enviar_folha='T' AND  "))
                      + QStringLiteral(" union ")
                      + ParteRemessa(g, QStringLiteral("'384'"),
                                     QStringLiteral("c.ATIVIDADE='OTICA' AND v.enviar_folha='T' AND V.cancelado='F' AND "))
                      + QStringLiteral(" union ")
                      + ParteRemessa(g, QStringLiteral("'340'"),
                                     QStringLiteral("c.ATIVIDADE<>'OTICA' AND c.ramo<>'F' AND V.cancelado='F' AND "
                                                    "v.enviar_folha='T' AND "))
                      + QStringLiteral(" order by 2,1 "),
            .destino = &g.T.ConsultaA,
            .chave = QStringLiteral("n_fechamento"),
            .arquivo = QStringLiteral("\\REMESSA.TXT"),
            .linha = [empresa](const Registro &r) {
                // Registration 42, closing 7 and an amount of 180,5 give "395", the company code,
                // "000042", "000007", the date as yyyyMMdd, and "000180.50".
                return r[u"convenio"] + empresa + R(6, u'0', r[u"MATRICULA"]) + R(6, u'0', r[u"N_FECHAMENTO"])
                       + r.data(u"DATA").toString(QStringLiteral("yyyyMMdd")) + RValor(9, u'0', D(u".", r[u"VALOR"]));
            }});
}

void ValoresSeparadosPorVirgula(Geracao &g)
{
    // The blank filter adds no condition. Grouping by registration and name gives one summed row
    // per employee.
    ConjuntoDados &dados = g.consulta(QStringLiteral("SELECT matricula,nome,sum(valor-valor*(V.DESCONTO)/100)as valor")
                                          + VendasPorFuncionario(g, QStringLiteral("   ")),
                                      g.T.ConsultaB);
    g.exigeLinhas(dados, u"NOME");
    // The closing date comes from a separate query into `ConsultaA`, so the rows kept in
    // `ConsultaB` are not replaced.
    const QDate fechamento = DataDe(g.consulta(PrimeiraVendaEFechamento(g), g.T.ConsultaA).valor(u"D_FECHAMENTO"));
    const QString anoMes = QString::number(fechamento.year()) + u',' + R(2, u'0', QString::number(fechamento.month()));
    g.escreveArquivo(QStringLiteral("Convenio.txt"), dados, [&](const Registro &r) {
        // A line reads year, two-digit month, registration, the fixed code D544 and the amount
        // with a dot, e.g. "…,07,42,D544,180.50".
        return anoMes + u',' + r[u"MATRICULA"] + QStringLiteral(",D544,") + D(u".", r[u"VALOR"]);
    });
}

void CpfEValor(Geracao &g)
{
    // Limited to employees with COBRANCA='T' and grouped by closing and CPF.
    g.gera({.pedido = QStringLiteral("SELECT V.N_FECHAMENTO,CPF,sum(valor-valor*(V.DESCONTO)/100)as valor")
                      + VendasPorFuncionario(g, QStringLiteral("T.COBRANCA='T' AND   ")),
            .destino = &g.T.ConsultaB,
            .chave = QStringLiteral("CPF"),
            .arquivo = QStringLiteral("Convenio.txt"),
            .linha = [](const Registro &r) {
                // The CPF is left-aligned in 20 blanks, the cents are zero-filled to 10
                // ("0000018050" for 180,5), and the closing is right-aligned in 10 blanks.
                return L(20, u' ', r[u"CPF"]) + RValor(10, u'0', CN(r[u"VALOR"])) + R(10, u' ', r[u"N_FECHAMENTO"]);
            }});
}
