// Net pay by layout number: one line per employee with a positive total ("T") in the server's
// P_FIRMA_FUNCI for the company and closing.

#include "Geradores.h"

#include "Planilha.h"
#include "Textos.h"

namespace {

// In requests built with V, VALOR is column 1, so the ORDER BY numbers in T1 to T3 count a
// caller's listed columns from 2.
const QString V = QStringLiteral("SELECT CAST(LIQUIDO as numeric(9,2)) AS VALOR,  ");
// T1 and T3 keep the same rows and order by columns 4 then 3, which with
// MATRICULA,RAMO,C_FUNCIONARIO is C_FUNCIONARIO then RAMO; T2 orders by column 2, the first listed
// column after VALOR.
const QString T1 = QStringLiteral(" WHERE ramo='T' and liquido>0  order by 4,3 ");
const QString T2 = QStringLiteral(" WHERE ramo='T' and liquido>0  order by 2 ");
const QString T3 = QStringLiteral(" WHERE ") + QStringLiteral(" ramo='T' and ") + QStringLiteral(" liquido>0  order by 4,3 ");

// The select list V, the columns, the P_FIRMA_FUNCI part and a tail.
QString Liquido(const Geracao &g, const QString &colunas, const QString &cauda)
{
    // colunas is joined straight to FROM, so it must end with a space.
    return V + colunas + FirmaFunci(g) + cauda;
}

// The request of layouts 24 and 25.
QString LiquidoComCompetencia(const Geracao &g)
{
    // COMPETENCIA joins year and month with no padding: a closing in March 2024 gives 20243, one
    // in December 2024 gives 202412. With it as column 2, T3 orders by RAMO then MATRICULA.
    return Liquido(g,
                   QStringLiteral("extract(YEAR from d_fechamento)||''||extract(MONTH from d_fechamento) as COMPETENCIA,  "
                                  "MATRICULA, RAMO, C_FUNCIONARIO, NOME, FIRMA, FANTASIA, CPF, D_FECHAMENTO "),
                   T3);
}

// No zero padding: March gives "3"; callers that need a fixed width wrap these in R.
QString Mes(const QDate &data) { return QString::number(data.month()); }
QString Ano(const QDate &data) { return QString::number(data.year()); }

} // namespace

QString FirmaFunci(const Geracao &g)
{
    // The three parameters go in unquoted, in the order company, closing, paid marker.
    return QStringLiteral("FROM P_FIRMA_FUNCI (") + g.F() + u',' + g.C() + u',' + g.P() + QStringLiteral(") P  ");
}

void LiquidoPorCpf(Geracao &g, const QString &codigo, const QString &arquivo)
{
    // CPF comes first here and VALOR does not, so T2's order by 2 sorts by NOME.
    g.gera({.pedido = QStringLiteral("SELECT CPF,NOME,CAST(LIQUIDO as numeric(9,2)) AS VALOR   ") + FirmaFunci(g) + T2,
            .chave = QStringLiteral("CPF"),
            .arquivo = arquivo,
            // L(11, "0"): a short CPF gets zeros on the right, as the layout has it.
            .linha = [codigo](const Registro &r) {
                return L(11, u'0', r[u"CPF"]) + L(45, u' ', r[u"NOME"]) + R(3, u'0', codigo) + RValor(12, u'0', D(u",", r[u"VALOR"]));
            }});
}

void Layout1(Geracao &g)
{
    // Ordered by employee code; the registration in 6 places and CD's amount in 12, padded with
    // spaces.
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA,RAMO,C_FUNCIONARIO, NOME "), T1),
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.TXT"),
            .linha = [](const Registro &r) { return R(6, u'0', r[u"MATRICULA"]) + RValor(12, u' ', CD(r[u"VALOR"])); }});
}

void Layout2(Geracao &g)
{
    // The event code comes from layout 2's ESPECIFICACAO setting; an empty one stops the export
    // before any request for rows.
    const QString evento = g.configuracao(2, QStringLiteral("SELECT ESPECIFICACAO "), u"ESPECIFICACAO");
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA,RAMO,C_FUNCIONARIO,D_PAGAMENTO "), T1),
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.TXT"),
            .linha = [evento](const Registro &r) {
                // The amount is written twice, after a fixed 0.00 field, and the line ends with N.
                const QString valor = RValor(15, u' ', D(u".", r[u"VALOR"]));
                return L(16, u' ', r[u"MATRICULA"]) + R(8, u'0', DigitosData(r.data(u"D_PAGAMENTO"))) + R(4, u'0', evento)
                       + QStringLiteral("000:00") + R(15, u' ', u"0.00") + valor + valor + u'N';
            }});
}

