// Every generator against a scripted central server: the exact request texts it sends, the files
// and lines it writes from canned rows, and the message it ends with.

#include "GeraArquivo.h"
#include "LeituraPlanilha.h"
#include "Ligacao.h"
#include "PaginaCodigo.h"
#include "Planilha.h"
#include "PedidosEsperados.h"

#include <QDirIterator>
#include <QTest>

namespace {

// One scripted exchange, taken in list order: the text kPedidos holds for pedido, with
// "RETAGUARDA" in front, is the request the generator must send at that point, and resposta is
// what the scripted server sends back.
struct Troca
{
    QString pedido;     // key of kPedidos
    QByteArray resposta; // reply text
};

struct ArquivoEsperado
{
    QString nome; // under the output folder, "/" between folders
    // Lines are compared whole and in order. An empty list still requires the file to exist, and
    // it must then be empty, as with convenio.TXT in the layout 7 row.
    QStringList linhas;
    bool planilha = false; // a spreadsheet: each line is a row's cells joined by "|" (LeituraPlanilha.h)
};

// One data row for geradores(). A row that sets no layout keeps layout 0, so the firm-specific
// rows further down are told apart only by firma. With no arquivos, no file or folder may be left
// in the output folder.
struct Caso
{
    int layout = 0;
    QString firma = QStringLiteral("42");
    bool pago = false;
    QList<Troca> trocas = {};
    QList<ArquivoEsperado> arquivos = {};
    // The success notice is the default. geradores() expects GeraArquivo to return true exactly
    // when fim carries this text, so every failure row must override it.
    Aviso fim = {QStringLiteral("Geração concluida."), QStringLiteral("Orbita"), IconeAviso::Informacao};
};

// The text is appended straight after the colon, which is why callers pass it with a leading
// space. An empty text gives the bare prefix, as the server-error row expects.
Aviso ErroGeracao(const QString &texto) { return {QStringLiteral("Erro na geração:") + texto, QStringLiteral("Orbita"), IconeAviso::Erro}; }

// Padding for fixed-width expectations, e.g. "123" + esp(13) fills a 16-character field.
QString esp(int n) { return QString(n, u' '); }
QString zeros(int n) { return QString(n, u'0'); }

// Decimal columns all pass 18 and 2 to Campo. data and dataHora below pass zeros for both.
Campo decimal(const char *nome) { return {QString::fromLatin1(nome), TipoCampo::Decimal, 18, 2}; }
Campo data(const char *nome) { return {QString::fromLatin1(nome), TipoCampo::Data, 0, 0}; }
Campo dataHora(const char *nome) { return {QString::fromLatin1(nome), TipoCampo::DataHora, 0, 0}; }

// kPagamento shows up as 05092021 in layout 2. kFechamento shows up as 20210820 in the remessa
// lines and as D:20/08/2021 in layout 8.
const QDate kPagamento(2021, 9, 5);
const QDate kFechamento(2021, 8, 20);
// kMaria has 14 characters and kJose has 10, the É included. Name fields therefore get different
// padding per row: 31 vs 35 spaces for a 45-wide field, 16 vs 20 for 30, and 26 vs 30 for 40.
const QString kMaria = QStringLiteral("MARIA DA SILVA");
const QString kJose = QStringLiteral("JOSÉ SOUZA");

// Net-pay rows of P_FIRMA_FUNCI: registration 123 owes 1234.50, registration 4567 owes 0.50.
QByteArray Liquido(const QList<Campo> &campos, const QList<QVariantList> &linhas) { return respostaSC(campos, linhas); }
// Builds a two-row reply whose columns appear exactly in the order given, so one helper covers
// generators that expect different column sets.
QByteArray Liquido(const QStringList &colunas)
{
    QList<Campo> campos;
    // VALOR becomes a decimal column and the two date names become date columns. Every other name,
    // including unknown ones, becomes a text column.
    for (const QString &c : colunas)
        campos << (c == u"VALOR" ? decimal("VALOR") : c == u"D_PAGAMENTO" || c == u"D_FECHAMENTO" ? data(qPrintable(c)) : texto(qPrintable(c)));
    // Fills each cell by column name. Names not listed here, such as C_FUNCIONARIO or FIRMA, get
    // the text "1".
    const auto linha = [&](const QString &matricula, const QString &nome, const QString &cpf, double valor) {
        QVariantList l;
        for (const QString &c : colunas) {
            if (c == u"VALOR") l << valor;
            else if (c == u"MATRICULA") l << matricula;
            else if (c == u"NOME") l << nome;
            else if (c == u"CPF") l << cpf;
            else if (c == u"RAMO") l << QStringLiteral("T");
            else if (c == u"D_PAGAMENTO") l << kPagamento;
            else if (c == u"D_FECHAMENTO") l << kFechamento;
            else if (c == u"FANTASIA") l << QStringLiteral("METALURGICA");
            else if (c == u"COMPETENCIA") l << QStringLiteral("20218");
            else l << QStringLiteral("1");
        }
        return l;
    };
    // The second CPF has only nine digits, so the expected lines show how each layout widens it:
    // layout 3 writes 12345678900, layout 17 writes 001.234.567-89, and layout 5 is given an
    // eleven-digit one instead.
    return respostaSC(campos, {linha(QStringLiteral("123"), kMaria, QStringLiteral("12345678909"), 1234.5),
                               linha(QStringLiteral("4567"), kJose, QStringLiteral("123456789"), 0.5)});
}

// A one-row reply in which each pair becomes a text column with its value, in the order listed. An
// empty value stands for a configuration field left blank.
QByteArray Configuracao(const QList<std::pair<const char *, QString>> &valores)
{
    QList<Campo> campos;
    QVariantList linha;
    for (const auto &[nome, valor] : valores) {
        campos << texto(nome);
        linha << valor;
    }
    return respostaSC(campos, {linha});
}

// Column headers but zero rows: the reply for the "nothing to generate" paths.
const QByteArray kSemLinhas = respostaSC({texto("MATRICULA"), decimal("VALOR")}, {});

} // namespace

