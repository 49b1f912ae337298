// exporta-folha against the servidor-central program with its demonstration database: a run for
// the demo company of every generator family writes the expected files, and the program's exit
// status and messages follow the outcome.

#include "ExecucaoPrograma.h"
#include "LeituraPlanilha.h"
#include "PaginaCodigo.h"

#include <QDirIterator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One expected output file: its path relative to the output folder, and the lines it must hold.
struct Arquivo
{
    QString nome;
    QStringList linhas; // a spreadsheet's rows as "|"-joined cells (LeituraPlanilha.h)
};

// Returns n spaces, for the fixed-width fields in the expected lines.
QString esp(int n) { return QString(n, u' '); }

// The success text that exporta-folha writes to standard error. The tests compare it exactly.
const QString kConcluida = QStringLiteral("Orbita: Geração concluida.\n");

} // namespace

// QTest needs the metatype to use QList<Arquivo> as a column type in familias_data.
Q_DECLARE_METATYPE(QList<Arquivo>)

class TesteExportaFolha : public QObject
{
    Q_OBJECT

private:
    // Holds the server's database file and programs folder for the whole test case. The server is
    // started with both paths inside it.
    QTemporaryDir m_pasta;
    QProcess m_servidor;
    // Set in initTestCase before any test runs. Every call through exporta connects to it.
    quint16 m_porta = 0;

    // Puts the local server's host and port in front of the test's own options, so each test
    // passes only the run options.
    Execucao exporta(const QStringList &argumentos)
    {
        return executaPrograma(QStringLiteral(EXPORTA_FOLHA),
                               QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--porta"),
                                           QString::number(m_porta)}
                                   + argumentos);
    }