void Layout3(Geracao &g)
{
    // Layout 3's ESPECIFICACAO setting becomes the three-character code of every line.
    LiquidoPorCpf(g, g.configuracao(3, QStringLiteral("SELECT ESPECIFICACAO "), u"ESPECIFICACAO"), QStringLiteral("Convenio.TXT"));
}

void Layout10(Geracao &g)
{
    g.configuracao(10, QStringLiteral("SELECT ESPECIFICACAO "), u"ESPECIFICACAO"); // tested only
    // Month and year of the day of the export, not of the closing.
    const QString mm = R(2, u'0', Mes(g.hoje()));
    const QString aaaa = R(4, u'0', Ano(g.hoje()));
    // p_ultimodia gets the padded month and year, so every row carries the same dia.
    ConjuntoDados &dados = g.consulta(Liquido(g, QStringLiteral("MATRICULA,(select dia from p_ultimodia(") + mm + u',' + aaaa
                                                     + QStringLiteral(") ) as dia "),
                                              T2),
                                      g.nova);
    // dia is read from the first row before the empty check; with no rows the check then stops the
    // export, so that value is never written.
    dados.primeiro();
    const QString dia = R(2, u'0', dados.texto(u"dia"));
    g.exigeLinhas(dados, u"MATRICULA");
    // The registration in 8, a space, year and month, the fixed 3188, the amount with "," in 14,
    // then dia, month and year.
    g.escreveArquivo(QStringLiteral("Convenio.txt"), dados, [&](const Registro &r) {
        return R(8, u'0', r[u"MATRICULA"]) + u' ' + aaaa + mm + QStringLiteral("3188") + RValor(14, u'0', D(u",", r[u"VALOR"]))
               + dia + mm + aaaa;
    });
}

void Layout11(Geracao &g)
{
    // The settings row stays in g.nova; its CONTROLE must not be empty.
    g.configuracao(11,
                   QStringLiteral("SELECT controle, CODIGO AS EMPRESA,VERBA AS EVENTO,CODIGO_AUX_1 AS CODIGO_AULA,"
                                  "CODIGO_AUX_2 AS CODIGO_RH   "),
                   u"CONTROLE");
    // ajuste reads g.nova's current row while lines are written, so the employee rows go to
    // T.Consulta: sending them to nova would close it and lose the settings.
    const Registro ajuste(g.nova);
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA "), T2),
            .destino = &g.T.Consulta,
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.txt"),
            .linha = [&](const Registro &r) {
                // Company code, event and class code come from the one settings row for every
                // line; only the registration and amount change.
                return R(4, u'0', ajuste[u"EMPRESA"]) + R(5, u'0', r[u"MATRICULA"]) + R(3, u'0', ajuste[u"EVENTO"])
                       + RValor(12, u'0', CN(r[u"VALOR"])) + R(3, u'0', ajuste[u"CODIGO_AULA"]);
            }});
}

void Layout12(Geracao &g)
{
    g.configuracao(12, QStringLiteral("SELECT controle  "), u"CONTROLE"); // tested only
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA,NOME "), T2),
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.txt"),
            .linha = [](const Registro &r) {
                return R(6, u'0', r[u"MATRICULA"]) + L(30, u' ', r[u"NOME"]) + RValor(10, u'0', CN(r[u"VALOR"]));
            }});
}

void Layout13(Geracao &g)
{
    // The registration and the amount in 6 places each, the amount with ".".
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA "), T2),
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.TXT"),
            .linha = [](const Registro &r) { return R(6, u'0', r[u"MATRICULA"]) + RValor(6, u'0', D(u".", r[u"VALOR"])); }});
}

void Layout14(Geracao &g)
{
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA,NOME,CPF "), T2),
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.TXT"),
            .linha = [](const Registro &r) {
                // The registration in 6, the name in 60, the CPF in 11 and the amount with "," in
                // 9.
                return R(6, u'0', r[u"MATRICULA"]) + L(60, u' ', r[u"NOME"]) + R(11, u'0', r[u"CPF"])
                       + RValor(9, u'0', D(u",", r[u"VALOR"]));
            }});
}