// Lets QTest::addColumn<Caso> and QFETCH carry a whole Caso per row.
Q_DECLARE_METATYPE(Caso)

class TesteGeradores : public QObject
{
    Q_OBJECT

private slots:
    // Each row feeds geradores() once with a fresh connection and output folder.
    void geradores_data();
    void geradores();
    void pedidoIncompleto_data();
    void pedidoIncompleto();
    void falhaNoMeioNaoDeixaArquivo();
    void planilhaNaoGravadaNaoEConcluida();
    void colunasDaPlanilhaNaLarguraDoConteudo();
};

// Rows are grouped into numbered layouts, spreadsheets and multi-file layouts, firm-specific
// generators chosen by firma with layout 0, and the shared failure paths at the end.
void TesteGeradores::geradores_data()
{
    QTest::addColumn<Caso>("caso");
    const QString nomeLongo = QStringLiteral("JOSÉ DA SILVA XAVIER DE ALBUQUERQUE MARANHÃO CAVALCANTI DE OLIVEIRA NETO");
    // Guards the layout 14 row: the name must be longer than the 60 characters that layout keeps,
    // so nomeLongo.left(60) really cuts it.
    QCOMPARE(nomeLongo.size(), 72);

    // The paid variant sends the "l1_pago" request; the unpaid "fechamento sem linhas" row sends
    // "l1". The expected lines show a 6-digit zero-padded matrícula, then the cents without
    // separator, right-aligned with spaces in 12 characters: 1234.50 gives 123450 and 0.50 gives
    // 050.
    QTest::newRow("layout 1, pagas incluídas")
        << Caso{.layout = 1, .pago = true,
                .trocas = {{"l1_pago", Liquido({"VALOR", "MATRICULA", "RAMO", "C_FUNCIONARIO", "NOME"})}},
                .arquivos = {{"Convenio.TXT", {"000123      123450", "004567         050"}}}};
    // ESPECIFICACAO "77" is expected as 0077. The matrícula is left-aligned in 16 characters,
    // "123" + esp(13).
    QTest::newRow("layout 2")
        << Caso{.layout = 2,
                .trocas = {{"cfg2", Configuracao({{"ESPECIFICACAO", "77"}})},
                           {"l2", Liquido({"VALOR", "MATRICULA", "RAMO", "C_FUNCIONARIO", "D_PAGAMENTO"})}},
                .arquivos = {{"Convenio.TXT",
                              {"123" + esp(13) + "05092021" + "0077" + "000:00" + esp(11) + "0.00" + esp(8) + "1234.50" + esp(8) + "1234.50N",
                               "4567" + esp(12) + "05092021" + "0077" + "000:00" + esp(11) + "0.00" + esp(11) + "0.50" + esp(11) + "0.50N"}}}};
    // A blank ESPECIFICACAO ends the run after the configuration request, so the net-pay request
    // is never sent and no file is written.
    QTest::newRow("layout 2 sem configuração")
        << Caso{.layout = 2,
                .trocas = {{"cfg2", Configuracao({{"ESPECIFICACAO", ""}})}},
                .fim = ErroGeracao(" A configuração do Layout esta incompleta")};
    // ESPECIFICACAO "7" appears as 007. The amount takes 12 characters with a comma, e.g.
    // 000001234,50.
    QTest::newRow("layout 3")
        << Caso{.layout = 3,
                .trocas = {{"cfg3", Configuracao({{"ESPECIFICACAO", "7"}})}, {"l3", Liquido({"CPF", "NOME", "VALOR"})}},
                .arquivos = {{"Convenio.TXT",
                              {"12345678909" + kMaria + esp(31) + "007" + "000001234,50",
                               "12345678900" + kJose + esp(35) + "007" + "000000000,50"}}}};
    // The file name ends in lower-case ".txt". Because names are compared as exact strings, the
    // case of the extension is part of what each row checks.
    QTest::newRow("layout 10")
        << Caso{.layout = 10,
                .trocas = {{"cfg10", Configuracao({{"ESPECIFICACAO", "X"}})},
                           {"l10", Liquido({decimal("VALOR"), texto("MATRICULA"), inteiro("dia")},
                                           {{1234.5, "123", 31}, {0.5, "4567", 30}})}},
                .arquivos = {{"Convenio.txt",
                              {"00000123 202108" "3188" "00000001234,50" "31082021", "00004567 202108" "3188" "00000000000,50" "31082021"}}}};
    // Configuration values appear padded in the line: EMPRESA 12 as 0012, the matrícula in 5
    // digits, EVENTO 345 as is, and the amount as 12 digits of cents.
    QTest::newRow("layout 11")
        << Caso{.layout = 11,
                .trocas = {{"cfg11", Configuracao({{"CONTROLE", "1"}, {"EMPRESA", "12"}, {"EVENTO", "345"}, {"CODIGO_AULA", "6"}, {"CODIGO_RH", "7"}})},
                           {"l11", Liquido({"VALOR", "MATRICULA"})}},
                .arquivos = {{"Convenio.txt", {"0012" "00123" "345" "000000123450" "006", "0012" "04567" "345" "000000000050" "006"}}}};
    // The name is padded to 30 characters, and the amount takes 10 digits of cents.
    QTest::newRow("layout 12")
        << Caso{.layout = 12,
                .trocas = {{"cfg12", Configuracao({{"CONTROLE", "1"}})}, {"l12", Liquido({"VALOR", "MATRICULA", "NOME"})}},
                .arquivos = {{"Convenio.txt", {"000123" + kMaria + esp(16) + "0000123450", "004567" + kJose + esp(20) + "0000000050"}}}};
    // The first row fits, and the second, 1234.50 written as seven characters, does not fit the
    // six-character field. The run fails partway and no file may remain.
    // falhaNoMeioNaoDeixaArquivo checks the same case with an existing file.
    QTest::newRow("layout 13, valor maior que o campo")
        << Caso{.layout = 13,
                .trocas = {{"l13", Liquido({decimal("VALOR"), texto("MATRICULA")}, {{12.5, "4567"}, {1234.5, "123"}})}},
                .fim = ErroGeracao(" o valor 1234.50 da matrícula 123 não cabe nas 6 posições do campo")};
    // Each line is a 6-digit matrícula followed by the amount in six characters with a dot, e.g.
    // 012.50.
    QTest::newRow("layout 13")
        << Caso{.layout = 13,
                .trocas = {{"l13", Liquido({decimal("VALOR"), texto("MATRICULA")}, {{12.5, "4567"}, {0.5, "123"}})}},
                .arquivos = {{"Convenio.TXT", {"004567012.50", "000123000.50"}}}};
    // Only the first 60 of the 72 characters survive. CPF and a 9-character comma amount follow.
    QTest::newRow("layout 14, nome longo cortado")
        << Caso{.layout = 14,
                .trocas = {{"l14", Liquido({decimal("VALOR"), texto("MATRICULA"), texto("NOME", 80), texto("CPF")},
                                           {{1234.5, "123", nomeLongo, "12345678909"}})}},
                .arquivos = {{"Convenio.TXT", {"000123" + nomeLongo.left(60) + "12345678909" + "001234,50"}}}};
    // A header line comes before the details; 082021 matches the month of kFechamento. Each detail
    // line has the matrícula left-aligned in 12 characters and the amount as 15 digits of cents.
    QTest::newRow("layout 15")
        << Caso{.layout = 15,
                .trocas = {{"l15", Liquido({"VALOR", "MATRICULA", "NOME", "CPF", "D_FECHAMENTO"})}},
                .arquivos = {{"Convenio.TXT",
                              {"SAAE" + esp(12) + "082021" + "MENSAL  " + "NORMAL" + esp(6) + "IMPORTACAO  ",
                               "EST001" + esp(10) + "123" + esp(9) + "156   " + "VLR     " + "000000000123450",
                               "EST001" + esp(10) + "4567" + esp(8) + "156   " + "VLR     " + "000000000000050"}}}};
    // The amount is written as 11 digits of cents.
    QTest::newRow("layout 16")
        << Caso{.layout = 16,
                .trocas = {{"l16", Liquido({"VALOR", "MATRICULA", "RAMO", "C_FUNCIONARIO"})}},
                .arquivos = {{"Convenio.txt", {"001000123482" "00000" "00000123450", "001004567482" "00000" "00000000050"}}}};
    QTest::newRow("layout 17")
        << Caso{.layout = 17,
                .trocas = {{"l17", Liquido({decimal("VALOR"), texto("MATRICULA"), texto("NOME"), texto("CPF")},
                                           {{1234.5, "12-3", kMaria, "12345678909"}, {0.5, "4567", kJose, "123456789"}})}},
                .arquivos = {{"Convenio.TXT",
                              {"123.456.789-09" + kMaria + esp(26) + "000000123" "001" "000000123450",
                               "001.234.567-89" + kJose + esp(30) + "000004567" "001" "000000000050"}}}};
    // The file name is not fixed: with firma 42 and this request it must be exactly 04208,21.txt.
    QTest::newRow("layout 18")
        << Caso{.layout = 18,
                .trocas = {{"l18", Liquido({"VALOR", "MATRICULA", "RAMO", "C_FUNCIONARIO"})}},
                .arquivos = {{"04208,21.txt", {"000123000000123450", "004567000000000050"}}}};
    // The expected amount drops the trailing zero of the cents, so 1234.5 is written as
    // 00001234,5.
    QTest::newRow("layout 19")
        << Caso{.layout = 19,
                .trocas = {{"l19", Liquido({"VALOR", "MATRICULA", "RAMO", "C_FUNCIONARIO", "NOME"})}},
                .arquivos = {{"NOME82021.txt",
                              {"0000012301" + kMaria + esp(26) + "82021" "0357" "01,01" "00001234,5",
                               "0000456701" + kJose + esp(30) + "82021" "0357" "01,01" "00000000,5"}}}};
    // The lines begin with the first four letters of FANTASIA, METALURGICA, and the amount is
    // written in 8 characters with a dot.
    QTest::newRow("layout 20")
        << Caso{.layout = 20,
                .trocas = {{"l20", Liquido({"VALOR", "MATRICULA", "RAMO", "C_FUNCIONARIO", "NOME", "FIRMA", "FANTASIA"})}},
                .arquivos = {{"82021.txt", {"META00012301234.50", "META00456700000.50"}}}};
    // VERBA "45" appears as 00045 after a 7-digit matrícula.
    QTest::newRow("layout 21")
        << Caso{.layout = 21,
                .trocas = {{"cfg21", Configuracao({{"VERBA", "45"}})},
                           {"l21", Liquido({"VALOR", "MATRICULA", "RAMO", "C_FUNCIONARIO", "NOME", "FIRMA", "FANTASIA"})}},
                .arquivos = {{"Veltra.txt", {"000012300045" "0000123450", "000456700045" "0000000050"}}}};
    // The two closing dates differ only in the day, 3 and 5. The expected lines differ accordingly
    // in the two characters before 08 2021. The lower-case column names are what the generator is
    // given here.
    QTest::newRow("layout 22, dias 3 e 5")
        << Caso{.layout = 22,
                .trocas = {{"l22", Liquido({decimal("VALOR"), texto("matricula"), texto("nome"), data("D_FECHAMENTO")},
                                           {{1234.5, "123", kMaria, QDate(2021, 8, 3)}, {0.5, "4567", kJose, QDate(2021, 8, 5)}})}},
                .arquivos = {{"Veltra.txt",
                              {"1  1    00000123" + kMaria + esp(27) + "00123450" "-2" "08" "2021",
                               "1  1    00004567" + kJose + esp(31) + "00000050" "00" "08" "2021"}}}};
    // With no rows the generator reports an error and writes nothing.
    QTest::newRow("layout 23 sem linhas")
        << Caso{.layout = 23,
                .trocas = {{"l23", kSemLinhas}},
                .fim = {"Não consta registro para geração do arquivo!", "Orbita", IconeAviso::Erro}};
    // Written as .xls with no header row. The expected read-back shows integer columns as T: cells
    // and decimal ones as N: cells, with 0 and 1 written without decimals.
    QTest::newRow("layout 23, planilha sem títulos")
        << Caso{.layout = 23,
                .trocas = {{"l23", respostaSC({texto("MATRICULA"), inteiro("EVENTO"), inteiro("MES"), inteiro("ANO"), decimal("FIXO1"),
                                               decimal("FIXO2"), decimal("VALOR"), decimal("FIXO3")},
                                              {{"123", 755, 8, 2021, 0.0, 1.0, 1234.5, 0.0}, {"4567", 755, 8, 2021, 0.0, 1.0, 0.5, 0.0}})}},
                .arquivos = {{"Veltra.xls",
                              {"T:123|T:755|T:8|T:2021|N:0|N:1|N:1234.5|N:0", "T:4567|T:755|T:8|T:2021|N:0|N:1|N:0.5|N:0"}, true}}};
    // Competence 20218 (August) and 202110 (October) both come out as six characters: 020218 and
    // 202110.
    QTest::newRow("layout 24, agosto e outubro")
        << Caso{.layout = 24,
                .trocas = {{"l24", Liquido({decimal("VALOR"), texto("COMPETENCIA"), texto("MATRICULA")},
                                           {{1234.5, "20218", "123"}, {0.5, "202110", "4567"}})}},
                .arquivos = {{"Veltra.txt", {"100000000123020218021011" "00123450" "02", "100000004567202110021011" "00000050" "02"}}}};
    // Layout 25 sends the same request text as layout 24, hence the reused key "l24".
    QTest::newRow("layout 25")
        << Caso{.layout = 25,
                .trocas = {{"l24", Liquido({"VALOR", "COMPETENCIA", "MATRICULA", "NOME"})}},
                .arquivos = {{"Veltra.txt", {"522000123123450" + kMaria + esp(26), "522004567000050" + kJose + esp(30)}}}};

    // Header, three details, then a trailer. The trailer holds 000003 for the detail count, 133500
    // for 1234.50 + 0.50 + 100.00 in cents, and 000005 for the five lines of the file.
    QTest::newRow("layout 4, três detalhes")
        << Caso{.layout = 4,
                .trocas = {{"cfg4", Configuracao({{"ESPECIFICACAO", "755"}})},
                           {"l4", respostaSC({inteiro("MES"), inteiro("ANO"), texto("EVENTO"), texto("MATRICULA"), decimal("VALOR")},
                                             {{8, 2021, "755", "123", 1234.5}, {8, 2021, "755", "4567", 0.5}, {8, 2021, "755", "89", 100}})}},
                .arquivos = {{"Convenio.TXT",
                              {"082021" + zeros(31), "00000000123755000000755" "0000000123450" "1",
                               "00000004567755000000755" "0000000000050" "1", "00000000089755000000755" "0000000010000" "1",
                               "000003" + zeros(18) + "133500" + "000005" + "2"}}}};
    // Only the first nine digits of the eleven-digit CPF are kept. The file name joins CNPJ_SIND
    // with 082021, and the DATA column gives 10082021.
    QTest::newRow("layout 5, CPF de onze dígitos")
        << Caso{.layout = 5,
                .trocas = {{"l5", respostaSC({texto("CNPJ_SIND"), texto("CNPJ"), texto("CPF"), inteiro("PARCELA"), dataHora("DATA"),
                                              decimal("VALOR"), data("D_FECHAMENTO")},
                                             {{"11222333000181", "99888777000166", "12345678909", 1,
                                               QDateTime(QDate(2021, 8, 10), QTime(14, 30)), 1234.5, kFechamento}})}},
                .arquivos = {{"11222333000181_082021.TXT", {"123456789" "99888777000166" "10082021" "    1" "    123450"}}}};
    // A first request lists the shops, then one request per shop follows. The apostrophe in
    // D'AVILA makes its request text differ, hence a separate kPedidos key. Each shop gets its own
    // folder.
    const QByteArray comercios = respostaSC({texto("RAZAO")}, {{"D'AVILA FARMA"}, {"MERCADO BOM"}});
    const auto vendasDoComercio = [](const char *matricula, double valor) {
        return respostaSC({texto("MATRICULA"), texto("RAZAO"), decimal("VALOR")}, {{matricula, "X", valor}});
    };
    QTest::newRow("layout 6, nome com aspas")
        << Caso{.layout = 6,
                .trocas = {{"l6a", comercios}, {"l6b_davila", vendasDoComercio("123", 1234.5)}, {"l6b_mercado", vendasDoComercio("4567", 0.5)}},
                .arquivos = {{"D'AVILA FARMA/Convenio.TXT", {"123", "123450"}}, {"MERCADO BOM/Convenio.TXT", {"4567", "50"}}}};
    // Firma 726 sends its own requests and writes the amount with a comma, 1234,50, where the
    // previous row writes 123450.
    QTest::newRow("layout 6, empresa 726")
        << Caso{.layout = 6, .firma = "726",
                .trocas = {{"l6a_726", respostaSC({texto("RAZAO")}, {{"MERCADO BOM"}})}, {"l6b_726", vendasDoComercio("123", 1234.5)}},
                .arquivos = {{"MERCADO BOM/Convenio.TXT", {"123", "1234,50"}}}};
    // The second pass returns no rows but still has to leave an empty convenio.TXT beside
    // Farmacia.TXT.
    QTest::newRow("layout 7, segunda passada vazia")
        << Caso{.layout = 7,
                .trocas = {{"l7a", respostaSC({texto("MATRICULA"), decimal("VALOR")}, {{"123", 30.0}, {"4567", 0.5}})}, {"l7b", kSemLinhas}},
                .arquivos = {{"Farmacia.TXT", {"123", "30,00", "4567", "0,50"}}, {"convenio.TXT", {}}}};
    // A header row comes first, and Mês is built with Campo directly to keep the accent. The null
    // VERBA and DESDE in the second row leave only six cells in its read-back, and the date is
    // read back as D:20/08/2021.
    QTest::newRow("layout 8, planilha com títulos")
        << Caso{.layout = 8,
                .trocas = {{"l8", respostaSC({texto("ID contratados"), Campo{QStringLiteral("Mês"), TipoCampo::Inteiro, 0, 0}, inteiro("Ano"), texto("VERBA"), inteiro("Ref.Quit."),
                                              inteiro("MODO"), decimal("VALOR"), data("DESDE")},
                                             {{"123", 8, 2021, "501", 1, 1, 1234.5, kFechamento}, {"4567", 8, 2021, QVariant(), 1, 1, 0.5, QVariant()}})}},
                .arquivos = {{"Convenio.xlsx",
                              {"T:ID contratados|T:Mês|T:Ano|T:VERBA|T:Ref.Quit.|T:MODO|T:VALOR|T:DESDE",
                               "T:123|T:8|T:2021|T:501|T:1|T:1|N:1234.5|D:20/08/2021", "T:4567|T:8|T:2021|T:1|T:1|N:0.5"}, true}}};
    // Unlike layout 23, no rows here is an information notice, not an error.
    QTest::newRow("layout 8 sem linhas")
        << Caso{.layout = 8, .trocas = {{"l8", kSemLinhas}}, .fim = {"Fechamento não encontrado", "Orbita", IconeAviso::Informacao}};
    // Layout 9 also sends the layout 7 first-pass request (key l7a). Its row does not appear in
    // the file, which is built from the l9 rows with VERBA 45 as 045.
    QTest::newRow("layout 9")
        << Caso{.layout = 9,
                .trocas = {{"cfg9", Configuracao({{"CONTROLE", "1"}, {"VERBA", "45"}, {"CODIGO", "X"}})},
                           {"l7a", respostaSC({texto("MATRICULA"), decimal("VALOR")}, {{"123", 30.0}})},
                           {"l9", Liquido({"CPF", "NOME", "VALOR"})}},
                .arquivos = {{"Convenio.txt",
                              {"12345678909" + kMaria + esp(31) + "045" + "000001234,50",
                               "12345678900" + kJose + esp(35) + "045" + "000000000,50"}}}};
    // One reply shared by firms 1071 and 1072, whose lines differ only in the two characters after
    // the convenio code. N_FECHAMENTO 15 appears as 000015 and the date as 20210820.
    const QByteArray remessa = respostaSC({texto("convenio"), texto("MATRICULA"), inteiro("N_FECHAMENTO"), data("DATA"), decimal("VALOR")},
                                          {{"395", "123", 15, kFechamento, 1234.5}, {"340", "123", 15, kFechamento, 0.5}});
    QTest::newRow("remessa 1071")
        << Caso{.firma = "1071", .trocas = {{"c1071", remessa}},
                .arquivos = {{"REMESSA.TXT", {"39508000123000015" "20210820" "001234.50", "34008000123000015" "20210820" "000000.50"}}}};
    QTest::newRow("remessa 1072")
        << Caso{.firma = "1072", .trocas = {{"c1072", remessa}},
                .arquivos = {{"REMESSA.TXT", {"39512000123000015" "20210820" "001234.50", "34012000123000015" "20210820" "000000.50"}}}};
    // A second request ("q2") supplies dates. The single output line is comma-separated, with the
    // amount written with a dot.
    QTest::newRow("1131")
        << Caso{.firma = "1131",
                .trocas = {{"c1131", respostaSC({texto("MATRICULA"), texto("NOME"), decimal("VALOR")}, {{"1520", "ANA", 350.75}})},
                           {"q2", respostaSC({dataHora("DATA"), data("D_FECHAMENTO")}, {{QDateTime(QDate(2021, 8, 2), QTime(8, 0)), QDate(2021, 8, 31)}})}},
                .arquivos = {{"Convenio.txt", {"2021,08,1520,D544,350.75"}}}};
    // CPF, 9 spaces, the amount as 10 digits of cents, 8 spaces, then N_FECHAMENTO.
    QTest::newRow("1963")
        << Caso{.firma = "1963",
                .trocas = {{"c1963", respostaSC({inteiro("N_FECHAMENTO"), texto("CPF"), decimal("VALOR")}, {{15, "12345678909", 1234.5}})}},
                .arquivos = {{"Convenio.txt", {"12345678909" + esp(9) + "0000123450" + esp(8) + "15"}}}};

    // RAMO F rows go to FARMACIA.TXT, and MERCADO.TXT gets the T amount minus the F amount of the
    // same matrícula. For 123, 100.00 − 30.00 gives 7000. For 4567, 50 − 50 leaves no line. 89 has
    // no F row, so it appears only in MERCADO.
    QTest::newRow("farmácia e mercado")
        << Caso{.firma = "123",
                .trocas = {{"split", respostaSC({decimal("VALOR"), texto("MATRICULA"), texto("RAMO"), inteiro("C_FUNCIONARIO")},
                                                {{100.0, "123", "T", 1}, {30.0, "123", "F", 1}, {50.0, "4567", "F", 2},
                                                 {50.0, "4567", "T", 2}, {80.0, "89", "T", 3}})}},
                .arquivos = {{"FARMACIA.TXT", {"000123        3000", "004567        5000"}},
                             {"MERCADO.TXT", {"000123        7000", "000089        8000"}}}};
    // RAMOS F rows go under Farmacia/ and S rows under Supermercado/, each folder with its own
    // FPARQ07.TXT.
    const auto ramos = [](const QList<QVariantList> &linhas) {
        return respostaSC({decimal("VALOR"), texto("NOME"), texto("RAMOS"), texto("MATRICULA")}, linhas);
    };
    QTest::newRow("pastas farmácia e supermercado")
        << Caso{.firma = "91",
                .trocas = {{"pastas", ramos({{10.5, "ANA", "F", "12"}, {20.0, "BIA", "F", "345"}, {30.0, "ANA", "S", "12"}})}},
                .arquivos = {{"Farmacia/FPARQ07.TXT", {"000120213" "00000000001050", "003450213" "00000000002000"}},
                             {"Supermercado/FPARQ07.TXT", {"000120218" "00000000003000"}}}};
    // With no F rows no Farmacia folder may be created; the exact listing in geradores() would
    // catch an empty one.
    QTest::newRow("pastas, só supermercado")
        << Caso{.firma = "91", .trocas = {{"pastas", ramos({{30.0, "ANA", "S", "12"}})}},
                .arquivos = {{"Supermercado/FPARQ07.TXT", {"000120218" "00000000003000"}}}};
    // Same shape as layout 4, but with 651 in place of the configured event and zeros where it
    // was. The trailer again sums to 133500.
    QTest::newRow("126, três empregados")
        << Caso{.firma = "126",
                .trocas = {{"c126", respostaSC({decimal("VALOR"), texto("NOME"), texto("MATRICULA")},
                                               {{1234.5, "ANA", "123"}, {0.5, "BIA", "4567"}, {100.0, "CAIO", "89"}})},
                           {"q1", respostaSC({dataHora("DATA")}, {{QDateTime(QDate(2021, 8, 10), QTime(9, 0))}})}},
                .arquivos = {{"Convenio.txt",
                              {"082021" + zeros(31), "00000000123651000000000" "0000000123450" "1",
                               "00000004567651000000000" "0000000000050" "1", "00000000089651000000000" "0000000010000" "1",
                               "000003" + zeros(18) + "133500" + "0000052"}}}};
    // A 6-digit matrícula followed by the amount in 10 characters with a dot.
    QTest::newRow("591")
        << Caso{.firma = "591", .trocas = {{"c591", Liquido({"VALOR", "MATRICULA"})}},
                .arquivos = {{"Convenio.txt", {"0001230001234.50", "0045670000000.50"}}}};
    // Both dates from the "q2" reply appear at the end of the line, DATA as 20082021 and
    // D_FECHAMENTO as 05092021.
    QTest::newRow("registros datados")
        << Caso{.firma = "215",
                .trocas = {{"c215", respostaSC({decimal("VALOR"), texto("NOME"), texto("MATRICULA")}, {{1234.5, "ANA", "123"}})},
                           {"q2", respostaSC({dataHora("DATA"), data("D_FECHAMENTO")}, {{QDateTime(QDate(2021, 8, 20), QTime(9, 0)), QDate(2021, 9, 5)}})}},
                .arquivos = {{"Convenio.txt", {"095153000000123" "00000001" "00000123450" "1" "20082021" "05092021" "SNSN"}}}};

    // The unpaid layout 1 request uses key "l1", which is distinct from "l1_pago".
    QTest::newRow("fechamento sem linhas")
        << Caso{.layout = 1, .trocas = {{"l1", kSemLinhas}}, .fim = {"Fechamento não encontrado", "Orbita", IconeAviso::Informacao}};
    // After an error reply the generator repeats the request once, so two identical exchanges are
    // scripted. The final notice has no text after the prefix.
    QTest::newRow("erro do servidor, duas tentativas")
        << Caso{.layout = 1, .trocas = {{"l1", "SE00006tabela ausenteG_V_P"}, {"l1", "SE00006tabela ausenteG_V_P"}}, .fim = ErroGeracao("")};
    // Layout 0 with a firma that has no generator of its own: nothing is asked of the server.
    QTest::newRow("sem layout para a empresa")
        << Caso{.layout = 0, .fim = {"Não encontrei um layout válido de arquivo para sua empresa.", "Orbita", IconeAviso::Erro}};
}