private slots:
    void initTestCase()
    {
        QTcpServer livre; // a free port, released for the server
        // Listening on port 0 lets the system pick a free port. Closing it right away frees it for
        // servidor-central.
        QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
        m_porta = livre.serverPort();
        livre.close();
        m_servidor.start(QStringLiteral(SERVIDOR_CENTRAL),
                         {QStringLiteral("--endereco"), QStringLiteral("127.0.0.1"), QStringLiteral("--porta"),
                          QString::number(m_porta), QStringLiteral("--banco"), m_pasta.filePath(QStringLiteral("central.fdb")),
                          QStringLiteral("--programas"), m_pasta.path()});
        QVERIFY(m_servidor.waitForStarted());
        QByteArray registro;
        // readAllStandardError returns only the bytes not read yet, so the output is collected
        // across polls. The wait allows up to 60 seconds for "servidor ouvindo" before any test
        // connects.
        QTRY_VERIFY_WITH_TIMEOUT((registro += m_servidor.readAllStandardError()).contains("servidor ouvindo"), 60000);
    }

    void cleanupTestCase()
    {
        // Asks the server to stop first, and kills it if it has not ended after ten seconds.
        m_servidor.terminate();
        if (!m_servidor.waitForFinished(10000))
            m_servidor.kill();
    }

    void familias_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QList<Arquivo>>("arquivos");
        // Builds one layout-2 line. It has the registration, ten spaces, fixed text fields, the
        // amount right-justified in 15 characters twice, and "N". For example, "431.43" becomes
        // nine spaces followed by "431.43".
        const auto layout2 = [](const char *matricula, const char *valor) {
            const QString v = QString::fromLatin1(valor).rightJustified(15, u' ');
            return QString::fromLatin1(matricula) + esp(10) + "05042024" "0450" "000:00" + esp(11) + "0.00" + v + v + "N";
        };
        QTest::newRow("líquido por número, com configuração (layout 2)")
            << QStringList{"--firma", "10", "--fechamento", "15", "--layout", "2"}
            << QList<Arquivo>{{"Convenio.TXT", {layout2("000123", "431.43"), layout2("000245", "150.00"), layout2("000311", "539.91"),
                                               layout2("000078", "236.13")}}};
        QTest::newRow("vendas do fechamento, com configuração (layout 4)")
            << QStringList{"--firma", "10", "--fechamento", "15", "--layout", "4"}
            << QList<Arquivo>{{"Convenio.TXT",
                               {"032024" + QString(31, u'0'), "00000000078755000000755" "0000000033603" "1",
                                "00000000123755000000755" "0000000043143" "1", "00000000245755000000755" "0000000026699" "1",
                                "00000000311755000000755" "0000000053991" "1", "000004" + QString(18, u'0') + "157436" "000006" "2"}}};
        // Commerce names with accents, dots and an apostrophe become folder names. The expected
        // paths keep them exactly.
        QTest::newRow("uma pasta por comércio, nome com aspas (layout 6)")
            << QStringList{"--firma", "91", "--fechamento", "32", "--layout", "6"}
            << QList<Arquivo>{{"Drogaria São João de Contagem Ltda./Convenio.TXT", {"00701", "2500"}},
                              {"Mercearia D'Ávila Ltda./Convenio.TXT", {"00701", "2000"}},
                              {"Supermercado Irmãos Araújo Ltda./Convenio.TXT", {"00701", "10000", "00702", "6000"}}};
        // The file is named .xls but is read with LePlanilha as a zipped sheet. Registrations and
        // codes come back as text cells and amounts as numbers, so "150.00" reads as N:150.
        QTest::newRow("planilha sem títulos (layout 23)")
            << QStringList{"--firma", "10", "--fechamento", "15", "--layout", "23"}
            << QList<Arquivo>{{"Veltra.xls",
                               {"T:000078|T:755|T:3|T:2024|N:0|N:1|N:236.13|N:0", "T:000123|T:755|T:3|T:2024|N:0|N:1|N:431.43|N:0",
                                "T:000245|T:755|T:3|T:2024|N:0|N:1|N:150|N:0", "T:000311|T:755|T:3|T:2024|N:0|N:1|N:539.91|N:0"}}};
        QTest::newRow("farmácia e mercado (123)")
            << QStringList{"--firma", "123", "--fechamento", "31", "--layout", "0"}
            << QList<Arquivo>{{"FARMACIA.TXT", {"000501        3000", "000502        4590"}}, {"MERCADO.TXT", {"000501        7000"}}};
        // One run can write several files. Here it writes one per subfolder, all under the same
        // file name.
        QTest::newRow("pastas farmácia e supermercado (91)")
            << QStringList{"--firma", "91", "--fechamento", "32", "--layout", "0"}
            << QList<Arquivo>{{"Farmacia/FPARQ07.TXT", {"00701021300000000002500"}},
                              {"Supermercado/FPARQ07.TXT", {"00701021800000000012000", "00702021800000000006000"}}};
        QTest::newRow("cabeçalho, detalhe e rodapé (126)")
            << QStringList{"--firma", "126", "--fechamento", "33", "--layout", "16"}
            << QList<Arquivo>{{"Convenio.txt",
                               {"022024" + QString(31, u'0'), "00000012601651000000000" "0000000015000" "1",
                                "00000012602651000000000" "0000000008091" "1", "00000012603651000000000" "0000000003500" "1",
                                "000003" + QString(19, u'0') + "26591" "000005" "2"}}};
        QTest::newRow("remessa por convênio (1071)")
            << QStringList{"--firma", "1071", "--fechamento", "34", "--layout", "0"}
            << QList<Arquivo>{{"REMESSA.TXT",
                               {"34008001001000034" "20240320" "000114.00", "38408001001000034" "20240320" "000250.00",
                                "39508001001000034" "20240320" "000040.00", "34008001002000034" "20240320" "000060.00"}}};
        QTest::newRow("remessa por convênio (1072)")
            << QStringList{"--firma", "1072", "--fechamento", "35", "--layout", "0"}
            << QList<Arquivo>{{"REMESSA.TXT", {"34012002001000035" "20240320" "000030.00", "39512002001000035" "20240320" "000055.00"}}};
        QTest::newRow("matrícula e valor (591)")
            << QStringList{"--firma", "591", "--fechamento", "36", "--layout", "0"}
            << QList<Arquivo>{{"Convenio.txt", {"5910010000210.00"}}};
        QTest::newRow("registros datados (215)")
            << QStringList{"--firma", "215", "--fechamento", "37", "--layout", "0"}
            << QList<Arquivo>{{"Convenio.txt",
                               {"035153000215001" "00000001" "00000009900" "1" "28022024" "25032024" "SNSN",
                                "035153000215002" "00000001" "00000004500" "1" "28022024" "25032024" "SNSN"}}};
        QTest::newRow("valores separados por vírgula, débito pago incluído (1131)")
            << QStringList{"--firma", "1131", "--fechamento", "38", "--layout", "0"}
            << QList<Arquivo>{{"Convenio.txt", {"2024,03,1520,D544,370.75"}}};
        QTest::newRow("CPF e valor, só quem tem cobrança (1963)")
            << QStringList{"--firma", "1963", "--fechamento", "39", "--layout", "0"}
            << QList<Arquivo>{{"Convenio.txt", {"37416573867" + esp(9) + "0000018000" + esp(8) + "39"}}};
    }

    void familias()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QList<Arquivo>, arquivos);
        QTemporaryDir saida;
        // The output folder is passed with a trailing slash.
        const Execucao execucao = exporta(argumentos + QStringList{QStringLiteral("--pasta"), saida.path() + u'/'});
        // Standard error must be exactly the success text and the status zero before the files are
        // checked.
        QCOMPARE(execucao.erros, kConcluida);
        QCOMPARE(execucao.status, 0);

        QStringList esperados;
        for (const Arquivo &arquivo : std::as_const(arquivos))
            esperados << arquivo.nome;
        QStringList encontrados;
        // Lists files recursively with paths relative to the output root, so nested files match
        // names such as "Farmacia/FPARQ07.TXT". Sorting both lists makes any extra or missing file
        // fail regardless of order.
        for (QDirIterator it(saida.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            encontrados << QDir(saida.path()).relativeFilePath(it.next());
        esperados.sort();
        encontrados.sort();
        QCOMPARE(encontrados, esperados);

        for (const Arquivo &arquivo : std::as_const(arquivos)) {
            const QString caminho = QDir(saida.path()).filePath(arquivo.nome);
            QStringList linhas;
            if (arquivo.nome.endsWith(u".xls")) {
                for (const QStringList &celulas : LePlanilha(caminho))
                    linhas << celulas.join(u'|');
                // Cells are joined with "|" to match the expected row strings.
                linhas.sort(); // the request orders by year and month only

            } else {
                QFile lido(caminho);
                QVERIFY(lido.open(QIODevice::ReadOnly));
                const QByteArray bytes = lido.readAll();
                // Every text file must end with CRLF. Dropping that last terminator before
                // splitting avoids an empty final entry. De8Bits turns the 8-bit bytes back into
                // text.
                QVERIFY(bytes.endsWith("\r\n"));
                linhas = De8Bits(bytes.chopped(2)).split(QStringLiteral("\r\n"));
            }
            QCOMPARE(linhas, arquivo.linhas);
        }
    }

    // Looks only at the title row and one employee's rows, not the whole sheet.
    void planilhaComTitulos()
    {
        // Layout 8: the titles are the request's aliases; the amounts are numbers.
        QTemporaryDir saida;
        const Execucao execucao = exporta({QStringLiteral("--firma"), QStringLiteral("10"), QStringLiteral("--fechamento"),
                                           QStringLiteral("15"), QStringLiteral("--layout"), QStringLiteral("8"),
                                           QStringLiteral("--pasta"), saida.path() + u'/'});
        QCOMPARE(execucao.erros, kConcluida);
        const QList<QStringList> linhas = LePlanilha(saida.filePath(QStringLiteral("Convenio.xlsx")));
        QVERIFY(!linhas.isEmpty());
        QCOMPARE(linhas.first().join(u'|'), QStringLiteral("T:ID contratados|T:Mês|T:Ano|T:VERBA|T:Ref.Quit.|T:MODO|T:VALOR"));
        // Registration 000123 bought at the pharmacy (code 501) and at the supermarket (502).
        QStringList doFuncionario;
        // Columns 3 and 6 are VERBA and VALOR by the titles checked above, so each entry pairs a
        // commerce code with its amount.
        for (const QStringList &linha : linhas) {
            if (linha.value(0) == u"T:000123")
                doFuncionario << linha.value(3) + u' ' + linha.value(6);
        }
        doFuncionario.sort();
        QCOMPARE(doFuncionario, (QStringList{"T:501 N:118.98", "T:502 N:312.45"}));
    }

    void resultadosDoPrograma_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("erros");
        // Failures during generation end with status 3 and a single message line.
        QTest::newRow("fechamento sem vendas") << QStringList{"--firma", "10", "--fechamento", "99", "--layout", "1"} << 3
                                               << "Orbita: Erro na geração:\n";
        QTest::newRow("sem layout para a empresa") << QStringList{"--firma", "10", "--fechamento", "15", "--layout", "0"} << 3
                                                   << "Orbita: Não encontrei um layout válido de arquivo para sua empresa.\n";
        // An empty --fechamento value is still passed as an argument.
        QTest::newRow("sem fechamento") << QStringList{"--firma", "10", "--fechamento", "", "--layout", "1"} << 3
                                        << "Orbita: Selecione um fechamento\n";
    }

    void resultadosDoPrograma()
    {
        QFETCH(QStringList, argumentos);
        QTemporaryDir saida;
        const Execucao execucao = exporta(argumentos + QStringList{QStringLiteral("--pasta"), saida.path() + u'/'});
        QTEST(execucao.erros, "erros");
        QTEST(execucao.status, "status");
        // A failed run must leave the output folder empty, with neither files nor folders.
        QCOMPARE(QDir(saida.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void usoEConexao()
    {
        // --help needs no server. It exits with status 0 and lists --fechamento on standard
        // output.
        const Execucao ajuda = executaPrograma(QStringLiteral(EXPORTA_FOLHA), {QStringLiteral("--help")});
        QCOMPARE(ajuda.status, 0);
        QVERIFY(ajuda.saida.contains(u"--fechamento"));

        const Execucao semLayout = exporta({QStringLiteral("--firma"), QStringLiteral("10"), QStringLiteral("--fechamento"),
                                            QStringLiteral("15"), QStringLiteral("--pasta"), m_pasta.path()});
        // A missing --layout is a usage error: status 1, with a message that names the option.
        QCOMPARE(semLayout.status, 1);
        QVERIFY(semLayout.erros.contains(u"--layout"));

        QTcpServer fechada;
        // Binding and then closing gives a port that nothing listens on, so the connection is
        // refused.
        QVERIFY(fechada.listen(QHostAddress::LocalHost, 0));
        const QString porta = QString::number(fechada.serverPort());
        fechada.close();
        const Execucao semServidor = executaPrograma(
            QStringLiteral(EXPORTA_FOLHA), {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--porta"), porta,
                                           QStringLiteral("--firma"), QStringLiteral("10"), QStringLiteral("--fechamento"),
                                           QStringLiteral("15"), QStringLiteral("--layout"), QStringLiteral("1"),
                                           QStringLiteral("--pasta"), m_pasta.path() + u'/'});
        QCOMPARE(semServidor.status, 2);
        // Compared with endsWith because other text may come before the connection error line.
        // Status 2 marks a failed connection.
        QVERIFY(semServidor.erros.endsWith(u"Orbita: ERRO NA CONEXÃO:10061\n"));
    }
};

QTEST_GUILESS_MAIN(TesteExportaFolha)
#include "tst_exporta_folha.moc"