void Layout15(Geracao &g)
{
    // D_FECHAMENTO is selected only for the header, which gera builds from the first row.
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA,NOME,CPF,D_FECHAMENTO "), T2),
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = QStringLiteral("Convenio.TXT"),
            .linha = [](const Registro &r) {
                return L(16, u' ', u"EST001") + L(12, u' ', r[u"MATRICULA"]) + L(6, u' ', u"156") + L(8, u' ', u"VLR")
                       + RValor(15, u'0', CD(r[u"VALOR"]));
            },
            .cabecalho = [](const Registro &r) {
                const QDate fechamento = r.data(u"D_FECHAMENTO");
                return L(16, u' ', u"SAAE") + R(2, u'0', Mes(fechamento)) + R(4, u'0', Ano(fechamento)) + L(8, u' ', u"MENSAL")
                       + L(12, u' ', u"NORMAL") + L(12, u' ', u"IMPORTACAO");
            }});
}

void Layout16(Geracao &g)
{
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA,RAMO,C_FUNCIONARIO "), T3),
            .chave = QStringLiteral("matricula"),
            .arquivo = QStringLiteral("Convenio.txt"),
            .linha = [](const Registro &r) {
                // Fixed 001, the registration in 6, fixed 482 and five zeros, then the amount in
                // 11.
                return QStringLiteral("001") + R(6, u'0', r[u"matricula"]) + QStringLiteral("482") + QStringLiteral("00000")
                       + RValor(11, u'0', CN(r[u"VALOR"]));
            }});
}

void Layout17(Geracao &g)
{
    // The empty check is on CPF, not on the registration.
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA,NOME,CPF "), T2),
            .chave = QStringLiteral("CPF"),
            .arquivo = QStringLiteral("Convenio.TXT"),
            .linha = [](const Registro &r) {
                // The CPF is padded to 11 before MascaraCpf; the registration goes through
                // SoDigitos and is padded to 9.
                return MascaraCpf(R(11, u'0', r[u"CPF"])) + L(40, u' ', r[u"NOME"])
                       + R(9, u'0', SoDigitos(true, r[u"MATRICULA"], true)) + QStringLiteral("001") + RValor(12, u'0', CN(r[u"VALOR"]));
            }});
}

void Layout18(Geracao &g)
{
    // The file name uses today's date, not the closing's: month and year come out as "03,24" for
    // March 2024, comma included.
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA,RAMO,C_FUNCIONARIO "), T1),
            .chave = QStringLiteral("MATRICULA"),
            .arquivo = R(3, u'0', g.F()) + g.hoje().toString(QStringLiteral("MM,yy")) + QStringLiteral(".txt"),
            .linha = [](const Registro &r) { return R(6, u'0', r[u"MATRICULA"]) + RValor(12, u'0', CD(r[u"VALOR"])); }});
}

void Layout19(Geracao &g)
{
    // Today's month and year, unpadded: "32024" in March 2024, "122024" in December, so the file
    // name and each line vary in length between months.
    const QString mesAno = Mes(g.hoje()) + Ano(g.hoje());
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA, RAMO, C_FUNCIONARIO, NOME "), T3),
            .chave = QStringLiteral("matricula"),
            .arquivo = QStringLiteral("NOME") + mesAno + QStringLiteral(".txt"),
            .linha = [mesAno](const Registro &r) {
                // The amount text goes through TextoParaNumero with "," and then G before RValor.
                return R(8, u'0', r[u"matricula"]) + QStringLiteral("01") + L(40, u' ', r[u"nome"]) + mesAno + QStringLiteral("0357")
                       + QStringLiteral("01,01") + RValor(10, u'0', G(TextoParaNumero(u",", r[u"valor"])));
            }});
}

void Layout20(Geracao &g)
{
    // The file is named by today's unpadded month and year, as in "32024.txt".
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA, RAMO, C_FUNCIONARIO, NOME, FIRMA, FANTASIA "), T3),
            .chave = QStringLiteral("matricula"),
            .arquivo = Mes(g.hoje()) + Ano(g.hoje()) + QStringLiteral(".txt"),
            .linha = [](const Registro &r) {
                // Only the first four characters of FANTASIA are used, padded to 4.
                return R(4, u'0', r[u"fantasia"].left(4)) + R(6, u'0', r[u"matricula"]) + RValor(8, u'0', D(u".", r[u"valor"]));
            }});
}