// Runs one row: scripts the server, calls GeraArquivo, then checks the requests sent, the last
// notice, the return value, the exact set of files and folders, and each file's content.
void TesteGeradores::geradores()
{
    QFETCH(Caso, caso);
    Ligacao ligacao;
    QStringList recebidos;
    QList<QByteArray> respostas;
    for (const Troca &troca : std::as_const(caso.trocas))
        respostas << troca.resposta;
    // Only messages starting with "TC" are scripted here; returning false leaves any other message
    // to the rest of ParScriptado.
    ligacao.par.aoReceber = [&](ParScriptado &par, const QByteArray &mensagem) {
        if (!mensagem.startsWith("TC"))
            return false;
        // "TC", terminal (11), then the command and its arguments: "RETAGUARDA" and the SQL text.
        recebidos << De8Bits(mensagem.mid(13).chopped(6));
        // Replies are consumed in order. Once they run out, every further request gets an error
        // reply, and the count check below reports the extra request.
        par.responde(respostas.isEmpty() ? QByteArray("SE00001pedido a maisG_V_P") : respostas.takeFirst());
        return true;
    };
    // The generator needs an open connection; pedidoIncompleto is the only test that calls
    // GeraArquivo without one.
    QCOMPARE(ligacao.conecta(), QStringLiteral("CONECTADO"));

    QTemporaryDir saida;
    // The folder is passed with a trailing slash. The removal of the temporary folder at the end
    // of the test cleans up whatever the generator wrote.
    const bool concluida = GeraArquivo(ligacao.tt, PedidoFolha{QStringLiteral("15"), caso.firma, saida.path() + u'/', caso.layout,
                                                               caso.pago, QDate(2021, 8, 23)});

    QStringList esperados;
    for (const Troca &troca : std::as_const(caso.trocas)) {
        // An unknown key fails at once, naming the key.
        QVERIFY2(kPedidos.contains(troca.pedido), qPrintable(troca.pedido));
        esperados << QStringLiteral("RETAGUARDA") + kPedidos.value(troca.pedido);
    }
    // Pairwise comparison first, so a failure shows the first differing request text. Only then is
    // the count compared, catching missing or extra requests.
    for (int i = 0; i < qMin(recebidos.size(), esperados.size()); ++i)
        QCOMPARE(recebidos[i], esperados[i]);
    QCOMPARE(recebidos.size(), esperados.size());

    QVERIFY(!ligacao.janela.avisos.isEmpty());
    // Only the last notice is checked; earlier ones, such as progress messages, are not
    // constrained.
    QCOMPARE(ligacao.janela.avisos.last(), caso.fim);
    // The return value must be true exactly when the run ended with the success notice.
    QCOMPARE(concluida, caso.fim.texto == u"Geração concluida.");

    // Exactly the expected files (and their folders), nothing half-written beside them.
    QStringList nomes;
    QStringList encontrados;
    for (const ArquivoEsperado &arquivo : std::as_const(caso.arquivos)) {
        nomes << arquivo.nome;
        // The iterator also reports folders, so the top folder of each nested file is expected as
        // its own entry. Only one level of nesting is accounted for.
        if (arquivo.nome.contains(u'/'))
            nomes << arquivo.nome.section(u'/', 0, 0);
    }
    // Lists every file and folder under the output folder, recursively, as paths relative to it
    // with "/" separators.
    for (QDirIterator it(saida.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
        encontrados << QDir(saida.path()).relativeFilePath(it.next());
    // Sorted on both sides because directory iteration order is not defined.
    nomes.sort();
    encontrados.sort();
    QCOMPARE(encontrados, nomes);

    for (const ArquivoEsperado &arquivo : std::as_const(caso.arquivos)) {
        if (arquivo.planilha) {
            QStringList linhas;
            // The spreadsheet is read back rather than compared as bytes, and each row becomes one
            // "|"-joined string.
            for (const QStringList &celulas : LePlanilha(QDir(saida.path()).filePath(arquivo.nome)))
                linhas << celulas.join(u'|');
            QCOMPARE(linhas, arquivo.linhas);
            continue;
        }
        QFile lido(QDir(saida.path()).filePath(arquivo.nome));
        QVERIFY(lido.open(QIODevice::ReadOnly));
        const QByteArray bytes = lido.readAll();
        QByteArray esperado;
        // Each expected line is encoded with Para8Bits and ends with "\r\n", the last one
        // included. Any difference in encoding, padding or line ending fails the byte comparison.
        for (const QString &linha : arquivo.linhas)
            esperado += Para8Bits(linha) + "\r\n";
        QCOMPARE(bytes, esperado);
    }
}

// Checks on the arguments that must fail before any connection. With both the folder and the
// closing empty, only the folder notice is expected, so the folder is checked first.
void TesteGeradores::pedidoIncompleto_data()
{
    QTest::addColumn<QString>("diretorio");
    QTest::addColumn<QString>("fechamento");
    QTest::addColumn<Aviso>("aviso");
    QTest::newRow("sem pasta, antes do fechamento") << "" << "" << Aviso{"Selecione o diretório", "Orbita", IconeAviso::Informacao};
    QTest::newRow("pasta inexistente") << "/nao/existe/" << "15" << Aviso{"Diretorio inválido", "Orbita", IconeAviso::Erro};
    // "." exists, so this row gets past the folder checks and fails only on the missing closing.
    QTest::newRow("sem fechamento") << "." << "" << Aviso{"Selecione um fechamento", "Orbita", IconeAviso::Informacao};
}

void TesteGeradores::pedidoIncompleto()
{
    QFETCH(QString, diretorio);
    QFETCH(QString, fechamento);
    QFETCH(Aviso, aviso);
    Ligacao ligacao; // never connected: nothing is asked of the server
    // The overload taking the closing, firma, folder, layout and paid flag as separate arguments.
    QVERIFY(!GeraArquivo(ligacao.tt, fechamento, QStringLiteral("42"), diretorio, 1, false));
    // Exactly one notice is expected, with nothing after it.
    QCOMPARE(ligacao.janela.avisos, QList<Aviso>{aviso});
    // The server never saw a connection, so the checks ran before any connection attempt.
    QCOMPARE(ligacao.par.conexoes, 0);
}

void TesteGeradores::falhaNoMeioNaoDeixaArquivo()
{
    // An amount that does not fit stops layout 13 halfway: the old file stays as it was and no
    // temporary file is left beside it.
    Ligacao ligacao;
    // Every request built with tc("RETAGUARDA") gets this reply, whose second row is too large for
    // layout 13.
    ligacao.par.quandoComecar(tc("RETAGUARDA"), respostaSC({decimal("VALOR"), texto("MATRICULA")}, {{12.5, "4567"}, {1234.5, "123"}}));
    QCOMPARE(ligacao.conecta(), QStringLiteral("CONECTADO"));
    QTemporaryDir saida;
    QFile antigo(saida.filePath(QStringLiteral("Convenio.TXT")));
    QVERIFY(antigo.open(QIODevice::WriteOnly));
    antigo.write("folha do mês passado\r\n");
    antigo.close();

    // Layout 13 must fail here, as in the matching row of geradores_data.
    QVERIFY(!GeraArquivo(ligacao.tt, QStringLiteral("15"), QStringLiteral("42"), saida.path() + u'/', 13, false));
    QVERIFY(antigo.open(QIODevice::ReadOnly));
    // The earlier content is still there byte for byte, so the failed run did not touch the
    // existing file.
    QCOMPARE(antigo.readAll(), QByteArray("folha do mês passado\r\n"));
    // Only the old file may be listed, so no temporary or partial file is left next to it.
    QCOMPARE(QDir(saida.path()).entryList(QDir::Files), QStringList{QStringLiteral("Convenio.TXT")});
}

void TesteGeradores::planilhaNaoGravadaNaoEConcluida()
{
    // A folder where the spreadsheet should go: the export fails and says so, and the run does not
    // end with "Geração concluida.".
    Ligacao ligacao;
    ligacao.par.quandoComecar(tc("RETAGUARDA"), respostaSC({texto("MATRICULA"), decimal("VALOR")}, {{"123", 1234.5}}));
    QCOMPARE(ligacao.conecta(), QStringLiteral("CONECTADO"));
    QTemporaryDir saida;
    // A folder with the spreadsheet's name blocks the file from being written.
    QVERIFY(QDir(saida.path()).mkdir(QStringLiteral("Veltra.xls")));

    QVERIFY(!GeraArquivo(ligacao.tt, QStringLiteral("15"), QStringLiteral("42"), saida.path() + u'/', 23, false));
    // The export's own error is the only notice; no success notice follows it.
    QCOMPARE(ligacao.janela.avisos,
             (QList<Aviso>{{"Aconteceu um erro desconhecido durante a conversãoda tabela para o  Ms-Excel", "Erro", IconeAviso::Atencao}}));
    // Only the folder created above remains, and no file is written anywhere in its place.
    QCOMPARE(QDir(saida.path()).entryList(QDir::Files), QStringList());
}

// Column widths must follow the longest cell, not the declared field size: the name has 41
// characters against a declared 60, and "1" has one character.
void TesteGeradores::colunasDaPlanilhaNaLarguraDoConteudo()
{
    ConjuntoDados dados;
    dados.defineCampos({texto("NOME", 60), texto("N")});
    dados.acrescentaLinha({QStringLiteral("MARIA DA CONCEIÇÃO RIBEIRO DE ALBUQUERQUE"), QStringLiteral("1")});
    QTemporaryDir saida;
    const QString arquivo = saida.filePath(QStringLiteral("larguras.xlsx"));
    JanelaGravadora janela;
    // Calls the exporter directly, without a server, and it must succeed without any notice.
    QVERIFY(ExportaPlanilhaComTitulos(dados, arquivo, janela));
    QVERIFY(janela.avisos.isEmpty());

    // The .xlsx file is a zip archive. The widths are read from the "width" attribute of each col
    // element in the first sheet.
    QXmlStreamReader folha(ParteDoZip(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    QList<double> larguras;
    while (!folha.atEnd()) {
        if (folha.readNext() == QXmlStreamReader::StartElement && folha.name() == u"col")
            larguras << folha.attributes().value(QStringLiteral("width")).toDouble();
    }
    QCOMPARE(larguras.size(), 2);
    // A 41-character name must give a width from 41 up to, but not including, 45. That rules out
    // the declared 60, and the range tolerates a small margin added to the content width.
    QVERIFY2(larguras[0] >= 41 && larguras[0] < 45, qPrintable(QString::number(larguras[0])));
    // The one-character column has its own lower bound of 2, so the width is checked separately
    // from the name column.
    QVERIFY2(larguras[1] >= 2 && larguras[1] < 6, qPrintable(QString::number(larguras[1])));
}

// Runs the tests without a GUI application, so no windows or display are needed.
QTEST_GUILESS_MAIN(TesteGeradores)
#include "tst_geradores.moc"