void Layout21(Geracao &g)
{
    // Layout 21's VERBA setting is padded to 3 in every line.
    const QString verba = g.configuracao(21, QStringLiteral("SELECT VERBA "), u"VERBA");
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA, RAMO, C_FUNCIONARIO, NOME, FIRMA, FANTASIA "), T3),
            .chave = QStringLiteral("matricula"),
            .arquivo = QStringLiteral("Veltra.txt"),
            .linha = [verba](const Registro &r) {
                return R(7, u'0', r[u"matricula"]) + QStringLiteral("00") + R(3, u'0', verba) + RValor(10, u'0', CD(r[u"VALOR"]));
            }});
}

void Layout22(Geracao &g)
{
    g.gera({.pedido = Liquido(g, QStringLiteral("MATRICULA, RAMO, C_FUNCIONARIO, NOME, FIRMA, FANTASIA, CPF, D_FECHAMENTO "), T3),
            .chave = QStringLiteral("matricula"),
            .arquivo = QStringLiteral("Veltra.txt"),
            .linha = [](const Registro &r) {
                const QDate fechamento = r.data(u"D_FECHAMENTO");
                // The day five days before the closing's, as the layout has it: the 3rd gives "-2".
                return QStringLiteral("1  1    ") + R(8, u'0', r[u"matricula"]) + L(41, u' ', r[u"nome"]) + RValor(8, u'0', CD(r[u"VALOR"]))
                       + R(2, u'0', QString::number(fechamento.day() - 5)) + R(2, u'0', Mes(fechamento))
                       + R(4, u'0', Ano(fechamento));
            }});
}

void Layout23(Geracao &g)
{
    // Writes a spreadsheet instead of a text file; the literal columns put the same event and
    // fixed values on every row, and here T3 orders by ANO then MES.
    ConjuntoDados &dados = g.consulta(
        QStringLiteral("SELECT  MATRICULA,  755 as evento,  extract(MONTH from d_fechamento) AS MES,  extract(YEAR from "
                       "d_fechamento) AS ANO,  0.00 as fixo1,  1.00 as fixo2,  CAST(LIQUIDO as numeric(9,2)) AS VALOR,  0.00 "
                       "as fixo3  FROM  P_FIRMA_FUNCI (")
            + g.F() + u',' + g.C() + u',' + g.P() + QStringLiteral(") P  ") + T3,
        g.T.ConsultaB);
    // The empty test here is on the dataset itself, not on a key column, and its message uses the
    // error icon.
    if (!dados.ativo() || dados.vazio())
        throw Parada{Aviso{QStringLiteral("Não consta registro para geração do arquivo!"), kTituloFolha, IconeAviso::Erro}};
    // A failed export stops with an empty Parada, so GeraArquivo adds no message.
    if (!ExportaPlanilha(dados, g.caminho(QStringLiteral("Veltra.xls")), g.janela()))
        throw Parada{};
}

void Layout24(Geracao &g)
{
    g.gera({.pedido = LiquidoComCompetencia(g),
            .chave = QStringLiteral("matricula"),
            .arquivo = QStringLiteral("Veltra.txt"),
            .linha = [](const Registro &r) {
                // Fixed 10, the registration in 10, COMPETENCIA in 6, fixed 0210 and 11, the
                // amount in 8, then 02.
                return QStringLiteral("10") + R(10, u'0', r[u"matricula"]) + R(6, u'0', r[u"COMPETENCIA"]) + QStringLiteral("0210")
                       + QStringLiteral("11") + RValor(8, u'0', CD(r[u"VALOR"])) + QStringLiteral("02");
            }});
}

void Layout25(Geracao &g)
{
    g.gera({.pedido = LiquidoComCompetencia(g),
            .chave = QStringLiteral("matricula"),
            .arquivo = QStringLiteral("Veltra.txt"),
            .linha = [](const Registro &r) {
                // Fixed 522, the registration in 6, the amount in 6 and the name in 40.
                return QStringLiteral("522") + R(6, u'0', r[u"matricula"]) + RValor(6, u'0', CD(r[u"VALOR"])) + L(40, u' ', r[u"nome"]);
            }});
}
